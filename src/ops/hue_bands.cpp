// The hue reduction: one map of the 361 stored hues per run.
#include "ops/hue_bands.h"

#include "image/pixel.h"
#include "ops/level_map.h"

bool HueLevels(int32_t variant, HueMap& map) {
  if (variant == HueVariant8b) {
    for (const HueBand& band : HueTable8b)
      for (int32_t h = band.first; h <= band.last; ++h) map[h] = band.value;
    return true;
  }
  for (const EqualHueBands& bands : HueEqualBands) {
    if (bands.n != variant) continue;
    for (int32_t h = 0; h < 360; ++h) map[h] = h / bands.width * bands.width + bands.width / 2;
    map[360] = map[0];
    return true;
  }
  return false;
}

void HueQuantizeRow(const HueMap& map, int32_t y, int32_t w) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  // First the stored H, S, L of the row alone: a light loop keeps many of
  // the column reads in flight, where the colour work would hold them back.
  int32_t hue[MaxSide], sat[MaxSide], lum[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& p = in[x * MaxSide];
    __builtin_prefetch(&p + kAhead);
    hue[x] = p.h;
    sat[x] = p.s;
    lum[x] = p.l;
  }
  uint32_t colours[MaxSide];
  for (int32_t x = 0; x < w; ++x) {
    const int32_t h = hue[x] >= 0 && hue[x] <= 360 ? map[hue[x]] : 0;
    uint8_t r, g, b;
    HslToRgb(h, sat[x], lum[x], r, g, b);
    colours[x] = ColourWord(r, g, b);
  }
  WriteColourRow(y, colours, w);
}

void HueQuantize(FrameHost& host, int32_t variant) {
  HueMap map{};
  if (!HueLevels(variant, map)) return;
  RunFrame(host, [&map](int32_t y, int32_t w) { HueQuantizeRow(map, y, w); });
}
