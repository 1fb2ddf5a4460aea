// The benchmarks' photograph-like picture, built once on first use.
#include "photo_like.h"

#include <cmath>

#include "image/event_pump.h"
#include "image/transfer.h"

namespace {

// Fills the picture from sine waves plus noise from a fixed seed, so every run gets the same
// words; the accessor builds it once into a static, and the loader passes that same buffer to
// CaptureImage.
std::vector<uint32_t> BuildPhotoLike() {
  std::vector<uint32_t> words(650 * 650);
  uint32_t seed = 12345;
  for (int y = 0; y < 650; ++y)
    for (int x = 0; x < 650; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The top four bits give 0 to 15, so noise runs from -8 to 7.
      const int noise = int(seed >> 28) - 8;
      auto clamp = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
      const uint32_t r = clamp(128 + 100 * std::sin(x * 0.013) + noise);
      const uint32_t g = clamp(128 + 90 * std::sin(y * 0.017 + 1.0) + noise);
      const uint32_t b = clamp(128 + 110 * std::sin((x + y) * 0.009 + 2.0) - noise);
      words[size_t(y) * 650 + x] = r | g << 8 | b << 16 | 0xFF000000u;
    }
  return words;
}

}  // namespace

const std::vector<uint32_t>& PhotoLikePicture() {
  static const std::vector<uint32_t> picture = BuildPhotoLike();
  return picture;
}

void LoadPhotoLike() {
  NullPump pump;
  CaptureImage(PhotoLikePicture().data(), 650, 650, 650, pump);
}
