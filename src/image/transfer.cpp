// Capture, paint, recall and memorise copies between the buffers and the
// picture area's pixels.
#include "image/transfer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "image/frame.h"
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

// Row by row into OrigImage, then one copy into MemImage and WorkImage:
// writing a row into three column-major buffers at once touches about two
// thousand pages per row and costs four times as much. A shown row is
// contiguous, so its H, S, L are computed for the whole row at once.
class CaptureJob final : public FrameJob {
 public:
  CaptureJob(const uint32_t* shown, int32_t stride) : shown_(shown), stride_(stride) {}

  JobExtent Begin(int32_t w, int32_t h) override {
    // Never past the buffers, whatever extent a caller passes.
    w_ = std::min(w, MaxSide);
    return {w_, std::min(h, MaxSide)};
  }
  void Row(int32_t y) override {
    const uint32_t* row = shown_ + static_cast<ptrdiff_t>(y) * stride_;
    RgbToHslRow(row, w_, hue_, sat_, lum_);
    StoreColourRecords(&At(OrigImage, 0, y), row, hue_, sat_, lum_, w_);
  }
  void End(int32_t rowsRun) override { CopyOrigColumns(w_, rowsRun); }

 private:
  const uint32_t* shown_;
  int32_t stride_, w_ = 0;
  int32_t hue_[MaxSide], sat_[MaxSide], lum_[MaxSide];
};

JobEnd CaptureImage(const uint32_t* shown, int32_t stride, int32_t w, int32_t h, EventPump& pump) {
  PumpHost host(&pump, w, h);
  CaptureJob job(shown, stride);
  return RunJob(host, job, QuietPass);
}

void PaintBufferRow(uint32_t* row, int32_t y, int32_t w) {
  const PixelRec* in = &At(WorkImage, 0, y);
  for (int32_t x = 0; x < w; ++x) row[x] = in[x * MaxSide].colour | kOpaque;
}

void RecallOriginalBuffers(int32_t w, int32_t h) { CopyOrigColumns(w, h); }

void PaintOriginalRow(uint32_t* row, int32_t y, int32_t w) {
  const PixelRec* in = &At(OrigImage, 0, y);
  for (int32_t x = 0; x < w; ++x) row[x] = in[x * MaxSide].colour | kOpaque;
}

void CopyMemToWork(int32_t w, int32_t h) {
  if (h <= 0) return;
  // A column's records lie together, and the spare byte is 0 in every
  // buffer: one block copy per column is the seven-field copy.
  const size_t bytes = sizeof(PixelRec) * static_cast<size_t>(std::min(h, MaxSide));
  for (int32_t x = 0; x < std::min(w, MaxSide); ++x) std::memcpy(&At(WorkImage, x, 0), &At(MemImage, x, 0), bytes);
}

void CopyWorkToMem() {
  // The spare byte is 0 in every buffer, so one block copy is the seven-field copy.
  std::memcpy(MemImage, WorkImage, sizeof(ImageBuffer));
}
