// The kernel tool's controls and their handlers.
#include "filters/window/kernel_panel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QValidator>
#include <QWheelEvent>

#include "filters/convolve.h"
#include "ui/command.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/fitted_field.h"
#include "ui/list_popup.h"
#include "ui/palette.h"

namespace {

// The user types at most three characters into a cell; the program may set
// longer texts (a step from "999" gives "1000"). A validator sees only typing,
// and the edit already holds the new text when it asks, so the length before
// is kept from the edit's own change signal.
class TypedLength final : public QValidator {
 public:
  // The count starts from the text the edit already holds, "0" for a kernel cell, so the first
  // keystroke is judged against a true length. The edit owns the validator as its parent, and the
  // two end together.
  TypedLength(QLineEdit* edit, int max) : QValidator(edit), previous_(int(edit->text().size())), max_(max) {
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { previous_ = int(text.size()); });
  }
  State validate(QString& input, int&) const override {
    // Both tests are needed: a text over the limit is refused only when it also grows. With a
    // limit of 3, a cell holding "1000" may be shortened to "100" or have a digit replaced, but
    // "10000" is refused, as is a fourth character after "100".
    if (input.size() > max_ && input.size() > previous_) return Invalid;
    return Acceptable;
  }

 private:
  int previous_;
  int max_;
};

// The steps include the gaps: 26 + 1 across and 22 + 2 down. Five columns from x = 4 end at 4 + 4
// * 27 + 26 = 138, left of the Max./Min. column at 142; five rows end at 122, above the buttons at
// 128.
constexpr int kCellWidth = 26, kCellHeight = 22, kCellStep = 27, kCellRowStep = 24;

}  // namespace

