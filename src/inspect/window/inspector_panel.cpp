// The inspector's fields and zoom cells, filled from the core's texts and cells.
#include "inspect/window/inspector_panel.h"

#include <cmath>

#include <QMetaObject>
#include <QPainter>

#include "colour/converter_state.h"
#include "ui/controls.h"
#include "ui/palette.h"
#include "ui/surface.h"

namespace {

// Red is in the low byte and blue in the third: 0xF0FBFF gives R 255, G 251, B 240.
QColor FromWord(uint32_t word) { return QColor(int(word & 0xFF), int(word >> 8 & 0xFF), int(word >> 16 & 0xFF)); }

// Touches the field only when its text changes, which spares a repaint. `shown` must mirror the
// field, so a field written by another path would keep a stale text here.
void SetText(QLineEdit* field, std::string& shown, const std::string& text) {
  if (shown == text) return;
  shown = text;
  field->setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

}  // namespace

// The grid is also the QObject parent and deletes the cell. The starting colour is the one
// ComputeZoomCells gives outside a picture, so a first SetColour with it repaints nothing.
ZoomCell::ZoomCell(QWidget* grid, const QString& name, const QRect& geometry, const QString& caption)
    : QObject(grid), grid_(grid), geometry_(geometry), colour_(ZoomNeutralColour), caption_(caption) {
  setObjectName(name);
}

// Only this cell's square is marked. Qt merges the marks of one pass, so 81 changed cells still
// lead to a single paintEvent of the grid.
void ZoomCell::SetColour(uint32_t colour) {
  if (colour == colour_) return;
  colour_ = colour;
  grid_->update(geometry_);
}

ZoomGrid::ZoomGrid(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PaZoom"));
  setGeometry(2, 112, 188, 188);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  QPalette cream = palette();
  cream.setColor(QPalette::Window, palette::PanelCream);
  setPalette(cream);
  setAutoFillBackground(true);
}

// The frame goes first and the cells over it. Each cell is painted whatever area the event names,
// as Qt clips the painter to that area.
void ZoomGrid::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  for (const ZoomCell* cell : cells_) {
    painter.fillRect(cell->geometry(), FromWord(cell->Colour()));
    if (!cell->Caption().isEmpty()) {
      painter.setFont(CaptionFont());
      painter.drawText(cell->geometry(), Qt::AlignCenter, cell->Caption());
    }
  }
}

// paNbre lies outside this panel and is only written to. `sources` is kept and asked again at each
// inspection, so the fields follow whatever picture is shown at that moment.
InspectorPanel::InspectorPanel(QWidget* pa10, QLabel* paNbre, Sources sources)
    : QWidget(pa10), paNbre_(paNbre), sources_(std::move(sources)) {
  setObjectName(QStringLiteral("InspectorPanel"));
  setGeometry(0, 0, pa10->width(), 300);

  // Three columns of label and field over five rows.
  PaXY = MakePanel(this, "PaXY", QRect(2, 2, 188, 108), palette::PanelCream);
  const struct {
    QLineEdit** field;
    const char* name;
    const char* label;
    const char* labelName;
  } fields[] = {
      {&EdX, "EdX", "X", "LaX"},     {&EdY, "EdY", "Y", "LaY"},     {&EdLum, "EdLum", "Lum.", "LaLum"},
      {&EdR, "EdR", "R", "LaR"},     {&EdG, "EdG", "G", "LaG"},     {&EdB, "EdB", "B", "LaB"},
      {&EdH, "EdH", "H", "LaH"},     {&EdS, "EdS", "S", "LaS"},     {&EdL, "EdL", "L", "LaL"},
      {&EdXx, "EdXx", "X", "LaXx"},  {&EdYx, "EdYx", "Y", "LaYx"},  {&EdZx, "EdZx", "Z", "LaZx"},
      {&EdLe, "EdLe", "L", "LaLe"},  {&EdAe, "EdAe", "a", "LaAe"},  {&EdBe, "EdBe", "b", "LaBe"},
  };
  for (int i = 0; i < 15; ++i) {
    const int row = i / 3, column = i % 3;
    // For i = 4 (EdG), row 1 and column 1 give left 64 and top 24; the label takes 12 pixels and
    // the box the 48 from x = 76. The wider "Lum." label shortens its box to 36, so the columns
    // stay 60 wide.
    const int left = 3 + 61 * column, top = 4 + 20 * row;
    const int labelWidth = fields[i].field == &EdLum ? 24 : 12;
    QLabel* label = MakeLabel(PaXY, QString::fromLatin1(fields[i].label), QRect(left, top, labelWidth, 18), 8);
    label->setObjectName(QString::fromLatin1(fields[i].labelName));
    // The sunken box is drawn by a plain frame behind a frameless field: the
    // style's own edit frame costs more to repaint than the rest of a move.
    const QRect box(left + labelWidth, top, 60 - labelWidth, 18);
    // Made before the field, because later siblings stack on top in Qt; the other way round the
    // box would cover the text.
    MakePanel(PaXY, "", box, palette::White, Bevel::Lowered);
    auto* field = new QLineEdit(PaXY);
    field->setObjectName(QString::fromLatin1(fields[i].name));
    // One pixel smaller on each side, so that the box's lowered border stays visible.
    field->setGeometry(box.adjusted(1, 1, -1, -1));
    field->setFont(CaptionFont(8));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setFrame(false);
    field->setAttribute(Qt::WA_OpaquePaintEvent);
    *fields[i].field = field;
  }

  PaZoom = new ZoomGrid(this);
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= 9; ++c) {
      // Cells start 4 pixels in and the last ends at 4 + 160 + 20 = 184, leaving the same margin
      // in the 188-pixel grid. The "o" marks the centre cell, the pixel under the pointer.
      auto* cell =
          new ZoomCell(PaZoom, QStringLiteral("Pn%1%2").arg(r).arg(c), QRect(4 + 20 * (c - 1), 4 + 20 * (r - 1), 20, 20),
                       r == 5 && c == 5 ? QStringLiteral("o") : QString());
      // Row by row, the same index as in ZoomCells; ShowZoomGrid copies colours across by that
      // index alone.
      cellPanels_[size_t((r - 1) * 9 + (c - 1))] = cell;
      PaZoom->AddCell(cell);
    }
}

