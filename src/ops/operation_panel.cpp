// The operation panel's controls and their handlers. The groups stack from
// the top in a column 84 pixels wide; the median group and the isolated-pixel
// removal keep their places free below.
#include "ops/operation_panel.h"

#include <initializer_list>
#include <optional>

#include "filters/isolated_pixels.h"
#include "filters/median.h"
#include "image/command_guard.h"
#include "ops/channels.h"
#include "ops/gamma_list.h"
#include "ops/hue_bands.h"
#include "ops/percent_bands.h"
#include "ops/rgb_cube.h"
#include "ui/controls.h"
#include "ui/list_popup.h"

namespace {

// Builds a fixed column of Qt controls and routes their signals to operations on the commands'
// frame. The constructor moves a running y downwards, so the order of its statements is the
// layout. Handlers that run an operation call Finish afterwards, which says whether the result is
// memorised or only its statistics are refreshed. Where code moves a list it does so silently, so
// that the list's own handler does not start a second operation.
constexpr int kLeft = 4;
// The frame is 92 wide: 4 pixels, the 84 of the column, and 4 again.
constexpr int kWidth = 84;
constexpr int kButtonHeight = 20;
constexpr int kLabelHeight = 15;

// A button of a group, with the argument its click passes on.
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
  // Qt does not paint a child widget's Window colour by itself; without this the colour set above
  // would not fill the panel.
  setAutoFillBackground(true);

  Spd00 = MakeSpeedButton(this, "Spd00", QStringLiteral("Img initiale"), QRect(4, 4, 84, 22),
                          QStringLiteral(" Rappel image originale "));
  SpdImg2 = MakeSpeedButton(this, "SpdImg2", QStringLiteral("Img 2"), QRect(4, 28, 84, 22),
                            QStringLiteral(" Rappel Image 2 "));
  SpdImg2->setEnabled(false);
  connect(Spd00, &QToolButton::clicked, this, Guarded([this] { Spd00Click(); }));

  // Top of the next control, just under the second recall button (28 + 22 + 2). The title, group
  // and wide helpers advance it; cell only reads it, so code that calls cell directly must move y
  // itself.
  int y = 52;
  auto title = [&](const char* text) {
    MakeLabel(this, QString::fromUtf8(text), QRect(kLeft, y, kWidth, kLabelHeight), 9, false,
              Qt::AlignCenter);
    y += kLabelHeight;
  };
  // Button i of a group laid out perRow to a row across the column, 1 pixel apart.
  auto cell = [&](int i, int perRow) {
    // The added 1 stands for the gap that the last button of a row does not need. With 5 across,
    // step is 85 / 5 = 17: buttons 16 wide that end exactly at the column's edge. With 4 across,
    // step is 21, and the division leaves one pixel over.
    const int step = (kWidth + 1) / perRow;
    return QRect(kLeft + (i % perRow) * step, y + (i / perRow) * (kButtonHeight + 1), step - 1,
                 kButtonHeight);
  };
  auto group = [&](std::initializer_list<GroupButton> buttons, int perRow,
                   void (OperationPanel::*click)(int)) {
    int i = 0;
    for (const GroupButton& b : buttons) {
      // i counts the buttons as it places them, and so is their total when y is advanced below.
      QToolButton* button =
          MakeSpeedButton(this, b.name, QString::fromUtf8(b.caption), cell(i++, perRow));
      // Copied so that the click handler holds its own value: the initializer list is gone by the
      // time a button is pressed.
      const int argument = b.argument;
      connect(button, &QToolButton::clicked, this,
              Guarded([this, click, argument] { (this->*click)(argument); }));
    }
    // Rounds the number of rows up: ten buttons at 5 across give 14 / 5 = 2 rows, so y moves 2 *
    // 21 + 1 = 43 pixels. A part-filled last row still takes its full height.
    y += (i + perRow - 1) / perRow * (kButtonHeight + 1) + 1;
  };
  auto wide = [&](const char* name, const char* caption, int pointSize) {
    QToolButton* button = MakeSpeedButton(this, name, QString::fromUtf8(caption),
                                          QRect(kLeft, y, kWidth, kButtonHeight), {}, pointSize);
    y += kButtonHeight + 1;
    return button;
  };

