// The colour conversions on the photograph-like picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "colour/hsl.h"
#include "photo_like.h"

namespace {

// H, S, L of every pixel, as the buffers hold them.
std::vector<Hsl> PictureHsl() {
  std::vector<Hsl> out;
  for (uint32_t c : PhotoLikePicture()) {
    Hsl p;
    RgbToHsl(c & 255, (c >> 8) & 255, (c >> 16) & 255, p.h, p.s, p.l);
    out.push_back(p);
  }
  return out;
}

void BM_HslToRgbAllPixels(benchmark::State& state) {
  const std::vector<Hsl> pixels = PictureHsl();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const Hsl& p : pixels) {
      uint8_t r, g, b;
      HslToRgb(p.h, p.s, p.l, r, g, b);
      sum += r + g + b;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pixels.size()));
}
BENCHMARK(BM_HslToRgbAllPixels)->Unit(benchmark::kMillisecond);

// RgbToHsl a row of 650 colours at a time, as the operations and the
// capture call it.
void BM_RgbToHslRowAllPixels(benchmark::State& state) {
  const auto& pic = PhotoLikePicture();
  std::vector<int32_t> h(650), s(650), l(650);
  for (auto _ : state) {
    for (size_t row = 0; row + 650 <= pic.size(); row += 650) {
      RgbToHslRow(pic.data() + row, 650, h.data(), s.data(), l.data());
      benchmark::DoNotOptimize(h.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pic.size()));
}
BENCHMARK(BM_RgbToHslRowAllPixels)->Unit(benchmark::kMillisecond);

}  // namespace
