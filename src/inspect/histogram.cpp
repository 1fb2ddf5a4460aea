#include "inspect/histogram.h"

#include <cmath>
#include <vector>

#include "colour/hsl.h"
#include "colour/round.h"

namespace {
constexpr uint32_t Opaque = 0xFF000000u;
}  // namespace

void BarHeights(const uint32_t* counts, int32_t bins, int32_t chartHeight, int32_t* heights) {
  int32_t m = 0;
  for (int32_t i = 0; i < bins; ++i) {
    heights[i] = counts[i] == 0 ? 0 : Round(std::log(double(counts[i])));
    if (heights[i] > m) m = heights[i];
  }
  // Only single pixels or none: every logarithm is 0 and there is nothing to
  // scale (the factor would divide by zero).
  if (m == 0) return;
  const int32_t target = chartHeight - Round(double(chartHeight) * 0.1);
  const double factor = double(target) / double(m);
  for (int32_t i = 0; i < bins; ++i) heights[i] = Round(double(heights[i]) * factor);
}

uint32_t BarColour(HistogramChart chart, int32_t bin) {
  uint8_t r = 174, g = 174, b = 174;
  if (chart == HistogramChart::Hue) HslToRgb(bin, 100, 40, r, g, b);
  if (chart == HistogramChart::Lightness) HslToRgb(0, 0, bin, r, g, b);
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

void DrawChart(HistogramChart chart, const uint32_t* counts, uint32_t* words, int32_t stride, int32_t w,
               int32_t h) {
  if (w <= 0 || h <= 0) return;
  const int32_t bins = ChartBins(chart);
  int32_t heights[361];
  BarHeights(counts, bins, h, heights);

  // Each column's bin, then its first bar row and colour; the rows are then
  // written one after the other.
  std::vector<int32_t> top(static_cast<size_t>(w));
  std::vector<uint32_t> colour(static_cast<size_t>(w));
  const double step = double(bins - 1) / double(w);
  double pos = 0.0;
  for (int32_t x = 0; x < w; ++x) {
    int32_t bin = Round(pos);
    if (bin > bins - 1) bin = bins - 1;  // never past the table, whatever the width
    top[size_t(x)] = h - heights[bin];
    colour[size_t(x)] = BarColour(chart, bin) | Opaque;
    pos = pos + step;
  }
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = words + size_t(y) * size_t(stride);
    for (int32_t x = 0; x < w; ++x) row[x] = y >= top[size_t(x)] ? colour[size_t(x)] : HistogramBackground | Opaque;
  }
}
