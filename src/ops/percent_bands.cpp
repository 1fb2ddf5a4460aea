// The saturation and lightness reductions: one map of 0..100 per run.
#include "ops/percent_bands.h"

#include "image/pixel.h"
#include "ops/level_map.h"

bool PercentLevels(int32_t bands, PercentMap& map) {
  bool found = false;
  for (const PercentBand& band : PercentBands) {
    // A match does not end the scan, since the bands of one count are separate entries.
    if (band.bands != bands) continue;
    found = true;
    // Both ends are included: with 4 bands, 25 to 49 become 37 and 50 becomes 62. No band ends
    // above 100, the map's last index.
    for (int32_t v = band.first; v <= band.last; ++v) map[v] = band.value;
  }
  return found;
}

void SaturationQuantizeRow(const PercentMap& map, int32_t y, int32_t w) {
  RebuildRow(y, w, [&map](int32_t&, int32_t& s, int32_t&) { s = PercentLevel(map, s); });
}

void LightnessQuantizeRow(const PercentMap& map, int32_t y, int32_t w) {
  RebuildRow(y, w, [&map](int32_t&, int32_t&, int32_t& l) { l = PercentLevel(map, l); });
}

void SaturationQuantize(FrameHost& host, int32_t bands) {
  PercentMap map{};
  if (!PercentLevels(bands, map)) return;
  RunRows(host, [&map](int32_t y, int32_t w) { SaturationQuantizeRow(map, y, w); }, PerPixelRows);
}

void LightnessQuantize(FrameHost& host, int32_t bands) {
  // The row lambda refers to this local map, which therefore has to outlive the RunRows call.
  PercentMap map{};
  if (!PercentLevels(bands, map)) return;
  RunRows(host, [&map](int32_t y, int32_t w) { LightnessQuantizeRow(map, y, w); }, PerPixelRows);
}
