// The converter window: its controls and their handlers.
#include "colour/window/quorvel_convert.h"
#include "ui/screen_fit.h"

#include <cmath>
#include <vector>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "colour/converter.h"
#include "colour/converter_state.h"
#include "colour/working_spaces.h"
#include "ui/command.h"
#include "ui/controls.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/list_popup.h"
#include "ui/surface.h"

// An image control that shows a surface unscaled and reports mouse moves over it.
class SurfaceImage : public QWidget {
  Q_OBJECT

 public:
  SurfaceImage(QWidget* parent, const char* name, QRect geometry) : QWidget(parent) {
    setObjectName(QString::fromUtf8(name));
    setGeometry(geometry);
    setFixedSize(geometry.size());
    // Without tracking, Qt sends move events only while a button is held; with it, moving the
    // pointer over the control is enough to emit MouseMoved.
    setMouseTracking(true);
    image_ = MakeSurface(geometry.width(), geometry.height());
    image_.fill(Qt::white);
  }

  // The vector must hold at least width() * height() words, which is not checked here: both
  // callers size it with the constants that gave the control its geometry.
  void Show(const std::vector<uint32_t>& words) {
    image_ = SurfaceFromWords(words.data(), width(), height());
    update();
  }
  const QImage& Image() const { return image_; }

 signals:
  void MouseMoved(int x, int y);

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPointF p = PointerPosition(this, event);
    // Floor, not a plain cast: a pointer at -0.5 gives -1, outside the image, where truncation
    // would give 0 and count it as the first column or row.
    emit MouseMoved(int(std::floor(p.x())), int(std::floor(p.y())));
  }

 private:
  QImage image_;
};

namespace {

// Indexed as 3 * row + column, so EdLaba, row 2 and column 1, is entry 7. ShowConversion writes
// the converted values by the same index.
const char* const kValueNames[12] = {"EdX",    "EdY",    "EdZ",    "EdxyX",  "EdxyY",  "EdxyZ",
                                     "EdLabL", "EdLaba", "EdLabb", "EdLuvL", "EdLuvU", "EdLuvV"};
const char* const kRowNames[4] = {"Panel2", "Panel3", "Panel4", "Panel5"};
const char* const kRowCaptions[4] = {"XYZ", "xyY", "L*a*b*", "Luv"};

// The three value columns line up with the three input fields.
constexpr int kColumnX[3] = {70, 154, 238};
// The columns are 84 apart, so a width of 80 leaves 4 pixels between neighbouring fields.
constexpr int kFieldWidth = 80, kFieldHeight = 22;

// How long a refused field says so, and how.
constexpr int kRefusalMs = 2000;

QLineEdit* MakeField(QWidget* parent, const char* name, QRect geometry, bool readOnly) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromUtf8(name));
  field->setGeometry(geometry);
  field->setFont(CaptionFont());
  field->setReadOnly(readOnly);
  return field;
}

QComboBox* MakeList(QWidget* parent, const char* name, QRect geometry) {
  auto* list = new DropDownList(parent);
  list->setObjectName(QString::fromUtf8(name));
  list->setGeometry(geometry);
  list->setFont(CaptionFont());
  list->setEditable(false);  // only its items: there is always a table entry
  return list;
}

std::string Utf8(const QLineEdit* field) { return field->text().toStdString(); }

}  // namespace

