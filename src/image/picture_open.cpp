// A PNG has no reduced decode like JPEG's DCT scaling: its rows come out at
// their own size, so the open decodes once and keeps only the two small
// views, as a JPEG open does.
#include "image/picture_open.h"

#include <algorithm>
#include <cstring>

#include "image/pixel.h"
#include "image/png_codec.h"

namespace {

bool OpenPngPicture(const uint8_t* data, size_t size, OpenedPicture& out, std::string& error) {
  DecodedImage full;
  if (!DecodePng(data, size, full, error)) return false;
  OpenedPicture picture;
  picture.width = full.width;
  picture.height = full.height;
  picture.frame = FitPictureArea(full.width, full.height);
  const int32_t areaW = AreaSide(picture.frame.width), areaH = AreaSide(picture.frame.height);
  picture.whole.width = areaW;
  picture.whole.height = areaH;
  picture.whole.pixels.resize(size_t(std::max(areaW, 0)) * std::max(areaH, 0));
  if (areaW > 0 && areaH > 0) ResizeWords(View(full), picture.whole.pixels.data(), areaW, areaW, areaH);
  DecodedImage& corner = picture.topLeft;
  corner.width = std::min(full.width, MaxSide);
  corner.height = std::min(full.height, MaxSide);
  corner.pixels.resize(size_t(corner.width) * corner.height);
  for (int32_t y = 0; y < corner.height; ++y)
    std::memcpy(corner.pixels.data() + size_t(y) * corner.width, full.pixels.data() + size_t(y) * full.width,
                size_t(corner.width) * 4);
  out = std::move(picture);
  return true;
}

}  // namespace

PictureKind KindOfFile(const uint8_t* start, size_t have) {
  return IsPngStart(start, have) ? PictureKind::Png : PictureKind::Jpeg;
}

bool CheckPictureStart(const uint8_t* start, size_t have, uint64_t fileSize, std::string& error) {
  if (KindOfFile(start, have) == PictureKind::Png) return CheckPngStart(start, have, fileSize, error);
  return CheckJpegStart(start, have, fileSize, error);
}

bool OpenPicture(const uint8_t* data, size_t size, OpenedPicture& out, std::string& error, PictureViews views) {
  if (KindOfFile(data, size) == PictureKind::Png) return OpenPngPicture(data, size, out, error);
  return OpenJpegPicture(data, size, out, error, {}, views);
}

bool DecodeView(const uint8_t* data, size_t size, const OpenedPicture& opened, bool stretch, DecodedImage& out,
                std::string& error) {
  if (KindOfFile(data, size) == PictureKind::Png) {
    OpenedPicture again;
    if (!OpenPngPicture(data, size, again, error)) return false;
    out = std::move(stretch ? again.whole : again.topLeft);
    return true;
  }
  return DecodePictureView(data, size, opened, stretch, out, error);
}
