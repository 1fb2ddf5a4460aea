// The operation panel's controls and their handlers.
#include "ops/operation_panel.h"

#include "ui/controls.h"

OperationPanel::OperationPanel(QWidget* parent, ImageCommands& commands)
    : QFrame(parent), commands_(commands) {
  setObjectName(QStringLiteral("PaSelect"));
  setGeometry(850, 34, 92, 658);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(255, 244, 217));
  setPalette(p);
  setAutoFillBackground(true);

  Spd00 = MakeSpeedButton(this, "Spd00", QStringLiteral("Img initiale"), QRect(4, 4, 84, 22),
                          QStringLiteral(" Rappel image originale "));
  SpdImg2 = MakeSpeedButton(this, "SpdImg2", QStringLiteral("Img 2"), QRect(4, 28, 84, 22),
                            QStringLiteral(" Rappel Image 2 "));
  SpdImg2->setEnabled(false);
  connect(Spd00, &QToolButton::clicked, this, [this] { Spd00Click(); });
}

void OperationPanel::ResetControls() {}

void OperationPanel::Spd00Click() { commands_.RecallOriginal(); }

void OperationPanel::IsolateChannelsClick(int) {}
