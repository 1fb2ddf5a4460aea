// The histogram window's frame and placement.
#include "inspect/quorvel_Histo.h"
#include "ui/screen_fit.h"

// Qt::Window makes this a top-level window although it has a parent; the parent still owns and
// deletes it.
TWdHisto::TWdHisto(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::WindowStaysOnTopHint),
      main_(mainWindow) {
  setObjectName(QStringLiteral("WdHisto"));
  setWindowTitle(QStringLiteral(" Histogramme"));
  setFixedSize(772, 300);
}

void TWdHisto::DrawHistograms(const std::array<uint32_t, 361>&, const std::array<uint32_t, 101>&,
                              const std::array<uint32_t, 101>&) {}

void TWdHisto::PlaceHistogramWindow() {
  const QRect m = main_->geometry();
  const int width = 772, height = 300;
  // With the main window at x = 100 and 1000 wide, x is 100 + 1000 - 772 + 128 = 456, so the right
  // edge lies 128 pixels beyond the main window's.
  move(main_->x() + m.width() - width + width / 6, main_->y() + m.height() - height);
  KeepOnAvailableScreen(this);
}

void TWdHisto::Toggle() {
  if (isVisible()) {
    hide();
  } else {
    show();
    raise();
  }
}
