// The hue reduction: one map of the 361 stored hues per run.
#include "ops/hue_bands.h"

#include "image/pixel.h"
#include "ops/level_map.h"

// Fills a map with one representative per stored hue, then runs the image's rows through it, so
// band arithmetic is done once per run, not per pixel.
bool HueLevels(int32_t variant, HueMap& map) {
  if (variant == HueVariant8b) {
    for (const HueBand& band : HueTable8b)
      for (int32_t h = band.first; h <= band.last; ++h) map[h] = band.value;
    return true;
  }
  for (const EqualHueBands& bands : HueEqualBands) {
    if (bands.n != variant) continue;
    // For n = 8, width 45: hue 100 gives 90 + 22 = 112.
    for (int32_t h = 0; h < 360; ++h) map[h] = h / bands.width * bands.width + bands.width / 2;
    // 360 / width would open an extra band.
    map[360] = map[0];
    return true;
  }
  return false;
}

void HueQuantizeRow(const HueMap& map, int32_t y, int32_t w) {
  RebuildRow(y, w, [&map](int32_t& h, int32_t&, int32_t&) { h = h >= 0 && h <= 360 ? map[h] : 0; });
}

void HueQuantize(FrameHost& host, int32_t variant) {
  HueMap map{};
  if (!HueLevels(variant, map)) return;
  RunRows(host, [&map](int32_t y, int32_t w) { HueQuantizeRow(map, y, w); }, PerPixelRows);
}
