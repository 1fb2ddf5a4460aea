// The EXIF block is read from the raw bytes with every offset checked
// against the block's own length: it comes from the file, and a file may
// say anything.
#include "image/exif_orientation.h"

#include <algorithm>
#include <cstring>


namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

// A TIFF structure: big- or little-endian reads inside [data, data + size).
struct Tiff {
  const uint8_t* data;
  size_t size;
  bool bigEndian;

  bool Read16(size_t at, uint16_t& v) const {
    if (at > size || size - at < 2) return false;
    v = bigEndian ? uint16_t(data[at] << 8 | data[at + 1]) : uint16_t(data[at + 1] << 8 | data[at]);
    return true;
  }
  bool Read32(size_t at, uint32_t& v) const {
    uint16_t a, b;
    if (!Read16(at, a) || !Read16(at + 2, b)) return false;
    v = bigEndian ? uint32_t(a) << 16 | b : uint32_t(b) << 16 | a;
    return true;
  }
};

int32_t OrientationInExif(const uint8_t* block, size_t size) {
  // "Exif\0\0", then the TIFF header: byte order, 42, offset of IFD0.
  if (size < 6 + 8 || std::memcmp(block, "Exif\0\0", 6) != 0) return 1;
  Tiff tiff{block + 6, size - 6, false};
  if (tiff.data[0] == 'M' && tiff.data[1] == 'M')
    tiff.bigEndian = true;
  else if (tiff.data[0] != 'I' || tiff.data[1] != 'I')
    return 1;
  uint16_t magic, entries;
  uint32_t ifd;
  if (!tiff.Read16(2, magic) || magic != 42 || !tiff.Read32(4, ifd) || !tiff.Read16(ifd, entries)) return 1;
  // An IFD that says it holds more entries than the block has room for is not trusted at all.
  if (uint64_t(ifd) + 2 + uint64_t(entries) * 12 > tiff.size) return 1;
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
    uint16_t tag, type, value;
    uint32_t count;
    if (!tiff.Read16(entry, tag) || !tiff.Read16(entry + 2, type) || !tiff.Read32(entry + 4, count) ||
        !tiff.Read16(entry + 8, value))
      return 1;
    if (tag != kOrientationTag) continue;
    return type == kShortType && count == 1 && value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

}  // namespace

int32_t FindExifOrientation(const uint8_t* data, size_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return 1;  // not a marker: the structure is lost
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // scan data or end: no EXIF before it
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || length > size - at - 2) return 1;
    if (marker == 0xE1 && length - 2 >= 6 && std::memcmp(data + at + 4, "Exif\0\0", 6) == 0)
      return OrientationInExif(data + at + 4, length - 2);
    at += 2 + length;
  }
  return 1;
}

void StoredPixelOf(int32_t orientation, int32_t w, int32_t h, int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
  switch (orientation) {
    case 2: sx = w - 1 - x; sy = y; break;          // mirrored left to right
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;  // turned half round
    case 4: sx = x; sy = h - 1 - y; break;          // mirrored top to bottom
    case 5: sx = y; sy = x; break;                  // mirrored along the main diagonal
    case 6: sx = y; sy = h - 1 - x; break;          // to be turned a quarter clockwise
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;  // mirrored along the other diagonal
    case 8: sx = w - 1 - y; sy = x; break;          // to be turned a quarter anticlockwise
    default: sx = x; sy = y; break;
  }
}

StoredRegion StoredRegionOf(int32_t orientation, int32_t storedW, int32_t storedH, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return {};
  int32_t ax, ay, bx, by;
  StoredPixelOf(orientation, storedW, storedH, 0, 0, ax, ay);
  StoredPixelOf(orientation, storedW, storedH, w - 1, h - 1, bx, by);
  StoredRegion r;
  r.x = std::min(ax, bx);
  r.y = std::min(ay, by);
  r.w = std::max(ax, bx) - r.x + 1;
  r.h = std::max(ay, by) - r.y + 1;
  return r;
}

DecodedImage UprightRegion(const DecodedImage& region, const StoredRegion& at, int32_t storedW, int32_t storedH,
                           int32_t orientation, int32_t w, int32_t h) {
  DecodedImage out;
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * size_t(h));
  // Row by row of the output, the stored pixels are walked along a row or a
  // column of the region: one step each, worked out once per row.
  for (int32_t y = 0; y < h; ++y) {
    int32_t sx0, sy0, sx1, sy1;
    StoredPixelOf(orientation, storedW, storedH, 0, y, sx0, sy0);
    StoredPixelOf(orientation, storedW, storedH, w > 1 ? 1 : 0, y, sx1, sy1);
    const ptrdiff_t step = w > 1 ? ptrdiff_t(sy1 - sy0) * region.width + (sx1 - sx0) : 0;
    const uint32_t* src = region.pixels.data();
    ptrdiff_t at0 = ptrdiff_t(sy0 - at.y) * region.width + (sx0 - at.x);
    uint32_t* dst = out.pixels.data() + size_t(y) * w;
    for (int32_t x = 0; x < w; ++x, at0 += step) dst[x] = src[at0];
  }
  return out;
}

DecodedImage Upright(const DecodedImage& stored, int32_t orientation) {
  const bool swap = SwapsSides(orientation);
  const int32_t w = swap ? stored.height : stored.width, h = swap ? stored.width : stored.height;
  return UprightRegion(stored, StoredRegion{0, 0, stored.width, stored.height}, stored.width, stored.height,
                       orientation, w, h);
}
