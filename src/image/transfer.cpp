// Capture, paint, recall and memorise copies between the buffers and the
// picture area's pixels.
#include "image/transfer.h"

#include <cstddef>
#include <cstring>

namespace {
constexpr uint32_t kOpaque = 0xFF000000u;
}

void CaptureImage(const uint32_t* shown, int32_t stride, int32_t w, int32_t h, EventPump& pump) {
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* row = shown + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = row[x] & 0x00FFFFFFu;
      PixelRec& o = At(OrigImage, x, y);
      SetPixel(o, uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
      CopyPixel(At(MemImage, x, y), o);
      CopyPixel(At(WorkImage, x, y), o);
    }
    if (!pump.ProcessEvents()) return;
  }
}

void PaintBuffer(uint32_t* surface, int32_t stride, int32_t w, int32_t h, EventPump& pump) {
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = surface + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < w; ++x) row[x] = At(WorkImage, x, y).colour | kOpaque;
    if (!pump.ProcessEvents()) return;
  }
}

void RecallOriginal(uint32_t* surface, int32_t stride, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = surface + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec& o = At(OrigImage, x, y);
      CopyPixel(At(MemImage, x, y), o);
      CopyPixel(At(WorkImage, x, y), o);
      row[x] = o.colour | kOpaque;
    }
  }
}

void CopyWorkToMem() {
  // The spare byte is 0 in every buffer, so one block copy is the seven-field copy.
  std::memcpy(MemImage, WorkImage, sizeof(ImageBuffer));
}
