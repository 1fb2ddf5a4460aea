// The pixel inspector on every mouse move and the histogram charts after
// every measurement, on the photograph-like picture.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "colour/converter_state.h"
#include "colour/hsl.h"
#include "inspect/histogram.h"
#include "inspect/pixel_values.h"
#include "photo_like.h"

namespace {

constexpr int32_t Side = 650;

// One mouse move: the value texts, then the 81 zoom cells, at a place that
// changes every move (the path of a pointer crossing the picture).
void BM_InspectOneMove(benchmark::State& state) {
  const std::vector<uint32_t>& picture = PhotoLikePicture();
  const InspectedPicture view{picture.data(), Side, Side, Side};
  PixelValueTexts texts;
  ZoomCells cells;
  int32_t x = 0, y = 0;
  for (auto _ : state) {
    x = (x + 7) % Side;
    y = (y + 3) % Side;
    PixelValues(x, y, ColourAt(view, x, y), SelectedWorkingSpace(), texts);
    ComputeZoomCells(view, x, y, cells);
    benchmark::DoNotOptimize(texts);
    benchmark::DoNotOptimize(cells);
  }
}
BENCHMARK(BM_InspectOneMove)->Unit(benchmark::kMicrosecond);

struct Counts {
  std::array<uint32_t, 361> hue{};
  std::array<uint32_t, 101> sat{};
  std::array<uint32_t, 101> light{};
};

Counts PictureCounts() {
  Counts c;
  for (uint32_t word : PhotoLikePicture()) {
    int32_t h, s, l;
    RgbToHsl(word & 255, (word >> 8) & 255, (word >> 16) & 255, h, s, l);
    ++c.hue[size_t(h)];
    ++c.sat[size_t(s)];
    ++c.light[size_t(l)];
  }
  return c;
}

// The three charts, hue, saturation and lightness, each into its own surface.
void BM_DrawHistograms(benchmark::State& state) {
  const Counts c = PictureCounts();
  std::vector<uint32_t> hue(size_t(HistogramWidth) * HistogramHeight), sat(hue.size()), light(hue.size());
  for (auto _ : state) {
    DrawChart(HistogramChart::Hue, c.hue.data(), hue.data(), HistogramWidth, HistogramWidth, HistogramHeight);
    DrawChart(HistogramChart::Saturation, c.sat.data(), sat.data(), HistogramWidth, HistogramWidth, HistogramHeight);
    DrawChart(HistogramChart::Lightness, c.light.data(), light.data(), HistogramWidth, HistogramWidth, HistogramHeight);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawHistograms)->Unit(benchmark::kMicrosecond);

}  // namespace
