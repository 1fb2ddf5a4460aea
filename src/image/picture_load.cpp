// libjpeg's DCT scaling does most of the reduction while decoding, at the
// smallest scale that still leaves at least W x H pixels; the last step to
// W x H is an area average. The unstretched corner needs the file's own
// pixels: for a large file that is a decode of its own, only of the stored
// rows and columns that become the upright top-left, made only when that
// view is shown. A turn works on decoded pixels, never by a second decode.
#include "image/picture_load.h"

#include <algorithm>
#include <cstring>

#include "image/exif_orientation.h"
#include "image/pixel.h"

namespace {

int32_t ScaleEighths(int32_t w, int32_t h, int32_t areaW, int32_t areaH) {
  // DCT scaling turns the last, partly filled block of a side into a whole
  // pixel: on a side of a few pixels that pixel is a large part of the
  // picture, and its colour mostly the edge's. Such a picture (at most a
  // few megapixels) is decoded at its own size.
  if (std::min(w, h) < 64) return 8;
  for (int32_t n = 1; n < 8; ++n) {
    const int64_t sw = (int64_t(w) * n + 7) / 8, sh = (int64_t(h) * n + 7) / 8;
    if (sw >= areaW && sh >= areaH) return n;
  }
  return 8;
}

DecodedImage Crop(const DecodedImage& from, int32_t w, int32_t h) {
  DecodedImage out;
  out.width = std::min(from.width, w);
  out.height = std::min(from.height, h);
  out.pixels.resize(size_t(out.width) * out.height);
  for (int32_t y = 0; y < out.height; ++y)
    std::memcpy(out.pixels.data() + size_t(y) * out.width, from.pixels.data() + size_t(y) * from.width,
                size_t(out.width) * 4);
  return out;
}

DecodedImage Resized(const DecodedImage& from, int32_t w, int32_t h) {
  DecodedImage out;
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * h);
  ResizeWords(View(from), out.pixels.data(), w, w, h);
  return out;
}

}  // namespace

bool DecodePictureView(const uint8_t* data, size_t size, const OpenedPicture& opened, bool stretch,
                       DecodedImage& out, std::string& error, const JpegLimits& limits) {
  const int32_t o = opened.orientation;
  const bool swap = SwapsSides(o);
  const int32_t storedW = swap ? opened.height : opened.width, storedH = swap ? opened.width : opened.height;
  const int32_t areaW = AreaSide(opened.frame.width), areaH = AreaSide(opened.frame.height);
  JpegRequest request;
  if (stretch) {
    // Scaled so that the stored picture still covers the area turned back.
    request.scaleEighths = ScaleEighths(storedW, storedH, swap ? areaH : areaW, swap ? areaW : areaH);
    DecodedImage scaled;
    if (!DecodeJpeg(data, size, request, scaled, error, limits)) return false;
    if (o != 1) scaled = Upright(scaled, o);
    out = Resized(scaled, areaW, areaH);
    return true;
  }
  const int32_t cw = std::min(opened.width, MaxSide), ch = std::min(opened.height, MaxSide);
  const StoredRegion region = StoredRegionOf(o, storedW, storedH, cw, ch);
  request.firstColumn = region.x;
  request.firstRow = region.y;
  request.maxColumns = region.w;
  request.maxRows = region.h;
  DecodedImage stored;
  if (!DecodeJpeg(data, size, request, stored, error, limits)) return false;
  if (o == 1) {
    out = std::move(stored);
    return true;
  }
  if (stored.width != region.w || stored.height != region.h) {
    error = "Données JPEG corrompues : l'image est plus petite que son en-tête ne l'annonce";
    return false;
  }
  out = UprightRegion(stored, region, storedW, storedH, o, cw, ch);
  return true;
}

bool OpenJpegPicture(const uint8_t* data, size_t size, OpenedPicture& out, std::string& error,
                     const JpegLimits& limits, PictureViews views) {
  OpenedPicture picture;
  int32_t storedW = 0, storedH = 0;
  if (!ReadJpegSize(data, size, storedW, storedH, error, limits)) return false;
  // The fit is made for the upright picture: a stored 2 x 300 turned a
  // quarter is fitted as 300 x 2, not as the empty area of its stored shape.
  picture.orientation = FindExifOrientation(data, size);
  const bool swap = SwapsSides(picture.orientation);
  picture.width = swap ? storedH : storedW;
  picture.height = swap ? storedW : storedH;
  picture.frame = FitPictureArea(picture.width, picture.height);
  const int32_t areaW = AreaSide(picture.frame.width), areaH = AreaSide(picture.frame.height);
  if (ScaleEighths(picture.width, picture.height, areaW, areaH) == 8) {
    // Decoded at its own size the picture is at most a little larger than
    // the area: both views come from one decode.
    DecodedImage full;
    if (!DecodeJpeg(data, size, JpegRequest{}, full, error, limits)) return false;
    if (picture.orientation != 1) full = Upright(full, picture.orientation);
    picture.topLeft = Crop(full, MaxSide, MaxSide);
    picture.whole = Resized(full, areaW, areaH);
  } else {
    if (views != PictureViews::Unstretched &&
        !DecodePictureView(data, size, picture, true, picture.whole, error, limits))
      return false;
    if (views != PictureViews::Stretched &&
        !DecodePictureView(data, size, picture, false, picture.topLeft, error, limits))
      return false;
  }
  out = std::move(picture);
  return true;
}

void RenderPicture(const WordsView& whole, const WordsView& topLeft, bool stretch, uint32_t* out,
                   int32_t stride, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  if (stretch && whole.width > 0 && whole.height > 0) {
    ResizeWords(whole, out, stride, w, h);
    return;
  }
  for (int32_t y = 0; y < h; ++y) std::fill_n(out + ptrdiff_t(y) * stride, w, PanelGreyWord);
  if (stretch) return;
  const int32_t cw = std::min(topLeft.width, w), ch = std::min(topLeft.height, h);
  for (int32_t y = 0; y < ch; ++y) {
    const uint32_t* src = topLeft.words + ptrdiff_t(y) * topLeft.stride;
    uint32_t* dst = out + ptrdiff_t(y) * stride;
    for (int32_t x = 0; x < cw; ++x) dst[x] = src[x] | 0xFF000000u;
  }
}
