// The image store on a 650 x 650 photograph-like picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "image/frame.h"
#include "image/pixel.h"
#include "image/statistics.h"
#include "image/transfer.h"

namespace {

// Smooth gradients with texture: every hue, many saturations and lightnesses.
std::vector<uint32_t> PhotoLike() {
  std::vector<uint32_t> words(650 * 650);
  uint32_t seed = 12345;
  for (int y = 0; y < 650; ++y)
    for (int x = 0; x < 650; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28) - 8;
      auto clamp = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
      const uint32_t r = clamp(128 + 100 * std::sin(x * 0.013) + noise);
      const uint32_t g = clamp(128 + 90 * std::sin(y * 0.017 + 1.0) + noise);
      const uint32_t b = clamp(128 + 110 * std::sin((x + y) * 0.009 + 2.0) - noise);
      words[size_t(y) * 650 + x] = r | g << 8 | b << 16 | 0xFF000000u;
    }
  return words;
}

const std::vector<uint32_t>& Picture() {
  static const std::vector<uint32_t> picture = PhotoLike();
  return picture;
}

void BM_RgbToHslAllPixels(benchmark::State& state) {
  const auto& pic = Picture();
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
  const auto& pic = Picture();
  NullPump pump;
  for (auto _ : state) {
    CaptureImage(pic.data(), 650, 650, 650, pump);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CaptureImage)->Unit(benchmark::kMillisecond);

void BM_PaintBuffer(benchmark::State& state) {
  NullPump pump;
  CaptureImage(Picture().data(), 650, 650, 650, pump);
  std::vector<uint32_t> surface(650 * 650);
  for (auto _ : state) {
    PaintBuffer(surface.data(), 650, 650, 650, pump);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintBuffer)->Unit(benchmark::kMillisecond);

void BM_ComputeStatistics(benchmark::State& state) {
  NullPump pump;
  CaptureImage(Picture().data(), 650, 650, 650, pump);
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
