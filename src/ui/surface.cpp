// Surfaces in one pass between colour words and QImage.
#include "ui/surface.h"

// Makes 32-bit images from colour words, by copying them or by taking over their buffer, and turns
// surfaces into the screen's word order. The copying paths go row by row through SurfaceRow,
// because an image's rows are addressed by its own stride. The taking paths share one helper that
// ties the buffer's life to the image's.
QImage MakeSurface(int width, int height) {
  QImage image(width, height, QImage::Format_RGBX8888);
  return image;
}

QImage SurfaceFromWords(const uint32_t* words, int width, int height) {
  QImage image = MakeSurface(width, height);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = SurfaceRow(image, y);
    const uint32_t* from = words + static_cast<ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) row[x] = from[x] | 0xFF000000u;
  }
  return image;
}

void SurfaceToScreen(const QImage& surface, const QRect& area, QImage& screen) {
  // A newly made screen image is undefined outside the area, since only the area is written below.
  if (screen.size() != surface.size() || screen.format() != QImage::Format_RGB32)
    screen = QImage(surface.size(), QImage::Format_RGB32);
  // An area wholly off the surface leaves an empty rectangle, whose bottom is above its top, so no
  // row is touched.
  const QRect r = area & surface.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const uint32_t* from = SurfaceRow(surface, y) + r.left();
    uint32_t* to = reinterpret_cast<uint32_t*>(screen.scanLine(y)) + r.left();
    for (int x = 0; x < r.width(); ++x) {
      const uint32_t c = from[x];
      // Red and blue change places and green stays: 0xFF332211 becomes 0xFF112233.
      to[x] = 0xFF000000u | (c & 0xFF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
    }
  }
}

namespace {

QImage TakingWords(std::vector<uint32_t>&& words, int width, int height, QImage::Format format) {
  // Too few words give a null image, and the caller's vector is left as it was.
  if (width <= 0 || height <= 0 || words.size() < size_t(width) * size_t(height)) return {};
  // Moving keeps the same buffer; the vector lives on the heap until the last image sharing these
  // pixels runs the cleanup function.
  auto* owner = new std::vector<uint32_t>(std::move(words));
  return QImage(reinterpret_cast<uchar*>(owner->data()), width, height, qsizetype(width) * 4, format,
                [](void* p) { delete static_cast<std::vector<uint32_t>*>(p); }, owner);
}

}  // namespace

QImage SurfaceTakingWords(std::vector<uint32_t>&& words, int width, int height) {
  return TakingWords(std::move(words), width, height, QImage::Format_RGBX8888);
}

QImage ScreenTakingWords(std::vector<uint32_t>&& words, int width, int height) {
  return TakingWords(std::move(words), width, height, QImage::Format_RGB32);
}
