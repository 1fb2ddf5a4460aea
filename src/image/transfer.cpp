// Capture, paint, recall and memorise copies between the buffers and the
// picture area's pixels.
#include "image/transfer.h"

#include <cstddef>
#include <cstring>

#include "image/record_rows.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Copies rows 0 .. h - 1 of columns 0 .. w - 1 of OrigImage into MemImage and
// WorkImage: each column's records lie together, so this is two block copies
// per column, the second from a column still in the cache.
void CopyOrigColumns(int32_t w, int32_t h) {
  if (h <= 0) return;
  const size_t bytes = sizeof(PixelRec) * static_cast<size_t>(h);
  for (int32_t x = 0; x < w; ++x) {
    std::memcpy(&At(MemImage, x, 0), &At(OrigImage, x, 0), bytes);
    std::memcpy(&At(WorkImage, x, 0), &At(OrigImage, x, 0), bytes);
  }
}

}  // namespace

void CaptureImage(const uint32_t* shown, int32_t stride, int32_t w, int32_t h, EventPump& pump) {
  // Row by row into OrigImage, then one copy into MemImage and WorkImage:
  // writing a row into three column-major buffers at once touches about two
  // thousand pages per row and costs four times as much. A shown row is
  // contiguous, so its H, S, L are computed for the whole row at once.
  // Never past the buffers, whatever extent a caller passes.
  if (w > MaxSide) w = MaxSide;
  if (h > MaxSide) h = MaxSide;
  int32_t rows = 0;
  int32_t hue[MaxSide], sat[MaxSide], lum[MaxSide];
  while (rows < h) {
    const uint32_t* row = shown + static_cast<ptrdiff_t>(rows) * stride;
    RgbToHslRow(row, w, hue, sat, lum);
    StoreColourRecords(&At(OrigImage, 0, rows), row, hue, sat, lum, w);
    ++rows;
    if (!pump.ProcessEvents()) break;
  }
  CopyOrigColumns(w, rows);
}

void PaintBufferRow(uint32_t* row, int32_t y, int32_t w) {
  const PixelRec* in = &At(WorkImage, 0, y);
  for (int32_t x = 0; x < w; ++x) row[x] = in[x * MaxSide].colour | kOpaque;
}

void PaintBuffer(uint32_t* surface, int32_t stride, int32_t w, int32_t h, EventPump& pump) {
  for (int32_t y = 0; y < h; ++y) {
    PaintBufferRow(surface + static_cast<ptrdiff_t>(y) * stride, y, w);
    if (!pump.ProcessEvents()) return;
  }
}

void RecallOriginalBuffers(int32_t w, int32_t h) { CopyOrigColumns(w, h); }

void PaintOriginalRow(uint32_t* row, int32_t y, int32_t w) {
  const PixelRec* in = &At(OrigImage, 0, y);
  for (int32_t x = 0; x < w; ++x) row[x] = in[x * MaxSide].colour | kOpaque;
}

void RecallOriginal(uint32_t* surface, int32_t stride, int32_t w, int32_t h) {
  CopyOrigColumns(w, h);
  for (int32_t y = 0; y < h; ++y) PaintOriginalRow(surface + static_cast<ptrdiff_t>(y) * stride, y, w);
}

void CopyWorkToMem() {
  // The spare byte is 0 in every buffer, so one block copy is the seven-field copy.
  std::memcpy(MemImage, WorkImage, sizeof(ImageBuffer));
}