  title("nCubes RGB");
  group({{"Spdn1", "1", 1}, {"Spdn2", "2", 2}, {"Spdn9", "3", 3}, {"Spdn12", "4", 4},
         {"Spdn15", "5", 5}, {"Spdn24", "8", 8}, {"Spdn48", "16", 16}, {"Spdn96", "32", 32}},
        4, &OperationPanel::SpdnClick);
  title("nCubes H");
  // The second value is what HueClick receives; "8b" needs HueVariant8b because 8 already means
  // the equal bands of "8a".
  group({{"SpeedButton26", "2", 2}, {"SpeedButton27", "4", 4}, {"SpeedButton28", "6", 6},
         {"SpeedButton29", "8a", 8}, {"SpeedButton50", "8b", HueVariant8b},
         {"SpeedButton30", "10", 10}, {"SpeedButton31", "12", 12}, {"SpeedButton32", "24", 24},
         {"SpeedButton33", "36", 36}, {"SpeedButton34", "72", 72}},
        5, &OperationPanel::HueClick);
  title("nCubes S");
  // The caption "25" passes 34, the number of bands that SaturationQuantize is to use.
  group({{"SpeedButton37", "2", 2}, {"SpeedButton38", "4", 4}, {"SpeedButton39", "5", 5},
         {"SpeedButton40", "10", 10}, {"SpeedButton41", "20", 20}, {"SpeedButton42", "25", 34}},
        3, &OperationPanel::SaturationClick);
  title("nCubes L");
  group({{"SpeedButton45", "2", 2}, {"SpeedButton46", "4", 4}, {"SpeedButton47", "5", 5},
         {"SpeedButton48", "10", 10}, {"SpeedButton49", "20", 20}, {"SpeedButton52", "34", 34}},
        3, &OperationPanel::LightnessClick);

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
    // The five sizes fill one row, placed through cell, so y is moved by hand.
    y += kButtonHeight + 3;
  }

  title("Noirs et Blancs");
  QToolButton* nhsl = MakeSpeedButton(this, "SpeedButton35", QStringLiteral("Nhsl"), cell(0, 3),
                                      QStringLiteral(" Noir & blanc HSL "));
  QToolButton* ny = MakeSpeedButton(this, "SpeedButton44", QStringLiteral("Ny"), cell(1, 3),
                                    QStringLiteral(" Noir et blanc RGB "));
  QToolButton* negative = MakeSpeedButton(this, "SpeedButton36", QStringLiteral("Nég."),
                                          cell(2, 3), QStringLiteral(" Négatif "));
  connect(nhsl, &QToolButton::clicked, this, Guarded([this] { SpeedButton35Click(); }));
  connect(ny, &QToolButton::clicked, this, Guarded([this] { ToneClick(ToneKind::LumaGrey); }));
  connect(negative, &QToolButton::clicked, this, Guarded([this] { ToneClick(ToneKind::Negative); }));
  // All three cells above share one y, so it may advance only after the last of them is placed.
  y += kButtonHeight + 3;

  // The two long captions take the smaller size to fit the column.
  QToolButton* lighten = wide("SpeedButton1", "Eclaircissement", 8);
  QToolButton* darken = wide("SpeedButton2", "Obscurcissement", 8);
  connect(lighten, &QToolButton::clicked, this, Guarded([this] { ToneClick(ToneKind::Lighten); }));
  connect(darken, &QToolButton::clicked, this, Guarded([this] { ToneClick(ToneKind::Darken); }));
  y += 2;

  title("Gamma");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // The list and its two buttons fill the column: 52 + 1 + 15 + 1 + 15 = 84.
  ComboBox1->setGeometry(kLeft, y, 52, 22);
  ComboBox1->setFont(CaptionFont());
  ComboBox1->setFocusPolicy(Qt::NoFocus);
  // Filling comes before the connect below: the first item added to an empty QComboBox becomes
  // current and emits currentIndexChanged, which would run a gamma while the panel is still being
  // built.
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

  QToolButton* up = wide("SpeedButton6", "Contraste  +", 9);
  QToolButton* down = wide("SpeedButton7", "Contraste  -", 9);
  connect(up, &QToolButton::clicked, this, Guarded([this] { ToneClick(ToneKind::ContrastUp); }));
  connect(down, &QToolButton::clicked, this, Guarded([this] { ToneClick(ToneKind::ContrastDown); }));
  y += 4;

  // "Suppression des" / "pixels isolés": the square sizes, then "Delta".
  title("Suppression des");
  title("pixels isolés");
  ComboBox6 = new QComboBox(this);
  ComboBox6->setObjectName(QStringLiteral("ComboBox6"));
  ComboBox6->setGeometry(kLeft, y, kWidth, 22);
  ComboBox6->setFont(CaptionFont(7));
  ComboBox6->setFocusPolicy(Qt::NoFocus);
  // Entry i stands for squares of side i + 2, as ComboBox6Change computes it; the items' order
  // must keep to that.
  for (const char* item : SquareItems) ComboBox6->addItem(QString::fromUtf8(item));
  SetIndexSilently(ComboBox6, 0);
  y += 22 + 3;
  MakeLabel(this, QStringLiteral("Delta"), QRect(kLeft, y + 3, kWidth - 57, kLabelHeight), 8, false,
            Qt::AlignLeft | Qt::AlignVCenter);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  // Set against the right edge; the label to its left gets 84 - 57 = 27 pixels, which leaves one
  // between them.
  ComboBox2->setGeometry(kLeft + kWidth - 56, y, 56, 22);
  ComboBox2->setFont(CaptionFont());
  ComboBox2->setFocusPolicy(Qt::NoFocus);
  for (const int32_t delta : DeltaItems) ComboBox2->addItem(QString::number(delta));
  SetIndexSilently(ComboBox2, DeltaDefaultIndex);
  // A size picked while another command runs starts nothing and the list
  // goes back to the size that last ran. Delta only sets the tolerance, which
  // a running removal takes from its next row on.
  connect(ComboBox6, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Held until the lambda returns, so it covers the whole removal. This list has its own guard
    // because a refusal must also put the selection back.
    const CommandGuard guard;
    // ComboBox6Change has not run for the refused pick, so squareIndex_ still holds the earlier
    // one. Restoring it silently keeps this handler from being entered again.
    if (guard.Refused()) return SetIndexSilently(ComboBox6, squareIndex_);
    ComboBox6Change(index);
  });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int index) { ComboBox2Change(index); });
}

