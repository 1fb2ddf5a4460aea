// Capture, paint, recall and memorise copies between the buffers and the
// picture area's pixels.
#include "image/transfer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "colour/cpu_form.h"
#include "image/frame.h"
#include "image/record_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

#if defined(__x86_64__)
// Whole 32-byte blocks of the destinations written with streaming stores,
// which go to memory without first reading the lines they fill: a copy
// between two buffers with plain stores reads each destination line before
// it overwrites it, half again the traffic. The head and tail that do not
// fill an aligned block are copied as usual. The two destinations lie at the
// same offset in buffers of the same alignment, so their blocks line up.
__attribute__((target("avx2"))) void StreamToBoth(unsigned char* a, unsigned char* b,
                                                  const unsigned char* from, size_t n) {
  size_t head = (32 - reinterpret_cast<uintptr_t>(a) % 32) % 32;
  if (head > n) head = n;
  std::memcpy(a, from, head);
  std::memcpy(b, from, head);
  size_t i = head;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(a + i), v);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(b + i), v);
  }
  std::memcpy(a + i, from + i, n - i);
  std::memcpy(b + i, from + i, n - i);
}
#endif

// n bytes from `from` into `a` and into `b`.
void CopyToBoth(void* a, void* b, const void* from, size_t n) {
#if defined(__x86_64__)
  if (CpuFormAtLeast(CpuForm::kAvx2))
    return StreamToBoth(static_cast<unsigned char*>(a), static_cast<unsigned char*>(b),
                        static_cast<const unsigned char*>(from), n);
#endif
  std::memcpy(a, from, n);
  std::memcpy(b, from, n);
}

// Orders the streaming stores before whatever reads the buffers next.
void EndStreams() {
#if defined(__x86_64__)
  _mm_sfence();
#endif
}

// Copies rows 0 .. h - 1 of columns 0 .. w - 1 of OrigImage into MemImage and
// WorkImage. Each column's records lie together, and a full-height image's
// columns follow each other: then the whole image is one block.
void CopyOrigColumns(int32_t w, int32_t h) {
  if (h <= 0 || w <= 0) return;
  if (h == MaxSide) {
    CopyToBoth(MemImage, WorkImage, OrigImage, sizeof(PixelRec) * static_cast<size_t>(w) * MaxSide);
  } else {
    const size_t bytes = sizeof(PixelRec) * static_cast<size_t>(h);
    for (int32_t x = 0; x < w; ++x) CopyToBoth(&At(MemImage, x, 0), &At(WorkImage, x, 0), &At(OrigImage, x, 0), bytes);
  }
  EndStreams();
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
    rows_ = std::min(h, MaxSide);
    return {w_, rows_};
  }
  void Row(int32_t y) override {
    const uint32_t* row = shown_ + static_cast<ptrdiff_t>(y) * stride_;
    // The shown rows two on, a few lines at a time: each row is short, and
    // the processor's own guesses start too late to hide the wait.
    if (y + kShownAhead < rows_)
      for (int32_t x = 0; x < w_; x += 16) __builtin_prefetch(row + kShownAhead * stride_ + x);
    RgbToHslRow(row, w_, hue_, sat_, lum_);
    StoreColourRecords(&At(OrigImage, 0, y), row, hue_, sat_, lum_, w_);
  }
  void End(int32_t rowsRun) override { CopyOrigColumns(w_, rowsRun); }

 private:
  const uint32_t* shown_;
  static constexpr int32_t kShownAhead = 2;
  int32_t stride_, w_ = 0, rows_ = 0;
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
