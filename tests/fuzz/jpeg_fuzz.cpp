// Opens, renders both ways and compares the result with what the header
// and the EXIF orientation say: the opened size is the upright one.
#include "jpeg_fuzz.h"

#include <algorithm>
#include <string>
#include <vector>

#include "image/exif_orientation.h"
#include "image/picture_load.h"
#include "image/pixel.h"

namespace {

bool Opaque(const DecodedImage& image) {
  // The length is compared first because all_of is true for an empty range, so an image with sizes
  // but no pixels would otherwise pass.
  return image.pixels.size() == size_t(image.width) * size_t(image.height) &&
         std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
}

}  // namespace

bool FuzzOneJpeg(const uint8_t* data, size_t size, const JpegLimits& limits) {
  OpenedPicture picture;
  std::string error;
  if (!OpenJpegPicture(data, size, picture, error, limits)) return !error.empty();
  int32_t storedW = 0, storedH = 0;
  // The same bytes were just opened under the same limits, so a size that cannot be read here
  // contradicts the open and counts as a failure, message or not.
  if (!ReadJpegSize(data, size, storedW, storedH, error, limits)) return false;
  const bool swap = SwapsSides(FindExifOrientation(data, size));
  // A stored 640 x 480 whose orientation swaps the sides must have opened as 480 x 640.
  const int32_t w = swap ? storedH : storedW, h = swap ? storedW : storedH;
  if (w != picture.width || h != picture.height) return false;
  const FrameSize frame = FitPictureArea(w, h);
  if (frame.width != picture.frame.width || frame.height != picture.frame.height) return false;
  const int32_t areaW = AreaSide(frame.width), areaH = AreaSide(frame.height);
  if (picture.whole.width != areaW || picture.whole.height != areaH || !Opaque(picture.whole)) return false;
  if (picture.topLeft.width != std::min(w, MaxSide) || picture.topLeft.height != std::min(h, MaxSide) ||
      !Opaque(picture.topLeft))
    return false;
  std::vector<uint32_t> shown(size_t(MaxSide) * MaxSide);
  // What is drawn into shown is compared with nothing: the two calls only run the renderer over
  // this picture, once for each value of stretch.
  for (bool stretch : {true, false})
    RenderPicture(View(picture.whole), View(picture.topLeft), stretch, shown.data(), MaxSide, areaW, areaH);
  return true;
}