// Moves the gamma list back to "1.0" without applying a gamma. The square size and Delta keep
// their values.
void OperationPanel::ResetControls() { SetIndexSilently(ComboBox1, GammaDefaultIndex); }

void OperationPanel::Finish(AfterOperation after) { FinishOperation(commands_, after); }

// Recalling runs no operation on the frame, so this click does not go through Finish.
void OperationPanel::Spd00Click() { commands_.RecallOriginal(); }

void OperationPanel::SpdnClick(int n) {
  // The operation must come before Finish, which works on its result.
  RgbCubeQuantize(commands_.Frame(), n);
  Finish(AfterOperation::StatisticsAndMemorise);
}

// The variant must be one that HueLevels knows: for another, HueQuantize runs no row, and Finish
// follows all the same.
void OperationPanel::HueClick(int variant) {
  HueQuantize(commands_.Frame(), variant);
  Finish(AfterOperation::StatisticsAndMemorise);
}

void OperationPanel::SaturationClick(int bands) {
  SaturationQuantize(commands_.Frame(), bands);
  Finish(AfterOperation::StatisticsAndMemorise);
}

void OperationPanel::LightnessClick(int bands) {
  LightnessQuantize(commands_.Frame(), bands);
  Finish(AfterOperation::StatisticsAndMemorise);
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
  // Recorded before the removal starts, so that a pick refused while it runs goes back to this
  // size. An index of -1 is recorded too, though it runs nothing.
  squareIndex_ = index;
  if (index < 0) return;
  // Entry 0 gives size 2, entry 1 size 3.
  RemoveIsolatedPixels(commands_.Frame(), index + 2, Delta);
  Finish(AfterOperation::StatisticsOnly);
}

void OperationPanel::ComboBox2Change(int index) {
  // With no selection (-1) Delta keeps its last value. The cast keeps the comparison signed.
  if (index >= 0 && index < int(std::size(DeltaItems))) Delta = DeltaItems[index];
}

void OperationPanel::SpeedButton35Click() {
  HslGrey(commands_.Frame());
  Finish(AfterOperation::StatisticsAndMemorise);
}

// Serves the luma grey, negative, lighten, darken and both contrast buttons, which differ only in
// kind.
void OperationPanel::ToneClick(ToneKind kind) {
  ToneOperation(commands_.Frame(), kind);
  Finish(AfterOperation::StatisticsAndMemorise);
}

// The gamma controls never memorise: stepping through the list always
// applies each gamma to the same memorised image.
void OperationPanel::ComboBox1Change(int index) {
  // Entry 0 gives 0.05 and entry 22 gives 2.2; the empty last entry, 51, gives 5.1.
  ApplyGamma(commands_.Frame(), GammaFromIndex(index));
  Finish(AfterOperation::StatisticsOnly);
}

// From entry 10 the step is index 11 with gamma 1.1; from entry 50 it is empty.
void OperationPanel::SpeedButton43Click() { ApplyGammaStep(GammaStepUp(ComboBox1->currentIndex())); }

// From entry 1 the step lands on entry 0 with gamma 0.05, and from there it is empty.
void OperationPanel::SpeedButton51Click() { ApplyGammaStep(GammaStepDown(ComboBox1->currentIndex())); }

// The list moves without its own change event, so one click runs one gamma.
void OperationPanel::ApplyGammaStep(const std::optional<GammaStep>& step) {
  // At an end of the list nothing runs, not even Finish.
  if (!step) return;
  SetIndexSilently(ComboBox1, step->index);
  // Uses the step's gamma rather than the list's: down from entry 3, 0.3 - 0.1 falls just short of
  // the 0.2 that GammaFromIndex(2) gives.
  ApplyGamma(commands_.Frame(), step->gamma);
  Finish(AfterOperation::StatisticsOnly);
}

// kept holds ChannelMask bits: 5 keeps red and blue and sets green to 0. The rows are read from
// MemImage and this result is not memorised, so isolating red and then blue shows blue, not black.
void OperationPanel::IsolateChannelsClick(int kept) {
  IsolateChannels(commands_.Frame(), kept);
  Finish(AfterOperation::StatisticsOnly);
}
