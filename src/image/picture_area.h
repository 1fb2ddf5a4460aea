// The picture area Img1 in its frame PaImg1: the loaded picture, the stretch
// setting, and the W x H image it shows. Capture, save and the inspector read
// the shown image, never a screen grab, so display scaling changes no value.
#pragma once

#include <QFrame>
#include <QImage>
#include <QWidget>

class PictureArea : public QWidget {
  Q_OBJECT

 public:
  explicit PictureArea(QFrame* frame);

  // The frame panel's size; the picture area is 4 pixels narrower and lower.
  void SetFrameSize(int frameWidth, int frameHeight);
  int ImageWidth() const { return shown_.width(); }
  int ImageHeight() const { return shown_.height(); }

  void SetLoadedPicture(const QImage& picture);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool on);

  // What is shown over W x H; writes go through ShowSurface.
  const QImage& Shown() const { return shown_; }
  // Copies a surface over the shown image from the top-left corner.
  void ShowSurface(const QImage& surface);

  static constexpr QRgb PanelGrey = 0xFFD2D2D2;  // R = G = B = 210

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void RenderLoaded();  // the loaded picture into W x H by the stretch rule

  QFrame* frame_;
  QImage loaded_;
  bool stretch_ = true;
  QImage shown_;
};
