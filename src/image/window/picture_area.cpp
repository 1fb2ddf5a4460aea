// Rendering of the loaded picture into the W x H shown image, by the rule
// the core states for both stretch settings.
#include "image/window/picture_area.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "image/picture_load.h"
#include "ui/pointer.h"
#include "ui/surface.h"

// The core fills where the picture does not reach with the panel's own grey.
static_assert(PanelGreyWord == palette::PictureGreyRgb);

namespace {

// Brings a picture to the one word layout the rendering reads. A null image, or one already in
// that format, comes back as it is, sharing its pixels.
QImage AsSurface(const QImage& image) {
  if (image.isNull() || image.format() == QImage::Format_RGBX8888) return image;
  return image.convertToFormat(QImage::Format_RGBX8888);
}

// The view points into the surface's own rows, so the surface must outlive it. A null image gives
// an empty view.
WordsView Words(const QImage& surface) {
  if (surface.isNull()) return {};
  return {SurfaceRow(surface, 0), SurfaceStride(surface), surface.width(), surface.height()};
}

}  // namespace

PictureArea::PictureArea(QFrame* frame) : QWidget(frame), frame_(frame) {
  setObjectName(QStringLiteral("Img1"));
  setCursor(Qt::PointingHandCursor);
  // paintEvent covers the whole area it is asked for, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves would arrive only while a button is held, and MouseMoved would miss
  // the rest.
  setMouseTracking(true);
  // Nothing rendered yet: the window sets its start picture at once, and
  // a grey view made here would be thrown away unseen.
  Resize(frame->width(), frame->height());
}

void PictureArea::SetFrameSize(int frameWidth, int frameHeight) {
  Resize(frameWidth, frameHeight);
  RenderLoaded();
}

// Changes the widgets' sizes only. shown_ keeps its old size until the caller renders or sets a
// new image.
void PictureArea::Resize(int frameWidth, int frameHeight) {
  frame_->resize(frameWidth, frameHeight);
  setGeometry(2, 2, AreaSide(frameWidth), AreaSide(frameHeight));
}

void PictureArea::SetLoadedPicture(const QImage& whole, const QImage& topLeft) {
  // The old decoder goes before RenderLoaded runs, which could otherwise put a view of the
  // previous picture over the new one.
  decodeView_ = {};
  pendingView_ = false;
  whole_ = AsSurface(whole);
  topLeft_ = AsSurface(topLeft);
  RenderLoaded();
}

void PictureArea::SetRenderedPicture(const QImage& picture, const QImage& rendered, const QImage& screen) {
  if (!stretch_ || rendered.size() != size() || rendered.format() != QImage::Format_RGBX8888)
    return SetLoadedPicture(picture);
  decodeView_ = {};
  pendingView_ = false;
  whole_ = topLeft_ = AsSurface(picture);
  shown_ = rendered;
  // Without a matching screen image the flag stays false and paintEvent converts the words itself.
  screenCurrent_ = screen.size() == rendered.size() && screen.format() == QImage::Format_RGB32;
  if (screenCurrent_) screen_ = screen;
  update();
}

void PictureArea::LoadPicture(int frameWidth, int frameHeight, const QImage& whole, const QImage& topLeft,
                              ViewDecoder decodeView) {
  Resize(frameWidth, frameHeight);
  whole_ = AsSurface(whole);
  topLeft_ = AsSurface(topLeft);
  // With stretch on, the view that may wait is the unstretched one: if topLeft is null, decodeView
  // is kept until SetStretch(false) renders. A decoder whose view is already there is dropped.
  pendingStretch_ = !stretch_;
  pendingView_ = decodeView && (pendingStretch_ ? whole_ : topLeft_).isNull();
  decodeView_ = pendingView_ ? std::move(decodeView) : ViewDecoder{};
  RenderLoaded();
}

PictureArea::LoadedPicture PictureArea::Loaded() const {
  return {whole_, topLeft_, decodeView_, pendingView_, pendingStretch_, frame_->width(), frame_->height()};
}

void PictureArea::RestoreLoaded(const LoadedPicture& loaded) {
  Resize(loaded.frameWidth, loaded.frameHeight);
  whole_ = loaded.whole;
  topLeft_ = loaded.topLeft;
  decodeView_ = loaded.decodeView;
  pendingView_ = loaded.pendingView;
  pendingStretch_ = loaded.pendingStretch;
  // The pending view is not decoded here; that waits for the next RenderLoaded with the matching
  // stretch setting.
  shown_ = MakeSurface(width(), height());
  screenCurrent_ = false;
  update();
}

void PictureArea::SetStretch(bool on) {
  stretch_ = on;
  RenderLoaded();
}

void PictureArea::RenderLoaded() {
  if (pendingView_ && stretch_ == pendingStretch_) {
    // Asked for once: a view that cannot be decoded shows the panel grey.
    pendingView_ = false;
    (stretch_ ? whole_ : topLeft_) = AsSurface(decodeView_(stretch_));
    // Frees whatever the decoder holds; copies handed out by Loaded keep their own.
    decodeView_ = {};
  }
  const int w = width(), h = height();
  QImage shown = MakeSurface(w, h);
  if (!shown.isNull())
    RenderPicture(Words(whole_), Words(topLeft_), stretch_, SurfaceRow(shown, 0), SurfaceStride(shown), w, h);
  shown_ = shown;
  screenCurrent_ = false;
  update();
}

// Copies only the part both images have in common; shown words beyond the surface's width or
// height stay as they were.
void PictureArea::ShowSurface(const QImage& surface) {
  const int w = qMin(surface.width(), shown_.width());
  const int h = qMin(surface.height(), shown_.height());
  for (int y = 0; y < h; ++y)
    std::copy_n(SurfaceRow(surface, y), w, SurfaceRow(shown_, y));
  screenCurrent_ = false;
  update();
}

// Sets width only when it returns a row. The screen copy is marked stale here because the caller
// writes after the return, and no repaint is asked for.
uint32_t* PictureArea::ShownRowForWriting(int y, int& width) {
  if (y < 0 || y >= shown_.height()) return nullptr;
  width = shown_.width();
  screenCurrent_ = false;
  return SurfaceRow(shown_, y);
}

// Asks for no repaint, so the new image reaches the screen only when the caller has it painted, as
// with RepaintShown.
bool PictureArea::SwapShown(QImage& image) {
  if (image.size() != shown_.size() || image.format() != shown_.format()) return false;
  shown_.swap(image);
  screenCurrent_ = false;
  return true;
}

void PictureArea::RepaintShown(int w, int h) {
  const QRect area = QRect(0, 0, w, h) & rect();
  if (!area.isEmpty()) repaint(area);
}

void PictureArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  if (shown_.isNull()) {
    painter.fillRect(area, QColor::fromRgb(PanelGrey));
    return;
  }
  if (shown_.format() != QImage::Format_RGBX8888) {
    painter.drawImage(area.topLeft(), shown_, area);
    return;
  }
  // Converts just the area being painted, so screen_ as a whole may still be out of date and the
  // flag is not set here.
  if (!screenCurrent_) SurfaceToScreen(shown_, area, screen_);
  painter.drawImage(area.topLeft(), screen_, area);
}

void PictureArea::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMoved(PointerPosition(this, event));
  QWidget::mouseMoveEvent(event);
}