// The result points into the source's own pixels and does not keep them alive, so use it at once
// and don't store it. With no source function, a null image or pixels that are not 32 bits, it is
// empty and InsidePicture rejects every place.
InspectedPicture InspectorPanel::Picture(int32_t source) const {
  if (!sources_) return {};
  const QImage& image = sources_(source);
  if (image.isNull() || image.depth() != 32) return {};
  return {SurfaceRow(image, 0), SurfaceStride(image), image.width(), image.height()};
}

void InspectorPanel::ShowPixelValues(int32_t source, int32_t x, int32_t y) {
  const InspectedPicture picture = Picture(source);
  // A place where the source shows no picture shows nothing new.
  if (!InsidePicture(picture, x, y)) return;
  PixelValueTexts texts;
  PixelValues(x, y, ColourAt(picture, x, y), SelectedWorkingSpace(), texts);
  SetText(EdX, texts_.x, texts.x);
  SetText(EdY, texts_.y, texts.y);
  SetText(EdR, texts_.r, texts.r);
  SetText(EdG, texts_.g, texts.g);
  SetText(EdB, texts_.b, texts.b);
  SetText(EdH, texts_.h, texts.h);
  SetText(EdS, texts_.s, texts.s);
  SetText(EdL, texts_.l, texts.l);
  SetText(EdXx, texts_.xx, texts.xx);
  SetText(EdYx, texts_.yx, texts.yx);
  SetText(EdZx, texts_.zx, texts.zx);
  SetText(EdLe, texts_.le, texts.le);
  SetText(EdAe, texts_.ae, texts.ae);
  SetText(EdBe, texts_.be, texts.be);
  SetText(EdLum, texts_.lum, texts.lum);
  // The same check as SetText, repeated because this is a QLabel and not a QLineEdit.
  if (texts_.nbre != texts.nbre) {
    texts_.nbre = texts.nbre;
    paNbre_->setText(QString::fromLatin1(texts.nbre.data(), qsizetype(texts.nbre.size())));
  }
}

// Unlike ShowPixelValues, this does not stop at an empty picture: all 81 cells then turn to the
// neutral colour.
void InspectorPanel::ShowZoomGrid(int32_t source, int32_t x, int32_t y) {
  ZoomCells cells;
  ComputeZoomCells(Picture(source), x, y, cells);
  for (size_t i = 0; i < cells.size(); ++i) cellPanels_[i]->SetColour(cells[i]);
}

// Three moves before the event loop gets to the queued call leave one InspectLatest, which sees
// only the third source and position.
void InspectorPanel::MouseMoved(int32_t source, QPointF position) {
  pendingSource_ = source;
  pendingPosition_ = position;
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(this, &InspectorPanel::InspectLatest, Qt::QueuedConnection);
}

void InspectorPanel::InspectLatest() {
  // Cleared before the work, so that a move arriving from here on queues a new call.
  pending_ = false;
  const InspectedPicture picture = Picture(pendingSource_);
  // floor, not a plain cast: -0.5 must become -1 and be rejected, where truncation would make it
  // column 0.
  const double fx = std::floor(pendingPosition_.x()), fy = std::floor(pendingPosition_.y());
  // Outside the picture (a picture smaller than its control, a drag past its
  // edge): nothing new is shown.
  if (!(fx >= 0 && fy >= 0 && fx < picture.width && fy < picture.height)) return;
  // Converted only after the range test, since a double that does not fit int32_t has no defined
  // conversion.
  const int32_t x = int32_t(fx), y = int32_t(fy);
  ShowPixelValues(pendingSource_, x, y);
  ShowZoomGrid(pendingSource_, x, y);
}
