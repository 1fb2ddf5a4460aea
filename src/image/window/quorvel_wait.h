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

  // The operation frame's show: the window is mapped only once the
  // operation has run for ShowDelayMs. An operation that ends within a
  // display frame would map, paint and unmap a window the screen never
  // shows for a whole frame, and that cost more than the rows it ran over.
  void ShowCentredSoon();
  // Shows the window if it was asked for and its delay has passed; cheap
  // enough for every row's event pump.
  void ShowIfDue() {
    if (showAsked_ && askedAt_.elapsed() >= showDelayMs_) ShowCentred();
  }
  // Hides the window, or forgets that it was asked for.
  void HideProgress();
  int ShowDelayMs() const { return showDelayMs_; }
  // Test hook: 0 maps the window as soon as the frame asks.
  void SetShowDelayMs(int ms) { showDelayMs_ = ms; }

 private:
  static constexpr int kFrameMs = 16;
  void RepaintChangedCells();

  QWidget* main_;
  std::array<ProgressCellWidget*, 42> cells_{};
  std::array<bool, 42> changed_{};
  QElapsedTimer sinceRepaint_;
  QTimer repaintTimer_;
  int showDelayMs_ = kFrameMs;
  bool showAsked_ = false;
  QElapsedTimer askedAt_;
};
