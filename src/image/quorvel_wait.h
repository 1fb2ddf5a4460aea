// TWdWait, the progress window: a borderless 424 x 24 strip of 42 cells,
// centred over the main window while an operation runs.
#pragma once

#include <array>
#include <cstdint>

#include <QWidget>

class ProgressCellWidget : public QWidget {
 public:
  ProgressCellWidget(QWidget* parent, int index);
  uint32_t Colour() const { return colour_; }
  // Repaints only when the colour changes.
  void SetColour(uint32_t colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t colour_;
};

class TWdWait : public QWidget {
  Q_OBJECT

 public:
  explicit TWdWait(QWidget* mainWindow);

  void SetCell(int cell, uint32_t colour);  // cell 1..42, colour word
  uint32_t CellColour(int cell) const;
  void ShowCentred();

 private:
  QWidget* main_;
  std::array<ProgressCellWidget*, 42> cells_{};
};
