// The four cases of the fit, each with its own order of operations: a large
// picture is divided by its reduction ratio, a small one multiplied by its
// enlargement ratio, and a small upright one is fitted to the frame's 654
// rather than the area's 650, without adding the border back.
#include "image/picture_fit.h"

#include "colour/round.h"

FrameSize FitPictureArea(int32_t w, int32_t h) {
  FrameSize frame;
  if (w <= 0 || h <= 0) return frame;
  const double dw = w, dh = h;
  if (w > 654 || h > 654) {
    if (w >= h)
      frame.height = Round(dh / (dw / 650)) + 4;
    else
      frame.width = Round(dw / (dh / 650)) + 4;
  } else {
    if (w >= h)
      frame.height = Round(dh * (650 / dw)) + 4;
    else
      frame.width = Round(654 * (dw / dh));
  }
  return frame;
}