KernelPanel::KernelPanel(QWidget* pa10, ImageCommands& commands, std::function<UserDialogs&()> dialogs)
    : QWidget(pa10), commands_(commands), dialogs_(std::move(dialogs)) {
  setObjectName(QStringLiteral("KernelPanel"));
  // The height is taken from pa10 once, here, so pa10 must already have its size when the panel is
  // built.
  setGeometry(0, 300, pa10->width(), pa10->height() - 300);
  QLabel* title = MakeCaptionPanel(this, "PaTitreMatrices", QRect(6, 4, 180, 22), palette::TitleTeal,
                                   QStringLiteral("Sélection des Matrices"), Bevel::Raised);
  title->setFont(CaptionFont(10, true));
  CbMatrices = new DropDownList(this);
  CbMatrices->setObjectName(QStringLiteral("CbMatrices"));
  CbMatrices->setGeometry(6, 30, 180, 22);
  CbMatrices->setFont(CaptionFont());
  CbMatrices->setMaxVisibleItems(28);
  for (const char* item : PresetItems) CbMatrices->addItem(QString::fromUtf8(item));
  SetIndexSilently(CbMatrices, 0);

  // The amplitude row.
  QFrame* pa1 = MakePanel(this, "Pa1", QRect(6, 56, 180, 30));
  ComboBox4 = new DropDownList(pa1);
  ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
  ComboBox4->setGeometry(2, 4, 48, 22);
  ComboBox4->setFont(CaptionFont());
  ComboBox4->setToolTip(QStringLiteral(" Amplitude "));
  for (int32_t i = 0; i < AmplitudeItems; ++i)
    ComboBox4->addItem(QString::fromStdString(AmplitudeItem(i)));
  SetIndexSilently(ComboBox4, AmplitudeDefaultIndex);
  QToolButton* minus = MakeSpeedButton(pa1, "SpeedButton18", QStringLiteral("-"),
                                       QRect(52, 5, 16, 20), QStringLiteral(" -1 "));
  QToolButton* plus = MakeSpeedButton(pa1, "SpeedButton12", QStringLiteral("+"),
                                      QRect(69, 5, 16, 20), QStringLiteral(" +1 "));
  Edit4 = new QLineEdit(pa1);
  Edit4->setObjectName(QStringLiteral("Edit4"));
  Edit4->setGeometry(87, 4, 44, 22);
  Edit4->setFont(CaptionFont());
  Edit4->setAlignment(Qt::AlignCenter);
  // These fonts, 14 bold against 10 plain, are the ones ShowLevel gives for AddedToPixel; a change
  // to one place needs the same change in the other.
  SpdNv1 = MakeSpeedButton(pa1, "SpdNv1", QStringLiteral("1"), QRect(133, 2, 21, 26),
                           QStringLiteral(" Niveau 1 "), 14, true);
  SpdNv2 = MakeSpeedButton(pa1, "SpdNv2", QStringLiteral("2"), QRect(156, 2, 21, 26),
                           QStringLiteral(" Niveau 2 "), 10, false);

  // The kernel editor: the cells, Max./Min., the step buttons, and under the
  // cells "Tout effacer" and "Valider".
  QFrame* matrix = MakePanel(this, "PaMatrice", QRect(6, 90, 180, 160));
  for (int32_t r = 1; r <= KernelSide; ++r)
    for (int32_t c = 1; c <= KernelSide; ++c) {
      const int32_t n = CellNumber(c, r);
      auto* cell = new QLineEdit(QStringLiteral("0"), matrix);
      // The name carries the column first, then the row: column 3 of row 2 is EdC32, at x = 4 + 2
      // * 27 = 58 and y = 4 + 24 = 28.
      cell->setObjectName(QStringLiteral("EdC%1%2").arg(c).arg(r));
      cell->setGeometry(4 + (c - 1) * kCellStep, 4 + (r - 1) * kCellRowStep, kCellWidth, kCellHeight);
      cell->setFont(CaptionFont());
      cell->setAlignment(Qt::AlignCenter);
      cell->setValidator(new TypedLength(cell, 3));
      // A step reaches four characters and more ("1000", "-100"), wider than
      // the 26-pixel cell at the caption font.
      KeepTextInFull(cell);
      cell->installEventFilter(this);
      // Typing into a cell is no command: the text is only checked, and
      // "Valider" loads it.
      connect(cell, &QLineEdit::textChanged, this, [this, n] { ValidateCell(n); });
      // The "0" was given to the edit's constructor, before textChanged was connected, so
      // ValidateCell never looks up this entry while it is still null.
      cells[size_t(n - 1)] = cell;
    }
  MakeLabel(matrix, QStringLiteral("Max."), QRect(142, 4, 34, 14))->setObjectName(QStringLiteral("Label24"));
  MakePanel(matrix, "Panel2", QRect(142, 18, 34, 20), {}, Bevel::Lowered);
  MakeLabel(matrix, QStringLiteral("Min."), QRect(142, 42, 34, 14))->setObjectName(QStringLiteral("Label25"));
  MakePanel(matrix, "Panel12", QRect(142, 56, 34, 20), {}, Bevel::Lowered);
  QToolButton* cellPlus = MakeSpeedButton(matrix, "SpdPlus", QStringLiteral("+"), QRect(142, 80, 16, 20),
                                          QStringLiteral(" + 1 "));
  QToolButton* cellMinus = MakeSpeedButton(matrix, "SpdMoins", QStringLiteral("-"),
                                           QRect(160, 80, 16, 20), QStringLiteral(" - 1 "));
  QToolButton* clear = MakeSpeedButton(matrix, "SpeedButton3", QStringLiteral("Tout effacer"),
                                       QRect(4, 128, 80, 24));
  QToolButton* apply = MakeSpeedButton(matrix, "SpeedButton4", QStringLiteral("Valider"),
                                       QRect(88, 128, 52, 24));

  // A list that is picked while another command runs (the isolated-pixel
  // removal leaves the panels enabled) goes back to what it showed.
  ConnectCommand(CbMatrices, &QComboBox::currentIndexChanged, [this](int index) { CbMatricesChange(index); },
                 PutBackIndex(CbMatrices, [this] { return tool_.presetIndex; }));
  ConnectCommand(ComboBox4, &QComboBox::currentIndexChanged, [this](int index) { ComboBox4Change(index); },
                 PutBackIndex(ComboBox4, [this] { return amplitudeIndex_; }));
  ConnectCommand(plus, &QToolButton::clicked, [this] { AmplitudeStep(0.1); });
  ConnectCommand(minus, &QToolButton::clicked, [this] { AmplitudeStep(-0.1); });
  ConnectCommand(SpdNv1, &QToolButton::clicked, [this] { LevelClick(ConvolutionLevel::AddedToPixel); });
  ConnectCommand(SpdNv2, &QToolButton::clicked, [this] { LevelClick(ConvolutionLevel::ResponseAlone); });
  // The selected cell is read at the click, so the step goes to the cell the mouse last pressed,
  // as eventFilter noted it.
  ConnectCommand(cellPlus, &QToolButton::clicked, [this] { StepCell(tool_.selectedCell, +1); });
  ConnectCommand(cellMinus, &QToolButton::clicked, [this] { StepCell(tool_.selectedCell, -1); });
  ConnectCommand(clear, &QToolButton::clicked, [this] { SpeedButton3Click(); });
  ConnectCommand(apply, &QToolButton::clicked, [this] { SpeedButton4Click(); });

  FormatAmplitude();
}

