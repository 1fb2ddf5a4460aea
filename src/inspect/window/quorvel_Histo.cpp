// The histogram window's strips, charts and placement.
#include "inspect/window/quorvel_Histo.h"
#include "ui/screen_fit.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/controls.h"
#include "ui/pointer.h"
#include "ui/surface.h"

// The 768 x 96 chart placed at (2, 2) exactly fills a 772 x 100 strip inside its 2-pixel border.
HistogramImage::HistogramImage(QWidget* panel, const char* name) : QWidget(panel) {
  setObjectName(QString::fromUtf8(name));
  setGeometry(2, 2, HistogramWidth, HistogramHeight);
  // paintEvent covers the whole widget with a picture of its own size, so Qt need not erase the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Blank until the first measurement.
  picture_ = MakeSurface(HistogramWidth, HistogramHeight);
  picture_.fill(Qt::white);
}

// QImage shares its pixels between copies, so this assignment is cheap and the caller may drop its
// own image.
void HistogramImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void HistogramImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void HistogramImage::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMoved(PointerPosition(this, event));
  QWidget::mouseMoveEvent(event);
}

TWdHisto::TWdHisto(QWidget* mainWindow)
    // A tool window owned by the main window: it stays above Quorvel's main
    // window, never above other programs or Quorvel's own dialogs.
    : QWidget(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      main_(mainWindow) {
  setObjectName(QStringLiteral("WdHisto"));
  setWindowTitle(QStringLiteral(" Histogramme"));
  setFixedSize(772, 300);

  const char* panels[] = {"Panel1", "Panel2", "Panel3"};
  const char* charts[] = {"ImgHistoH", "ImgHistoS", "ImgHistoL"};
  const char* letters[] = {"H", "S", "L"};
  HistogramImage* images[3];
  for (int i = 0; i < 3; ++i) {
    // Three strips of 100 pixels fill the window's fixed height of 300.
    QFrame* strip = MakePanel(this, panels[i], QRect(0, 100 * i, 772, 100), {}, Bevel::Lowered);
    strip->setLineWidth(2);
    images[i] = new HistogramImage(strip, charts[i]);
    // Made after the chart so that it stacks above it. It ends 8 pixels short of the strip's right
    // edge.
    QLabel* letter = MakeLabel(strip, QString::fromLatin1(letters[i]), QRect(772 - 8 - 12, 8, 12, 16), 10,
                               true, Qt::AlignRight | Qt::AlignTop);
    letter->setObjectName(QStringLiteral("La") + QString::fromLatin1(letters[i]));
    // The letter lies over the chart: the pointer still inspects the chart.
    letter->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  ImgHistoH = images[0];
  ImgHistoS = images[1];
  ImgHistoL = images[2];
  // Only the hue chart reports moves with no button held; without tracking, Qt sends the other two
  // charts moves only during a drag.
  ImgHistoH->setMouseTracking(true);
}

// The array sizes match ChartBins, 361 for hue and 101 for the others, which is how far DrawChart
// reads through the bare pointers.
void TWdHisto::DrawHistograms(const std::array<uint32_t, 361>& hue, const std::array<uint32_t, 101>& sat,
                              const std::array<uint32_t, 101>& light) {
  const struct {
    HistogramChart chart;
    const uint32_t* counts;
    HistogramImage* image;
  } charts[] = {{HistogramChart::Hue, hue.data(), ImgHistoH},
                {HistogramChart::Saturation, sat.data(), ImgHistoS},
                {HistogramChart::Lightness, light.data(), ImgHistoL}};
  for (const auto& c : charts) {
    // A fresh surface for each chart: the one on show is never drawn into, and it stays whole
    // until SetPicture replaces it.
    QImage surface = MakeSurface(HistogramWidth, HistogramHeight);
    // If the surface could not be made, this chart keeps its last drawing and the others are still
    // drawn.
    if (surface.isNull()) continue;
    DrawChart(c.chart, c.counts, SurfaceRow(surface, 0), SurfaceStride(surface), HistogramWidth, HistogramHeight);
    c.image->SetPicture(surface);
  }
}

void TWdHisto::PlaceHistogramWindow() {
  const QRect m = main_->geometry();
  const int width = 772, height = 300;
  resize(width, height);
  // With the main window at y = 50 and 800 high inside its frame, y is 50 + 800 - 300 = 550.
  // Across, 772 / 6 = 128 pixels stick out on the right.
  move(main_->x() + m.width() - width + width / 6, main_->y() + m.height() - height);
  // Comes last, once the size and the wanted place are set.
  KeepOnAvailableScreen(this);
}

void TWdHisto::Toggle() {
  if (isVisible()) {
    hide();
  } else {
    show();
    // show alone may leave the window beneath its siblings, so it is also brought to the front.
    raise();
  }
}
