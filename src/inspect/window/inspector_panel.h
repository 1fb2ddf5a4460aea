// The pixel inspector in the middle panel Pa10: the value fields of PaXY,
// the 9 x 9 zoom grid PaZoom, and the colour word in the top bar's PaNbre.
// It reads the picture each source shows (the picture area Img1, the hue
// chart ImgHistoH), in logical pixels, never a screen grab.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include "inspect/pixel_values.h"

// One cell of the zoom grid, Pn11 ... Pn99: a borderless 20 x 20 square of
// its colour, named and placed in the grid PaZoom. It is not a widget: the
// grid paints its 81 cells in one pass, since they all change on nearly
// every move, and 81 widgets painting themselves cost several times more;
// built and shown as widgets, they also cost the start a millisecond for
// squares no widget ever drew.
class ZoomCell : public QObject {
  Q_OBJECT

 public:
  ZoomCell(QWidget* grid, const QString& name, const QRect& geometry, const QString& caption);

  uint32_t Colour() const { return colour_; }  // a colour word
  const QString& Caption() const { return caption_; }
  void SetColour(uint32_t colour);
  QWidget* parentWidget() const { return grid_; }
  // In the grid's coordinates, as a child widget's would be.
  const QRect& geometry() const { return geometry_; }

 private:
  QWidget* grid_;
  QRect geometry_;
  uint32_t colour_;
  QString caption_;
};

// PaZoom, which paints its cells.
class ZoomGrid : public QFrame {
  Q_OBJECT

 public:
  explicit ZoomGrid(QWidget* parent);
  void AddCell(ZoomCell* cell) { cells_.push_back(cell); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<ZoomCell*> cells_;
};

class InspectorPanel : public QWidget {
  Q_OBJECT

 public:
  // The sources: 1 the picture area, 2 the hue chart.
  static constexpr int32_t PictureSource = 1;
  static constexpr int32_t HueChartSource = 2;

  // What a source shows now.
  using Sources = std::function<const QImage&(int32_t source)>;

  // The reference white of L*a*b* is the converter's working space.
  InspectorPanel(QWidget* pa10, QLabel* paNbre, Sources sources);

  void ShowPixelValues(int32_t source, int32_t x, int32_t y);
  void ShowZoomGrid(int32_t source, int32_t x, int32_t y);

  // A mouse move over a source. Moves come faster than the screen shows
  // them: only the latest one is inspected, once the moves already queued
  // have been read, so the inspector never falls behind the pointer.
  void MouseMoved(int32_t source, QPointF position);
  void Img1MouseMove(QPointF position) { MouseMoved(PictureSource, position); }
  void ImgHistoHMouseMove(QPointF position) { MouseMoved(HueChartSource, position); }

  // The colour cell (r, c) shows, r and c in 1..9.
  uint32_t CellColour(int32_t r, int32_t c) const { return cellPanels_[size_t((r - 1) * 9 + (c - 1))]->Colour(); }

 private:
  InspectedPicture Picture(int32_t source) const;
  void InspectLatest();

  QFrame* PaXY;
  QLineEdit *EdX, *EdY, *EdR, *EdG, *EdB, *EdH, *EdS, *EdL;
  QLineEdit *EdXx, *EdYx, *EdZx, *EdLe, *EdAe, *EdBe, *EdLum;
  ZoomGrid* PaZoom;
  QLabel* paNbre_;
  Sources sources_;
  std::array<ZoomCell*, 81> cellPanels_{};
  PixelValueTexts texts_;
  bool pending_ = false;
  int32_t pendingSource_ = 0;
  QPointF pendingPosition_;
};
