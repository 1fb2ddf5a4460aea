// The neighbourhood filters over a 650 x 650 photograph-like picture, each
// run in the operation frame with a host that has no windows.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "photo_like.h"
#include "filters/convolve.h"
#include "filters/isolated_pixels.h"
#include "filters/kernel.h"
#include "filters/median.h"
#include "image/frame.h"
#include "image/pixel.h"
#include "image/transfer.h"

namespace {

// Args: preset, level. The presets measured: 25 "Lissage fort" (25 taps, no
// negative one), 26 "Lissage moyen" (25), 19 "laplacien  3" (21), 8
// "Laplacien 4" (21), 3 "Sobel 4 H01" (20), 17 "Laplacien 1" (5), 6 "Bords
// V2" (2); every preset's sums fit in 16 bits.
void BM_Convolve(benchmark::State& s) {
  const ConvKernel kernel = PresetKernels[size_t(s.range(0) - 1)];
  const ConvolutionLevel level = ConvolutionLevel(s.range(1));
  RunOnPhotoLike(s, [&](FrameHost& h) { Convolve(h, kernel, 1.0, level); });
}

BENCHMARK(BM_Convolve)->Args({25, 1})->Args({25, 2})->Args({19, 1})->Args({19, 2})->Args({6, 1})
    ->Args({26, 1})->Args({8, 1})->Args({3, 1})->Args({17, 1})
    ->Unit(benchmark::kMillisecond);

// The memory floor of the convolution's own traffic: the records it reads
// and writes, in its order (bands of 32 rows, a column of the band at a
// time, the rows two past the band read with it, the columns sixteen ahead
// asked for), each WorkImage record a copy of the MemImage record and
// nothing computed. BM_Convolve of a few taps is measured against it.
constexpr int32_t kBand = 32, kColumnsAhead = 16;

void BM_ConvolveTrafficFloor(benchmark::State& s) {
  LoadPhotoLike();
  NullHost host(650, 650);
  for (auto _ : s) {
    RunRows(host, [](int32_t y, int32_t w) {
      if (y % kBand != 0) return;
      const int32_t rows = std::min(kBand, 650 - y), below = std::min(rows + 2, 650 - y);
      uint32_t sum = 0;
      for (int32_t x = 0; x < w; ++x) {
        const PixelRec* in = &At(MemImage, x, y);
        PixelRec* out = &At(WorkImage, x, y);
        for (int32_t j = 0; j < below + 3; j += 3) __builtin_prefetch(in + kColumnsAhead * MaxSide + j);
        for (int32_t j = 0; j < rows + 3; j += 3) __builtin_prefetch(out + kColumnsAhead * MaxSide + j, 1);
        for (int32_t j = rows; j < below; ++j) sum += in[j].colour;
        for (int32_t j = 0; j < rows; ++j) CopyPixel(out[j], in[j]);
      }
      benchmark::DoNotOptimize(sum);
    }, FilterRows);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ConvolveTrafficFloor)->Unit(benchmark::kMillisecond);

// Args: N, threads (pin the run to as many cores).
void BM_Median(benchmark::State& s) {
  const int32_t n = int32_t(s.range(0));
  const int32_t threads = int32_t(s.range(1));
  RunOnPhotoLike(s, [n, threads](FrameHost& h) { MedianFilter(h, n, threads); });
}

void BM_CopyMemToWork(benchmark::State& s) {
  LoadPhotoLike();
  for (auto _ : s) {
    CopyMemToWork(650, 650);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_CopyMemToWork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median)->ArgsProduct({{3, 5, 7, 9, 11}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);

// Args: N, Delta.
void BM_IsolatedPixels(benchmark::State& s) {
  const int32_t n = int32_t(s.range(0));
  const int32_t delta = int32_t(s.range(1));
  RunOnPhotoLike(s, [n, &delta](FrameHost& h) { RemoveIsolatedPixels(h, n, delta); });
}

// The slowest picture for it: one flat colour, every square painted whole.
void BM_IsolatedPixelsFlat(benchmark::State& s) {
  for (int32_t i = 0; i < BufferSize; ++i) SetPixel(MemImage[i], 90, 120, 30);
  NullHost host(650, 650);
  const int32_t n = int32_t(s.range(0));
  const int32_t delta = 1000;
  for (auto _ : s) {
    RemoveIsolatedPixels(host, n, delta);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_IsolatedPixelsFlat)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsolatedPixels)
    ->Args({16, 1000})->Args({16, 2000})->Args({16, 0})->Args({2, 1000})->Args({8, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
