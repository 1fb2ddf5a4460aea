// The saturation and lightness reductions: one map of 0..100 per run.
#include "ops/percent_bands.h"

#include "image/pixel.h"
#include "ops/level_map.h"

bool PercentLevels(int32_t bands, PercentMap& map) {
  bool found = false;
  for (const PercentBand& band : PercentBands) {
    if (band.bands != bands) continue;
    found = true;
    for (int32_t v = band.first; v <= band.last; ++v) map[v] = band.value;
  }
  return found;
}

namespace {

// The colours of a row from its stored H, S, L, then the records from them.
// The stored values are read first in a loop of their own, which keeps many
// of the column reads in flight.
template <typename Colour>
void RebuildRow(int32_t y, int32_t w, const Colour& colour) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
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
  for (int32_t x = 0; x < w; ++x) colours[x] = colour(hue[x], sat[x], lum[x]);
  WriteColourRow(y, colours, w);
}

uint32_t HslColour(int32_t h, int32_t s, int32_t l) {
  uint8_t r, g, b;
  HslToRgb(h, s, l, r, g, b);
  return ColourWord(r, g, b);
}

}  // namespace

void SaturationQuantizeRow(const PercentMap& map, int32_t y, int32_t w) {
  RebuildRow(y, w, [&map](int32_t h, int32_t s, int32_t l) { return HslColour(h, PercentLevel(map, s), l); });
}

void LightnessQuantizeRow(const PercentMap& map, int32_t y, int32_t w) {
  RebuildRow(y, w, [&map](int32_t h, int32_t s, int32_t l) { return HslColour(h, s, PercentLevel(map, l)); });
}

void SaturationQuantize(FrameHost& host, int32_t bands) {
  PercentMap map{};
  if (!PercentLevels(bands, map)) return;
  RunFrame(host, [&map](int32_t y, int32_t w) { SaturationQuantizeRow(map, y, w); });
}

void LightnessQuantize(FrameHost& host, int32_t bands) {
  PercentMap map{};
  if (!PercentLevels(bands, map)) return;
  RunFrame(host, [&map](int32_t y, int32_t w) { LightnessQuantizeRow(map, y, w); });
}
