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
template <typename Colour>
void RebuildRow(int32_t y, int32_t w, const Colour& colour) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  uint32_t colours[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  for (int32_t x = 0; x < w; ++x) colours[x] = colour(in[x * MaxSide]);
  WriteColourRow(y, colours, w);
}

uint32_t HslColour(int32_t h, int32_t s, int32_t l) {
  uint8_t r, g, b;
  HslToRgb(h, s, l, r, g, b);
  return ColourWord(r, g, b);
}

}  // namespace

void SaturationQuantizeRow(const PercentMap& map, int32_t y, int32_t w) {
  RebuildRow(y, w, [&map](const PixelRec& p) { return HslColour(p.h, PercentLevel(map, p.s), p.l); });
}

void LightnessQuantizeRow(const PercentMap& map, int32_t y, int32_t w) {
  RebuildRow(y, w, [&map](const PixelRec& p) { return HslColour(p.h, p.s, PercentLevel(map, p.l)); });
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