// Creates the controls and fills the lists first, connects the handlers next, and only then sets
// the start triple and calculates once, so no handler runs on a half-built window.
TWdConvert::TWdConvert(QWidget* mainWindow)
    // A tool window owned by the main window, as the help and histogram
    // windows are: a window manager keeps it above Quorvel's main window,
    // never above other programs or Quorvel's own dialogs.
    : QWidget(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      main_(mainWindow) {
  setObjectName(QStringLiteral("WdConvert"));
  setWindowTitle(QStringLiteral(" Convertisseur RBG"));
  setFixedSize(729, 402);

  MakeLabel(this, QStringLiteral("Gamma"), QRect(8, 12, 44, 22))->setObjectName(QStringLiteral("Label1"));
  ComboBox1 = MakeList(this, "ComboBox1", QRect(54, 12, 70, 24));
  for (const GammaChoice& g : GammaChoiceTable) ComboBox1->addItem(QString::fromUtf8(g.text));
  MakeLabel(this, QStringLiteral("Espace"), QRect(134, 12, 44, 22))->setObjectName(QStringLiteral("Label2"));
  ComboBox2 = MakeList(this, "ComboBox2", QRect(180, 12, 150, 24));
  for (const WorkingSpace& w : WorkingSpaceTable) ComboBox2->addItem(QString::fromUtf8(w.name));
  // Gamma starts at the first table entry, sRGB, while the space starts from the selection kept
  // outside the window, the one ComboBox2Change stores.
  SetIndexSilently(ComboBox1, 0);
  SetIndexSilently(ComboBox2, SelectedWorkingSpace());

  for (int row = 0; row < 4; ++row) {
    const int y = 48 + 28 * row;
    MakeCaptionPanel(this, kRowNames[row], QRect(8, y, 56, kFieldHeight), {},
                     QString::fromUtf8(kRowCaptions[row]), Bevel::Raised);
    for (int col = 0; col < 3; ++col)
      values[3 * row + col] =
          MakeField(this, kValueNames[3 * row + col], QRect(kColumnX[col], y, kFieldWidth, kFieldHeight), true);
  }
  SpeedButton1 = MakeSpeedButton(this, "SpeedButton1", QStringLiteral("RGB"), QRect(8, 164, 56, kFieldHeight));
  EdRe = MakeField(this, "EdRe", QRect(kColumnX[0], 164, kFieldWidth, kFieldHeight), false);
  EdGe = MakeField(this, "EdGe", QRect(kColumnX[1], 164, kFieldWidth, kFieldHeight), false);
  EdBe = MakeField(this, "EdBe", QRect(kColumnX[2], 164, kFieldWidth, kFieldHeight), false);

  const char* const groupNames[2] = {"GroupBox1", "GroupBox2"};
  const char* const groupCaptions[2] = {"Matrice XYZ", "Matrice XYE inverse"};
  for (int m = 0; m < 2; ++m) {
    auto* group = new QGroupBox(QString::fromUtf8(groupCaptions[m]), this);
    group->setObjectName(QString::fromUtf8(groupNames[m]));
    group->setFont(CaptionFont());
    group->setGeometry(8, 198 + 100 * m, 322, 96);
    for (int k = 0; k < 9; ++k) {
      // The numbers skip 10: k = 4 is PnMa5 in the first group and PnMa15 in the second.
      const QByteArray name = "PnMa" + QByteArray::number(m == 0 ? k + 1 : 11 + k);
      // Cells run row by row: k = 5 is column 2, row 1, at x = 230 and y = 44 inside the group.
      // The 9 * m offset puts the second matrix after the first.
      matrices[9 * m + k] = MakeCaptionPanel(
          group, name.constData(), QRect(kColumnX[k % 3] - 8, 20 + 24 * (k / 3), kFieldWidth, kFieldHeight));
    }
  }

  ImgCl = new SurfaceImage(this, "ImgCl", QRect(340, 12, HueChartWidth, HueChartHeight));
  ImgNv = new SurfaceImage(this, "ImgNv", QRect(704, 12, LightnessBarWidth, LightnessBarHeight));

  // The note under a field whose typed text was refused, like a tooltip but
  // kept for its two seconds while the user goes on typing.
  refusalHint_ = new QLabel(QStringLiteral("Valeur refusée : 0 à 255"), this);
  refusalHint_->setObjectName(QStringLiteral("LaRefus"));
  refusalHint_->setFont(CaptionFont());
  refusalHint_->setForegroundRole(QPalette::ToolTipText);
  refusalHint_->setBackgroundRole(QPalette::ToolTipBase);
  refusalHint_->setAutoFillBackground(true);
  refusalHint_->setFrameShape(QFrame::Box);
  refusalHint_->setMargin(2);
  refusalHint_->adjustSize();
  // Hidden explicitly, since Qt otherwise shows a child along with its parent when the window
  // first appears.
  refusalHint_->hide();
  refusalTimer_.setSingleShot(true);
  refusalTimer_.setInterval(kRefusalMs);
  connect(&refusalTimer_, &QTimer::timeout, this, [this] { EndRefusal(); });

  // The fields and lists recalculate as they change. The converter is not
  // locked during an operation, but it is a command all the same: a change
  // that arrives while another runs goes back to what the converter last
  // worked from.
  QLineEdit* const fields[3] = {EdRe, EdGe, EdBe};
  // The put-back functions capture this and read shown_ when they are called, so they return the
  // inputs of the latest recalculation, not those present at connection time.
  for (size_t i = 0; i < 3; ++i)
    ConnectCommand(fields[i], &QLineEdit::textChanged, [this] { RecalculateConverter(); },
                   PutBackText(fields[i], [this, i] { return shown_.texts[i]; }));
  ConnectCommand(ComboBox1, &QComboBox::currentIndexChanged, [this] { RecalculateConverter(); },
                 PutBackIndex(ComboBox1, [this] { return shown_.gamma; }));
  ConnectCommand(ComboBox2, &QComboBox::currentIndexChanged, [this] { ComboBox2Change(); },
                 PutBackIndex(ComboBox2, [this] { return shown_.space; }));
  // A click changes no input, so there is nothing to put back if it cannot run.
  ConnectCommand(SpeedButton1, &QToolButton::clicked, [this] { RecalculateConverter(); });
  ConnectCommand(ImgCl, &SurfaceImage::MouseMoved, [this](int x, int y) { PickFromChart(x, y); });

  // The outputs show the start triple before the window is first shown.
  SetTriple(11, 111, 222);
  // Besides filling the outputs, this first run fills shown_, which the put-back functions need
  // before the user's first change.
  RecalculateConverter();
}

// With signals live, each setText would start a recalculation on a mix of old and new channels.
// Since they are blocked, the caller must run RecalculateConverter itself afterwards.
void TWdConvert::SetTriple(int r, int g, int b) {
  const int channels[3] = {r, g, b};
  QLineEdit* const fields[3] = {EdRe, EdGe, EdBe};
  for (int i = 0; i < 3; ++i) {
    const QSignalBlocker quiet(fields[i]);
    fields[i]->setText(QString::number(channels[i]));
  }
}

const QImage& TWdConvert::ChartImage() const { return ImgCl->Image(); }
const QImage& TWdConvert::BarImage() const { return ImgNv->Image(); }

void TWdConvert::ShowCentred() {
  // Centred frame on frame: before its first show the converter's frame is
  // not known yet, and is taken to be as thick as the main window's.
  const QRect m = main_->frameGeometry();
  // The difference between frame and client size is the thickness of both sides together: a main
  // frame of 1016 x 839 around 1000 x 800 gives 16 x 39, so the converter counts as 745 x 441.
  const QSize frame = isVisible() ? frameGeometry().size() - size() : m.size() - main_->size();
  const int outerW = width() + frame.width(), outerH = height() + frame.height();
  move(m.x() + (m.width() - outerW) / 2, m.y() + (m.height() - outerH) / 2);
  KeepOnAvailableScreen(this);
  show();
  raise();
  activateWindow();
}

void TWdConvert::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window; they neither redraw the images nor move the focus.
  if (!event->spontaneous()) FormShow();
}

