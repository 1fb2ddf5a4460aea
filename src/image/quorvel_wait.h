// TWdWait, the progress window: a borderless 424 x 24 strip of 42 cells,
// centred over the main window while an operation runs.
#pragma once

#include <array>
#include <cstdint>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class ProgressCellWidget : public QWidget {
 public:
  ProgressCellWidget(QWidget* parent, int index);
  uint32_t Colour() const { return colour_; }
  // False when the colour is already the cell's; the window repaints it.
  bool SetColour(uint32_t colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t colour_;
};

class TWdWait : public QWidget {
  Q_OBJECT

 public:
  explicit TWdWait(QWidget* mainWindow);

  // Cell 1..42, colour word. The changed cells are repainted at most once
  // a display frame: an operation of a few milliseconds changes all 42, and
  // one repaint each cost as much as its row work.
  void SetCell(int cell, uint32_t colour);
  uint32_t CellColour(int cell) const;
  void ShowCentred();

 private:
  static constexpr int kFrameMs = 16;
  void RepaintChangedCells();

  QWidget* main_;
  std::array<ProgressCellWidget*, 42> cells_{};
  std::array<bool, 42> changed_{};
  QElapsedTimer sinceRepaint_;
  QTimer repaintTimer_;
};
