// TWdHisto, the histogram window: hue, saturation and lightness charts of the
// image last measured, redrawn at every measurement, shown or not.
#pragma once

#include <array>
#include <cstdint>

#include <QImage>
#include <QPointF>
#include <QWidget>

#include "inspect/histogram.h"

class QMouseEvent;

// One chart: it keeps its last drawing as its own picture, which the
// inspector reads, so hiding the window loses nothing.
class HistogramImage : public QWidget {
  Q_OBJECT

 public:
  HistogramImage(QWidget* panel, const char* name);

  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);

 signals:
  // The pointer's place in the chart's logical pixels.
  void MouseMoved(QPointF position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
};

class TWdHisto : public QWidget {
  Q_OBJECT

 public:
  explicit TWdHisto(QWidget* mainWindow);

  void DrawHistograms(const std::array<uint32_t, 361>& hue, const std::array<uint32_t, 101>& sat,
                      const std::array<uint32_t, 101>& light);
  // Sits on the bottom of the main window, jutting out a sixth of its width.
  void PlaceHistogramWindow();
  void Toggle();

  // ImgHistoH, which the pixel inspector reads as the pointer moves over it.
  HistogramImage* HueChart() const { return ImgHistoH; }

 private:
  HistogramImage* ImgHistoH;
  HistogramImage* ImgHistoS;
  HistogramImage* ImgHistoL;
  QWidget* main_;
};
