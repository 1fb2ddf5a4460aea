// The image store on a 650 x 650 photograph-like picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "image/frame.h"
#include "image/pixel.h"
#include "image/statistics.h"
#include "image/transfer.h"
#include "image/record_rows.h"
#include "photo_like.h"

namespace {

// The memory floor of a pixel operation: one read+write pass over the
// buffers' layout, row by row in the frame, each WorkImage record a copy of
// the MemImage record. Every per-pixel operation is measured against it.
// The records four rows on are asked for as the operations ask for them:
// without that the pass waits on each column's line and its time follows
// the load of the machine, up to twice this.
void BM_MemoryFloor(benchmark::State& state) {
  NullPump pump;
  CaptureImage(PhotoLikePicture().data(), 650, 650, 650, pump);
  NullHost host(650, 650);
  for (auto _ : state) {
    RunRows(host, [](int32_t y, int32_t w) {
      const PixelRec* in = &At(MemImage, 0, y);
      PixelRec* out = &At(WorkImage, 0, y);
      for (int32_t x = 0; x < w; ++x) {
        __builtin_prefetch(&in[x * MaxSide] + kAhead);
        __builtin_prefetch(&out[x * MaxSide] + kAhead, 1);
        CopyPixel(out[x * MaxSide], in[x * MaxSide]);
      }
    });
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMillisecond);

void BM_RgbToHslAllPixels(benchmark::State& state) {
  const auto& pic = PhotoLikePicture();
  for (auto _ : state) {
    int32_t sum = 0;
    for (uint32_t c : pic) {
      int32_t h, s, l;
      RgbToHsl(c & 255, (c >> 8) & 255, (c >> 16) & 255, h, s, l);
      sum += h + s + l;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RgbToHslAllPixels)->Unit(benchmark::kMillisecond);

void BM_CaptureImage(benchmark::State& state) {
  const auto& pic = PhotoLikePicture();
  NullPump pump;
  for (auto _ : state) {
    CaptureImage(pic.data(), 650, 650, 650, pump);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CaptureImage)->Unit(benchmark::kMillisecond);

void BM_PaintBuffer(benchmark::State& state) {
  NullPump pump;
  CaptureImage(PhotoLikePicture().data(), 650, 650, 650, pump);
  std::vector<uint32_t> surface(650 * 650);
  for (auto _ : state) {
    for (int32_t y = 0; y < 650; ++y) PaintBufferRow(surface.data() + y * 650, y, 650);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintBuffer)->Unit(benchmark::kMillisecond);

void BM_ComputeStatistics(benchmark::State& state) {
  NullPump pump;
  CaptureImage(PhotoLikePicture().data(), 650, 650, 650, pump);
  Statistics s;
  for (auto _ : state) {
    MeasureImage(WorkImage, 650, 650, pump, s);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_ComputeStatistics)->Unit(benchmark::kMillisecond);

void BM_MemoriseResult(benchmark::State& state) {
  for (auto _ : state) {
    CopyWorkToMem();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemoriseResult)->Unit(benchmark::kMillisecond);

}  // namespace