// The tool is reset first because FormatAmplitude and ShowLevel display what it holds. Nothing is
// convolved here, and the cells keep their texts.
void KernelPanel::ResetControls() {
  ResetKernelTool(tool_);
  SetIndexSilently(CbMatrices, 0);
  FormatAmplitude();
  SetIndexSilently(ComboBox4, AmplitudeDefaultIndex);
  // The silent change does not pass through ComboBox4Change, so the index to put back is set by
  // hand.
  amplitudeIndex_ = AmplitudeDefaultIndex;
  ShowLevel();
}

// A mouse press is only noted and still reaches the edit, which places its caret; a wheel event
// over a cell stops here.
bool KernelPanel::eventFilter(QObject* watched, QEvent* event) {
  for (int32_t n = 1; n <= KernelCells; ++n) {
    if (watched != cells[size_t(n - 1)]) continue;
    if (event->type() == QEvent::MouseButtonPress) {
      tool_.selectedCell = n;
    } else if (event->type() == QEvent::Wheel) {
      // Only the first cell steps with the wheel; over the others it does nothing.
      const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
      // One event makes one step whatever its size: 120 and 240 both add 1, -120 takes 1 away, and
      // a purely horizontal turn (0) does nothing.
      if (n == 1 && delta != 0) RunCommand([this, delta] { StepCell(1, delta > 0 ? +1 : -1); });
      return true;
    }
    break;
  }
  return QWidget::eventFilter(watched, event);
}

void KernelPanel::CbMatricesChange(int index) {
  tool_.presetIndex = index;
  ApplyKernel();
}

void KernelPanel::SpeedButton4Click() {
  tool_.presetIndex = 0;
  // Silent, because a signalled change would enter CbMatricesChange and convolve a second time for
  // one click.
  SetIndexSilently(CbMatrices, 0);
  ApplyKernel();
}

// The loaded kernel is cleared along with the cells, so a level button pressed next convolves with
// zeros. The picture itself is not touched here.
void KernelPanel::SpeedButton3Click() {
  tool_.kernel.fill(0);
  ShowKernel();
}

void KernelPanel::ComboBox4Change(int index) {
  amplitudeIndex_ = index;
  tool_.amplitude = AmplitudeFromIndex(index);
  FormatAmplitude();
  ApplyKernel();
}

// The list keeps its entry while the amplitude moves away from it; Edit4 shows the value in use.
// The new amplitude stays even when ApplyKernel then refuses a cell.
void KernelPanel::AmplitudeStep(double step) {
  tool_.amplitude = tool_.amplitude + step;
  FormatAmplitude();
  ApplyKernel();
}

