// The picture area Img1 in its frame PaImg1: the loaded picture, the stretch
// setting, and the W x H image it shows. Capture, save and the inspector read
// the shown image, never a screen grab, so display scaling changes no value.
// The loaded picture is kept as two images: the whole picture for the
// stretched display, and its top-left corner at its own size for the
// unstretched one (an opened file keeps no full-size copy).
#pragma once

#include <functional>

#include <QFrame>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include "ui/palette.h"

class PictureArea : public QWidget {
  Q_OBJECT

 public:
  // Blank (the panel grey) until a picture is set.
  explicit PictureArea(QFrame* frame);

  // The frame panel's size; the picture area is 4 pixels narrower and lower.
  void SetFrameSize(int frameWidth, int frameHeight);
  // W x H; one of them is 0 for a picture as wide as 2000 x 1, which shows nothing.
  int ImageWidth() const { return width(); }
  int ImageHeight() const { return height(); }

  void SetLoadedPicture(const QImage& picture) { SetLoadedPicture(picture, picture); }
  void SetLoadedPicture(const QImage& whole, const QImage& topLeft);
  // The picture with its view already rendered at this area's size with
  // stretch on (the start picture, rendered off the window thread), and
  // that view in the screen's word order if it was made too (null if not);
  // a view of another size, or with stretch off, is rendered here as above.
  void SetRenderedPicture(const QImage& picture, const QImage& rendered, const QImage& screen = {});
  // Makes the view of a picture that an open left out (true: the whole
  // picture for the stretched display), or a null image when it cannot.
  using ViewDecoder = std::function<QImage(bool stretch)>;
  // A new frame size and loaded picture at once, drawn once. The view for
  // the stretch setting other than the present one, when null, is made by
  // decodeView the first time it is shown.
  void LoadPicture(int frameWidth, int frameHeight, const QImage& whole, const QImage& topLeft,
                   ViewDecoder decodeView = {});
  // Shows the loaded picture again by the stretch rule, over whatever was
  // painted since it was loaded.
  void ShowLoadedPicture() { RenderLoaded(); }
  bool Stretch() const { return stretch_; }

  // The loaded picture as it stands, views still to be decoded included,
  // and the frame size it was fitted to: what an undo across a paste puts
  // back. Images are shared, not copied.
  struct LoadedPicture {
    QImage whole, topLeft;
    ViewDecoder decodeView;
    bool pendingView = false;
    bool pendingStretch = false;
    int frameWidth = 0, frameHeight = 0;
  };
  LoadedPicture Loaded() const;
  // Puts one back without rendering it: the shown image becomes a blank
  // surface of its size, for the caller to fill.
  void RestoreLoaded(const LoadedPicture& loaded);
  void SetStretch(bool on);

  // What is shown over W x H; writes go through ShowSurface.
  const QImage& Shown() const { return shown_; }
  // Copies a surface over the shown image from the top-left corner.
  void ShowSurface(const QImage& surface);
  // Row y of the shown image, to be written in place, and its width; null
  // past the last row. A command run from the event pump between two rows
  // may replace the shown image, so a writer asks again for every row.
  uint32_t* ShownRowForWriting(int y, int& width);
  // Takes `image`, of the shown image's size and kind, as the shown image,
  // and gives back the one it replaces; false (nothing changed) otherwise.
  bool SwapShown(QImage& image);
  // Puts the top-left w x h of the shown image on screen now, rather than
  // at the next event pump.
  void RepaintShown(int w, int h);

  static constexpr QRgb PanelGrey = palette::PictureGreyRgb;

 signals:
  // The pointer's place over the area in logical pixels, for the inspector.
  void MouseMoved(QPointF position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Resize(int frameWidth, int frameHeight);
  void RenderLoaded();  // the loaded picture into W x H by the stretch rule

  QFrame* frame_;
  QImage whole_;
  QImage topLeft_;
  ViewDecoder decodeView_;  // dropped once it has been asked
  bool pendingView_ = false;   // the view of !pendingStretch_ is still to be made
  bool pendingStretch_ = false;
  bool stretch_ = true;
  QImage shown_;
  QImage screen_;  // what paintEvent hands the painter: shown_ in the screen's word order
  // screen_ holds all of shown_ as it stands, so a paint need not convert.
  bool screenCurrent_ = false;
};
