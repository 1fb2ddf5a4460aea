// The top bar's buttons and fields.
#include "image/window/image_bar.h"

#include <utility>

#include "ui/command.h"
#include "ui/controls.h"
#include "ui/glyphs.h"
#include "ui/palette.h"

// Lays out the controls of an orange bar at fixed pixel positions and ties them to the program's
// commands. The constructor only builds them, so a click starts nothing until ConnectCommands has
// moved each command into its control's signal. The auto-memorise box starts unchecked with the
// caption "Off", and ShowAutoMemorise later changes that caption together with the memorise
// button.
ImageBar::ImageBar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Pa03"));
  setGeometry(658, 0, 284, 34);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  QPalette p = palette();
  p.setColor(QPalette::Window, palette::BarOrange);
  setPalette(p);
  // Without this Qt leaves a child widget's background unpainted and the orange Window colour
  // would not show.
  setAutoFillBackground(true);

  SpdImg0 = MakeSpeedButton(this, "SpdImg0", {}, QRect(6, 3, 28, 28),
                            QStringLiteral(" Image initiale "));
  SpdImg0->setIcon(Glyph(GlyphKind::Recall));
  SpdMem = MakeSpeedButton(this, "SpdMem", {}, QRect(38, 3, 28, 28),
                           QStringLiteral(" Mémorisation de l'image modifiée "));
  SpdMem->setIcon(Glyph(GlyphKind::Memorise));

  QLabel* label = MakeLabel(this, QStringLiteral("Mém. modif."), QRect(72, 1, 70, 15), 8);
  label->setAlignment(Qt::AlignCenter);
  CkMem = new QCheckBox(QStringLiteral("Off"), this);
  CkMem->setObjectName(QStringLiteral("CkMem"));
  CkMem->setGeometry(86, 15, 50, 17);
  CkMem->setFont(CaptionFont(8));
  CkMem->setToolTip(QStringLiteral(" Mem. dernière modif. auto "));
  CkMem->setFocusPolicy(Qt::NoFocus);

  SpdHisto = MakeSpeedButton(this, "SpdHisto", {}, QRect(148, 3, 28, 28),
                             QStringLiteral(" Histogramme "));
  SpdHisto->setIcon(Glyph(GlyphKind::Histogram));

  PaNbre = MakeCaptionPanel(this, "PaNbre", QRect(184, 6, 94, 22), palette::FieldCream);
  // Starts from the field's own palette, so only the text colour changes.
  QPalette blue = PaNbre->palette();
  blue.setColor(QPalette::WindowText, palette::CounterBlue);
  PaNbre->setPalette(blue);
}

void ImageBar::ConnectCommands(Commands commands) {
  // A refused CkMem goes back to what it says the program does.
  ConnectCommand(SpdImg0, &QToolButton::clicked, std::move(commands.recall));
  ConnectCommand(SpdMem, &QToolButton::clicked, std::move(commands.memorise));
  ConnectCommand(CkMem, &QCheckBox::toggled, std::move(commands.autoMemorise), PutBackToggle(CkMem));
  ConnectCommand(SpdHisto, &QToolButton::clicked, std::move(commands.histogram));
}

// Leaves the check mark of CkMem alone, so it sends no toggled signal and cannot start the
// autoMemorise command again.
void ImageBar::ShowAutoMemorise(bool on) {
  CkMem->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
  SpdMem->setEnabled(!on);
}
