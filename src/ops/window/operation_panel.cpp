// The operation panel's controls and their handlers. The groups stack from
// the top in a column 84 pixels wide; the median group and the isolated-pixel
// removal keep their places free below.
#include "ops/window/operation_panel.h"

#include <optional>
#include <span>

#include "filters/isolated_pixels.h"
#include "filters/median.h"
#include "ui/command_guard.h"
#include "ops/channels.h"
#include "ops/gamma_list.h"
#include "ops/operation_buttons.h"
#include "ops/tone.h"
#include "ui/controls.h"
#include "ui/list_popup.h"

namespace {

constexpr int kLeft = 4;
constexpr int kWidth = 84;
constexpr int kButtonHeight = 20;
constexpr int kLabelHeight = 15;

// A median button, with the window size its click passes on.
struct GroupButton {
  const char* name;
  const char* caption;
  int argument;
};

}  // namespace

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
  connect(Spd00, &QToolButton::clicked, this, Guarded([this] { Spd00Click(); }));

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
        connect(button, &QToolButton::clicked, this, Guarded([this, &b] { RunButton(b); }));
      }
      y += (i + g.perRow - 1) / g.perRow * (kButtonHeight + 1) + g.spaceAfter;
    }
  };

  groups(ReductionGroups);

  // "Médian Cut": five window sizes, no hints.
  title("Médian Cut");
  {
    const GroupButton sizes[] = {{"SpeedButton10", "3", 3},
                                 {"SpeedButton13", "5", 5},
                                 {"SpeedButton15", "7", 7},
                                 {"SpeedButton17", "9", 9},
                                 {"SpeedButton14", "11", 11}};
    int i = 0;
    for (const GroupButton& b : sizes) {
      QToolButton* button = MakeSpeedButton(this, b.name, QString::fromUtf8(b.caption), cell(i++, 5));
      const int n = b.argument;
      connect(button, &QToolButton::clicked, this, Guarded([this, n](bool) { MedianClick(n); }));
    }
    y += kButtonHeight + 3;
  }

  groups(ToneGroups);

  title("Gamma");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setGeometry(kLeft, y, 52, 22);
  ComboBox1->setFont(CaptionFont());
  ComboBox1->setFocusPolicy(Qt::NoFocus);
  for (const char* item : GammaListItems) ComboBox1->addItem(QString::fromUtf8(item));
  LimitPopupRows(ComboBox1, 15);
  SetIndexSilently(ComboBox1, GammaDefaultIndex);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this,
          Guarded([this](int index) { ComboBox1Change(index); }));
  QToolButton* plus = MakeSpeedButton(this, "SpeedButton43", QStringLiteral("+"),
                                      QRect(kLeft + 53, y + 1, 15, kButtonHeight));
  QToolButton* minus = MakeSpeedButton(this, "SpeedButton51", QStringLiteral("-"),
                                       QRect(kLeft + 69, y + 1, 15, kButtonHeight));
  connect(plus, &QToolButton::clicked, this, Guarded([this] { SpeedButton43Click(); }));
  connect(minus, &QToolButton::clicked, this, Guarded([this] { SpeedButton51Click(); }));
  y += 22 + 3;

  groups(ContrastGroups);

  // "Suppression des" / "pixels isolés": the square sizes, then "Delta".
  title("Suppression des");
  title("pixels isolés");
  ComboBox6 = new QComboBox(this);
  ComboBox6->setObjectName(QStringLiteral("ComboBox6"));
  ComboBox6->setGeometry(kLeft, y, kWidth, 22);
  ComboBox6->setFont(CaptionFont(7));
  ComboBox6->setFocusPolicy(Qt::NoFocus);
  for (const char* item : SquareItems) ComboBox6->addItem(QString::fromUtf8(item));
  SetIndexSilently(ComboBox6, 0);
  y += 22 + 3;
  MakeLabel(this, QStringLiteral("Delta"), QRect(kLeft, y + 3, kWidth - 57, kLabelHeight), 8, false,
            Qt::AlignLeft | Qt::AlignVCenter);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setGeometry(kLeft + kWidth - 56, y, 56, 22);
  ComboBox2->setFont(CaptionFont());
  ComboBox2->setFocusPolicy(Qt::NoFocus);
  for (const int32_t delta : DeltaItems) ComboBox2->addItem(QString::number(delta));
  SetIndexSilently(ComboBox2, DeltaDefaultIndex);
  // A size picked while another command runs starts nothing and the list
  // goes back to the size that last ran. Delta only sets the tolerance, which
  // a running removal takes from its next row on.
  connect(ComboBox6, &QComboBox::currentIndexChanged, this, [this](int index) {
    const CommandGuard guard;
    if (guard.Refused()) return SetIndexSilently(ComboBox6, squareIndex_);
    ComboBox6Change(index);
  });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int index) { ComboBox2Change(index); });
}

void OperationPanel::ResetControls() { SetIndexSilently(ComboBox1, GammaDefaultIndex); }

void OperationPanel::Finish(AfterOperation after) { FinishOperation(commands_, after); }

void OperationPanel::Spd00Click() { commands_.RecallOriginal(); }

void OperationPanel::RunButton(const OperationButton& button) {
  button.run(commands_.Frame(), button.argument);
  Finish(button.after);
}

// All five sizes refresh the statistics, "9" included, so that the panels
// and histograms always describe the filtered image.
void OperationPanel::MedianClick(int n) {
  MedianFilter(commands_.Frame(), n);
  Finish(AfterOperation::StatisticsAndMemorise);
}

// The removal keeps the panels enabled and never memorises; it refreshes
// the statistics, so that they describe what it shows.
void OperationPanel::ComboBox6Change(int index) {
  squareIndex_ = index;
  if (index < 0) return;
  RemoveIsolatedPixels(commands_.Frame(), index + 2, Delta);
  Finish(AfterOperation::StatisticsOnly);
}

void OperationPanel::ComboBox2Change(int index) {
  if (index >= 0 && index < int(std::size(DeltaItems))) Delta = DeltaItems[index];
}

// The gamma controls never memorise: stepping through the list always
// applies each gamma to the same memorised image.
void OperationPanel::ComboBox1Change(int index) {
  ApplyGamma(commands_.Frame(), GammaFromIndex(index));
  Finish(AfterOperation::StatisticsOnly);
}

void OperationPanel::SpeedButton43Click() { ApplyGammaStep(GammaStepUp(ComboBox1->currentIndex())); }

void OperationPanel::SpeedButton51Click() { ApplyGammaStep(GammaStepDown(ComboBox1->currentIndex())); }

// The list moves without its own change event, so one click runs one gamma.
void OperationPanel::ApplyGammaStep(const std::optional<GammaStep>& step) {
  if (!step) return;
  SetIndexSilently(ComboBox1, step->index);
  ApplyGamma(commands_.Frame(), step->gamma);
  Finish(AfterOperation::StatisticsOnly);
}

void OperationPanel::IsolateChannelsClick(int kept) {
  IsolateChannels(commands_.Frame(), kept);
  Finish(AfterOperation::StatisticsOnly);
}