// Runs at each show made by the program. Until the first one both images are plain white, and the
// bar starts from a colour of its own, not from the triple in the fields.
void TWdConvert::FormShow() {
  DrawHueLightnessChart();
  DrawLightnessBar(130, 183, 200);
  EdRe->setFocus();
}

// Stores the choice outside the window, where the constructor reads its starting space; the
// recalculation takes the index from the list itself.
void TWdConvert::ComboBox2Change() {
  SetSelectedWorkingSpace(ComboBox2->currentIndex());
  RecalculateConverter();
}

// Passes the current texts and list indexes to the core function of the same name, then shows its
// outcome. It is the common end of typing, list changes, the button and chart picks.
void TWdConvert::RecalculateConverter() {
  ConverterTexts t;
  ::RecalculateConverter(Utf8(EdRe), Utf8(EdGe), Utf8(EdBe), ComboBox1->currentIndex(),
                         ComboBox2->currentIndex(), t);
  ShowConversion(t);
  // Taken after ShowConversion, which may have cleared a field: the state to go back to then holds
  // the empty text, not the refused one.
  shown_ = {{EdRe->text(), EdGe->text(), EdBe->text()}, ComboBox1->currentIndex(), ComboBox2->currentIndex()};
}

void TWdConvert::ShowConversion(const ConverterTexts& t) {
  switch (t.outcome) {
    case ConverterOutcome::FieldEmptied: {
      QLineEdit* const fields[3] = {EdRe, EdGe, EdBe};
      // The index follows the order red, green, blue and must lie in 0..2.
      QLineEdit* field = fields[t.emptiedField];
      // A field the user cleared is no refusal.
      const bool refused = !field->text().isEmpty();
      {
        const QSignalBlocker quiet(field);  // an empty field converts nothing
        field->setText(QString());
      }
      if (refused) ShowRefusal(field);
      return;
    }
    case ConverterOutcome::OutOfRange:
      // Only the twelve values become 0; the matrices stay as they were.
      for (QLineEdit* v : values) v->setText(QStringLiteral("0"));
      return;
    case ConverterOutcome::Converted:
      // The core's texts are copied by position, so their order must match kValueNames here and
      // the PnMa numbering for the matrices.
      for (size_t i = 0; i < values.size(); ++i) values[i]->setText(QString::fromStdString(t.values[i]));
      for (size_t i = 0; i < matrices.size(); ++i) matrices[i]->setText(QString::fromStdString(t.matrices[i]));
      return;
    case ConverterOutcome::Unchanged:
      return;
  }
}

