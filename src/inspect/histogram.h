// The three histogram charts: counts become bar heights on a logarithmic
// scale, one vertical bar per column, over a cream background.
//
//   v[i]   = 0 if c[i] = 0, else Round(ln c[i])     (one pixel also gives 0)
//   target = Hc - Round(Hc * 0.1)                  (86 for Hc = 96)
//   v[i]   = Round(v[i] * (target / max v))
//   column x shows bin Round(pos), pos accumulated by (bins range) / Wc per
//   column, as the bottom v[bin] pixels of the column.
#pragma once

#include <cstdint>

constexpr int32_t HistogramWidth = 768;
constexpr int32_t HistogramHeight = 96;
constexpr uint32_t HistogramBackground = 0xE6F8FFu;  // R 255, G 248, B 230

enum class HistogramChart { Hue, Saturation, Lightness };

// Bins of a chart's count table: 361 for hue, 101 for saturation and lightness.
constexpr int32_t ChartBins(HistogramChart chart) { return chart == HistogramChart::Hue ? 361 : 101; }

// Bar heights of `bins` counts for a chart `chartHeight` high. A table whose
// counts are all 0 or 1 has no bar at all.
void BarHeights(const uint32_t* counts, int32_t bins, int32_t chartHeight, int32_t* heights);

// The colour word of the bars of bin b.
uint32_t BarColour(HistogramChart chart, int32_t bin);

// Draws a chart of w x h surface words (colour words with the top byte
// 0xFF), rows `stride` words apart, from its count table of ChartBins(chart)
// entries.
void DrawChart(HistogramChart chart, const uint32_t* counts, uint32_t* words, int32_t stride, int32_t w,
               int32_t h);
