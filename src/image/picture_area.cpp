// Rendering of the loaded picture into the W x H shown image.
#include "image/picture_area.h"

#include <QPainter>

#include "ui/surface.h"

PictureArea::PictureArea(QFrame* frame) : QWidget(frame), frame_(frame) {
  setObjectName(QStringLiteral("Img1"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetFrameSize(frame->width(), frame->height());
}

void PictureArea::SetFrameSize(int frameWidth, int frameHeight) {
  frame_->resize(frameWidth, frameHeight);
  // The frame keeps two pixels on each side: 104 x 54 leaves 100 x 50, and a side under 4 gives 0,
  // not a negative size. The geometry is set before RenderLoaded, which reads width() and
  // height().
  const int w = qMax(0, frameWidth - 4), h = qMax(0, frameHeight - 4);
  setGeometry(2, 2, w, h);
  RenderLoaded();
}

void PictureArea::SetLoadedPicture(const QImage& picture) {
  loaded_ = picture;
  RenderLoaded();
}

void PictureArea::SetStretch(bool on) {
  stretch_ = on;
  RenderLoaded();
}

void PictureArea::RenderLoaded() {
  const int w = width(), h = height();
  QImage shown = MakeSurface(w, h);
  if (w > 0 && h > 0) {
    // The grey stays visible around an unstretched picture smaller than the area, or everywhere
    // when none is loaded.
    shown.fill(PanelGrey);
    if (!loaded_.isNull()) {
      QPainter painter(&shown);
      if (stretch_) {
        if (loaded_.width() == w && loaded_.height() == h)
          painter.drawImage(0, 0, loaded_);
        else
          painter.drawImage(0, 0, loaded_.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      } else {
        painter.drawImage(0, 0, loaded_);
      }
    }
  }
  shown_ = shown;
  update();
}

void PictureArea::ShowSurface(const QImage& surface) {
  // Only the overlap from the top-left corner is copied; the rest of shown_ stays as it was, and
  // the next RenderLoaded replaces it all.
  const int w = qMin(surface.width(), shown_.width());
  const int h = qMin(surface.height(), shown_.height());
  for (int y = 0; y < h; ++y)
    std::copy_n(SurfaceRow(surface, y), w, SurfaceRow(shown_, y));
  update();
}

// With WA_OpaquePaintEvent Qt clears nothing beforehand, so shown_ has to cover the whole widget.
void PictureArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, shown_);
}