void TWdConvert::ShowRefusal(QLineEdit* field) {
  // There is room for one saved palette only, so another field still flashing gets its own back
  // before unflashed_ is overwritten.
  if (flashed_ && flashed_ != field) EndRefusal();
  // A second refusal in the same field skips this block; saving again would store the flash colour
  // as the field's own and leave it there for good.
  if (flashed_ != field) {
    unflashed_ = field->palette();
    QPalette flash = unflashed_;
    flash.setColor(QPalette::Base, palette::RefusedField);
    field->setPalette(flash);
    flashed_ = field;
  }
  // QRect's bottom() is the last row inside the field, so 3 more leaves two free rows: a field at
  // y = 164, 22 high, ends at row 185 and the note starts at 188.
  refusalHint_->move(field->x(), field->geometry().bottom() + 3);
  refusalHint_->raise();
  refusalHint_->show();
  // Starting a running QTimer restarts it, so the delay counts from the latest refusal.
  refusalTimer_.start();
}

// Reached from the timer and from ShowRefusal when the refusal moves to another field. Clearing
// flashed_ makes the next refusal save the palette afresh, and a call with no field flashing does
// no harm.
void TWdConvert::EndRefusal() {
  refusalTimer_.stop();
  refusalHint_->hide();
  if (flashed_) flashed_->setPalette(unflashed_);
  flashed_ = nullptr;
}

void TWdConvert::DrawHueLightnessChart() {
  // Widened before multiplying, so the product is formed in size_t rather than int.
  std::vector<uint32_t> words(size_t(HueChartWidth) * HueChartHeight);
  ::DrawHueLightnessChart(words.data(), HueChartWidth, HueChartHeight);
  ImgCl->Show(words);
}

// Redraws the whole bar for the given colour; it neither reads nor changes the fields.
void TWdConvert::DrawLightnessBar(int r, int g, int b) {
  std::vector<uint32_t> words(size_t(LightnessBarWidth) * LightnessBarHeight);
  ::DrawLightnessBar(words.data(), LightnessBarWidth, LightnessBarHeight, r, g, b);
  ImgNv->Show(words);
}

// Called for each mouse move over the chart, with no click needed. The colour is looked up in the
// image as last drawn.
void TWdConvert::PickFromChart(int x, int y) {
  const QImage& chart = ImgCl->Image();
  int32_t r, g, b;
  // On failure r, g and b may still be unset, so nothing below may run; the fields, bar and
  // outputs then stay as they are.
  if (!::PickFromChart(SurfaceRow(chart, 0), SurfaceStride(chart), chart.height(), x, y, r, g, b)) return;
  // The fields are set silently, then recalculated once at the end, so one pick gives one
  // conversion of the complete triple.
  SetTriple(r, g, b);
  DrawLightnessBar(r, g, b);
  RecalculateConverter();
}

#include "quorvel_convert.moc"
