// TWdHisto, the histogram window: hue, saturation and lightness charts of the
// image last measured, redrawn at every measurement, shown or not.
#pragma once

#include <array>
#include <cstdint>

#include <QWidget>

class TWdHisto : public QWidget {
  Q_OBJECT

 public:
  explicit TWdHisto(QWidget* mainWindow);

  void DrawHistograms(const std::array<uint32_t, 361>& hue, const std::array<uint32_t, 101>& sat,
                      const std::array<uint32_t, 101>& light);
  // Sits on the bottom of the main window, jutting out a sixth of its width.
  void PlaceHistogramWindow();
  void Toggle();

 private:
  QWidget* main_;
};
