// Pa02, the left of the top bar: the image size ("L", "H") and the six
// statistics panels.
#pragma once

#include <QFrame>
#include <QLabel>

#include "image/statistics.h"

class StatisticsPanel : public QFrame {
  Q_OBJECT

 public:
  explicit StatisticsPanel(QWidget* parent);

  void ShowSize(int width, int height);
  int ShownWidth() const { return width_; }
  int ShownHeight() const { return height_; }
  // An empty image extent shows empty panels.
  void ShowStatistics(const Statistics& s);

 private:
  QLabel* Value(const char* name, const QString& label, int valueWidth, QColor colour);

  int x_ = 6;
  int width_ = 0, height_ = 0;
  QLabel *la_, *ha_, *lumRgb_, *lumHsl_, *moyR_, *moyG_, *moyB_, *moyY_;
};
