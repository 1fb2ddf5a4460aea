// The operation panel's controls and their handlers. The groups stack from
// the top in a column 84 pixels wide; the places of the median group and the
// isolated-pixel removal are left to whoever fills them.
#include "ops/window/operation_panel.h"

#include <optional>
#include <span>

#include "ops/channels.h"
#include "ops/gamma_list.h"
#include "ops/operation_buttons.h"
#include "ops/tone.h"
#include "ui/command.h"
#include "ui/controls.h"
#include "ui/list_popup.h"
#include "ui/palette.h"

namespace {

constexpr int kLeft = 4;
constexpr int kWidth = 84;
constexpr int kButtonHeight = 20;
constexpr int kLabelHeight = 15;

// The two places kept for the filters' groups: a title over one row of
// buttons, and two title lines over a list, then a list beside its label.
constexpr int kMedianHeight = kLabelHeight + kButtonHeight;
constexpr int kSpeckHeight = 2 * kLabelHeight + 22 + 3 + 22;

}  // namespace

OperationPanel::OperationPanel(QWidget* parent, ImageCommands& commands, const GroupPlaces& places)
    : QFrame(parent), commands_(commands) {
  setObjectName(QStringLiteral("PaSelect"));
  setGeometry(850, 34, 92, 658);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  QPalette p = palette();
  p.setColor(QPalette::Window, palette::PanelCream);
  setPalette(p);
  setAutoFillBackground(true);

  Spd00 = MakeSpeedButton(this, "Spd00", QStringLiteral("Img initiale"), QRect(4, 4, 84, 22),
                          QStringLiteral(" Rappel image originale "));
  SpdImg2 = MakeSpeedButton(this, "SpdImg2", QStringLiteral("Img 2"), QRect(4, 28, 84, 22),
                            QStringLiteral(" Rappel Image 2 "));
  SpdImg2->setEnabled(false);
  ConnectCommand(Spd00, &QToolButton::clicked, [this] { Spd00Click(); });

  int y = 52;
  auto title = [&](const char* text) {
    MakeLabel(this, QString::fromUtf8(text), QRect(kLeft, y, kWidth, kLabelHeight), 9, false,
              Qt::AlignCenter);
    y += kLabelHeight;
  };
  // Button i of a group laid out perRow to a row across the column, 1 pixel apart.
  auto cell = [&](int i, int perRow) {
    const int step = (kWidth + 1) / perRow;
    return QRect(kLeft + (i % perRow) * step, y + (i / perRow) * (kButtonHeight + 1), step - 1,
                 kButtonHeight);
  };
  // A group of the table: its title, its buttons, each connected to its row.
  auto groups = [&](std::span<const OperationGroup> table) {
    for (const OperationGroup& g : table) {
      if (g.title) title(g.title);
      int i = 0;
      for (const OperationButton& b : g.buttons) {
        QToolButton* button = MakeSpeedButton(this, b.name, QString::fromUtf8(b.caption), cell(i++, g.perRow),
                                              QString::fromUtf8(b.hint), g.pointSize);
        ConnectCommand(button, &QToolButton::clicked, [this, &b] { RunButton(b); });
      }
      y += (i + g.perRow - 1) / g.perRow * (kButtonHeight + 1) + g.spaceAfter;
    }
  };

  groups(ReductionGroups);

  // The median group's place.
  if (places.median) places.median(this, QRect(kLeft, y, kWidth, kMedianHeight));
  y += kMedianHeight + 3;

  groups(ToneGroups);

  title("Gamma");
  ComboBox1 = new DropDownList(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setGeometry(kLeft, y, 52, 22);
  ComboBox1->setFont(CaptionFont());
  ComboBox1->setFocusPolicy(Qt::NoFocus);
  for (const char* item : GammaListItems) ComboBox1->addItem(QString::fromUtf8(item));
  LimitPopupRows(ComboBox1, 15);
  ShowGamma(GammaDefaultIndex);
  // A gamma picked while another command runs goes back to the one shown.
  ConnectCommand(ComboBox1, &QComboBox::currentIndexChanged, [this](int index) { ComboBox1Change(index); },
                 PutBackIndex(ComboBox1, [this] { return gammaIndex_; }));
  QToolButton* plus = MakeSpeedButton(this, "SpeedButton43", QStringLiteral("+"),
                                      QRect(kLeft + 53, y + 1, 15, kButtonHeight));
  QToolButton* minus = MakeSpeedButton(this, "SpeedButton51", QStringLiteral("-"),
                                       QRect(kLeft + 69, y + 1, 15, kButtonHeight));
  ConnectCommand(plus, &QToolButton::clicked, [this] { SpeedButton43Click(); });
  ConnectCommand(minus, &QToolButton::clicked, [this] { SpeedButton51Click(); });
  y += 22 + 3;

  groups(ContrastGroups);

  // The isolated-pixel removal's place, at the foot of the column.
  if (places.speck) places.speck(this, QRect(kLeft, y, kWidth, kSpeckHeight));
}

void OperationPanel::ResetControls() { ShowGamma(GammaDefaultIndex); }

void OperationPanel::ShowGamma(int index) {
  SetIndexSilently(ComboBox1, index);
  gammaIndex_ = index;
}

void OperationPanel::Finish(AfterOperation after) { FinishOperation(commands_, after); }

void OperationPanel::Spd00Click() { commands_.RecallOriginal(); }

void OperationPanel::RunButton(const OperationButton& button) {
  button.run(commands_.Frame(), button.argument);
  Finish(button.after);
}

// The gamma controls never memorise: stepping through the list always
// applies each gamma to the same memorised image.
void OperationPanel::ComboBox1Change(int index) {
  gammaIndex_ = index;
  ApplyGamma(commands_.Frame(), GammaFromIndex(index));
  Finish(AfterOperation::StatisticsOnly);
}

void OperationPanel::SpeedButton43Click() { ApplyGammaStep(GammaStepUp(ComboBox1->currentIndex())); }

void OperationPanel::SpeedButton51Click() { ApplyGammaStep(GammaStepDown(ComboBox1->currentIndex())); }

// The list moves without its own change event, so one click runs one gamma.
void OperationPanel::ApplyGammaStep(const std::optional<GammaStep>& step) {
  if (!step) return;
  ShowGamma(step->index);
  ApplyGamma(commands_.Frame(), step->gamma);
  Finish(AfterOperation::StatisticsOnly);
}

void OperationPanel::IsolateChannelsClick(ChannelMask kept) {
  IsolateChannels(commands_.Frame(), kept);
  Finish(AfterOperation::StatisticsOnly);
}
