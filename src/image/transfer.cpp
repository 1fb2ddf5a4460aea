// Capture, paint, recall and memorise copies between the buffers and the
// picture area's pixels.
#include "image/transfer.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Copies rows 0 .. h - 1 of columns 0 .. w - 1 from one buffer to another:
// each column's records lie together, so this is one block copy per column.
void CopyColumns(ImageBuffer& to, const ImageBuffer& from, int32_t w, int32_t h) {
  if (h <= 0) return;
  for (int32_t x = 0; x < w; ++x)
    std::memcpy(&At(to, x, 0), &At(from, x, 0), sizeof(PixelRec) * static_cast<size_t>(h));
}

}  // namespace

void CaptureImage(const uint32_t* shown, int32_t stride, int32_t w, int32_t h, EventPump& pump) {
  // Row by row into OrigImage, then one copy into MemImage and WorkImage:
  // writing a row into three column-major buffers at once touches about two
  // thousand pages per row and costs four times as much.
  int32_t rows = 0;
  while (rows < h) {
    const uint32_t* row = shown + static_cast<ptrdiff_t>(rows) * stride;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = row[x] & 0x00FFFFFFu;
      SetPixel(At(OrigImage, x, rows), uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
    }
    ++rows;
    if (!pump.ProcessEvents()) break;
  }
  CopyColumns(MemImage, OrigImage, w, rows);
  CopyColumns(WorkImage, OrigImage, w, rows);
}

void PaintBuffer(uint32_t* surface, int32_t stride, int32_t w, int32_t h, EventPump& pump) {
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = surface + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < w; ++x) row[x] = At(WorkImage, x, y).colour | kOpaque;
    if (!pump.ProcessEvents()) return;
  }
}

void RecallOriginal(uint32_t* surface, int32_t stride, int32_t w, int32_t h) {
  CopyColumns(MemImage, OrigImage, w, h);
  CopyColumns(WorkImage, OrigImage, w, h);
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = surface + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < w; ++x) row[x] = At(OrigImage, x, y).colour | kOpaque;
  }
}

void CopyWorkToMem() {
  // The spare byte is 0 in every buffer, so one block copy is the seven-field copy.
  std::memcpy(MemImage, WorkImage, sizeof(ImageBuffer));
}