// The level buttons convolve with the kernel as last loaded, not with what
// the cells show, and never memorise.
void KernelPanel::LevelClick(ConvolutionLevel level) {
  tool_.convLevel = level;
  ShowLevel();
  Convolve(commands_.Frame(), tool_.kernel, tool_.amplitude, tool_.convLevel);
  FinishOperation(commands_, AfterOperation::StatisticsOnly);
}

void KernelPanel::StepCell(int32_t cell, int32_t direction) {
  // Cells are numbered from 1, so this also keeps the index cell - 1 inside the array.
  if (cell < 1 || cell > KernelCells) return;
  QLineEdit* edit = cells[size_t(cell - 1)];
  const std::string text = edit->text().toStdString();
  const std::optional<std::string> stepped = StepCellText(text, direction);
  // A text that cannot be stepped is reported and left in the cell as it reads.
  if (!stepped) return ShowInvalidInteger(cell, text);
  edit->setText(QString::fromStdString(*stepped));
}

void KernelPanel::ValidateCell(int32_t n) {
  QLineEdit* edit = cells[size_t(n - 1)];
  // Setting "0" raises textChanged again, so this handler runs once more, nested, on the "0".
  if (!CheckCellText(edit->text().toStdString())) edit->setText(QStringLiteral("0"));
}

void KernelPanel::ApplyKernel() {
  // One snapshot serves both the loading and the message, so the text reported is the very one
  // that was refused.
  const CellTexts texts = CellTextsNow();
  int32_t badCell = 0;
  switch (LoadKernel(tool_, texts, badCell)) {
    // Leaving here skips the convolution, the statistics and the memorise step, so a bad cell
    // leaves the picture as it was.
    case LoadOutcome::BadCell: return ShowInvalidInteger(badCell, texts[size_t(badCell - 1)]);
    // Only a preset brings values the cells do not show yet. The other two outcomes leave the
    // cells alone and still convolve.
    case LoadOutcome::Preset: ShowKernel(); break;
    case LoadOutcome::FromCells:
    case LoadOutcome::Kept: break;
  }
  Convolve(commands_.Frame(), tool_.kernel, tool_.amplitude, tool_.convLevel);
  FinishOperation(commands_, AfterOperation::StatisticsAndMemorise);
}

void KernelPanel::ShowKernel() {
  // Each text that changes raises textChanged, so ValidateCell checks the program's values as it
  // does typed ones.
  for (int32_t n = 1; n <= KernelCells; ++n)
    cells[size_t(n - 1)]->setText(QString::number(tool_.kernel[size_t(n - 1)]));
  update();
}

void KernelPanel::ShowLevel() {
  const bool first = tool_.convLevel == ConvolutionLevel::AddedToPixel;
  // The level in force is large and bold, the other small and plain: for ResponseAlone, "1" gets
  // 10 plain and "2" gets 14 bold.
  SetButtonFont(SpdNv1, first ? 14 : 10, first);
  SetButtonFont(SpdNv2, first ? 10 : 14, !first);
}

void KernelPanel::FormatAmplitude() {
  // The leading :: is required: inside the class the bare name finds this member, which takes no
  // argument, and the call would not compile.
  Edit4->setText(QString::fromStdString(::FormatAmplitude(tool_.amplitude)));
}

CellTexts KernelPanel::CellTextsNow() const {
  CellTexts texts;
  // Cell n goes to index n - 1, as in cells, so the badCell number LoadKernel reports fits both
  // arrays.
  for (int32_t n = 1; n <= KernelCells; ++n)
    texts[size_t(n - 1)] = cells[size_t(n - 1)]->text().toStdString();
  return texts;
}

// The toolkit's own line stays as it reads; the French line above it says
// which cell holds the text.
void KernelPanel::ShowInvalidInteger(int32_t cell, const std::string& text) {
  // The dialogs are asked for at each error rather than kept, so dialogs_ must hold a callable for
  // as long as the panel lives.
  dialogs_().ShowError(window(), FailureText(QString::fromStdString(RefusedCellLead(cell)),
                                             QString::fromStdString(InvalidIntegerMessage(text))));
}
