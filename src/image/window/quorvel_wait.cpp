// The progress window's cells; a repaint of the changed cells, each alone,
// at most once a display frame.
#include "image/window/quorvel_wait.h"

#include <utility>

#include <QPainter>

#include "image/frame.h"
#include "ui/controls.h"
#include "ui/palette.h"

namespace {
// Red is in the low byte: 0xFF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor FromWord(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

ProgressCellWidget::ProgressCellWidget(QWidget* parent, int index)
    : QWidget(parent), colour_(ProgressCream) {
  setObjectName(QStringLiteral("Pn%1").arg(index, 2, 10, QLatin1Char('0')));
  // Cells count from 1 and stand side by side, 10 pixels wide: cell 3 starts at x = 22.
  setGeometry(2 + 10 * (index - 1), 2, 10, 20);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Asks for no repaint itself; the result tells SetCell whether there is anything to repaint.
bool ProgressCellWidget::SetColour(uint32_t colour) {
  if (colour == colour_) return false;
  colour_ = colour;
  return true;
}

// A plain panel of its colour, without an outline; opaque, so a change
// repaints this cell and nothing under it.
void ProgressCellWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), FromWord(colour_));
}

TWdWait::TWdWait(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      main_(mainWindow) {
  setObjectName(QStringLiteral("WdWait"));
  setFixedSize(424, 24);
  QFrame* panel = MakePanel(this, "Panel1", QRect(0, 0, 424, 24), palette::FieldCream);
  for (int k = 1; k <= ProgressCells; ++k) cells_[k - 1] = new ProgressCellWidget(panel, k);
  repaintTimer_.setSingleShot(true);
  connect(&repaintTimer_, &QTimer::timeout, this, [this] { RepaintChangedCells(); });
}

// The first change, or one a full frame after the last repaint, is repainted at once. A sooner one
// starts the timer for the rest of that frame, and later changes wait for the same timer. A cell
// number out of range is ignored.
void TWdWait::SetCell(int cell, uint32_t colour) {
  if (cell < 1 || cell > ProgressCells || !cells_[cell - 1]->SetColour(colour)) return;
  changed_[cell - 1] = true;
  if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= kFrameMs)
    RepaintChangedCells();
  else if (!repaintTimer_.isActive())
    repaintTimer_.start(int(kFrameMs - sinceRepaint_.elapsed()));
}

void TWdWait::RepaintChangedCells() {
  // A repaint made directly also covers what the timer was waiting for.
  repaintTimer_.stop();
  for (int i = 0; i < ProgressCells; ++i)
    if (std::exchange(changed_[i], false)) cells_[i]->update();
  sinceRepaint_.restart();
}

// Unlike SetCell it does not check the number, which must be from 1 to ProgressCells.
uint32_t TWdWait::CellColour(int cell) const { return cells_[cell - 1]->Colour(); }

void TWdWait::ShowCentredSoon() {
  showAsked_ = true;
  askedAt_.start();
  ShowIfDue();
}

// Withdraws a request still waiting as well as hiding the window.
void TWdWait::HideProgress() {
  showAsked_ = false;
  hide();
}

void TWdWait::ShowCentred() {
  showAsked_ = false;
  // The frame geometry counts the title bar and borders. A main window at x = 100 and 1000 wide
  // puts this one at 100 + (1000 - 424) / 2 = 388.
  const QRect m = main_->frameGeometry();
  move(m.x() + (m.width() - width()) / 2, m.y() + (m.height() - height()) / 2);
  RepaintChangedCells();
  show();
}
