// The saturation and lightness reductions: one map of 0..100 per run.
#include "ops/percent_bands.h"

#include "image/pixel.h"

bool PercentLevels(int32_t bands, PercentMap& map) {
  bool found = false;
  for (const PercentBand& band : PercentBands) {
    if (band.bands != bands) continue;
    found = true;
    for (int32_t v = band.first; v <= band.last; ++v) map[v] = band.value;
  }
  return found;
}

void SaturationQuantizeRow(const PercentMap& map, int32_t y, int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& in = At(MemImage, x, y);
    uint8_t r, g, b;
    HslToRgb(in.h, PercentLevel(map, in.s), in.l, r, g, b);
    SetPixel(At(WorkImage, x, y), r, g, b);
  }
}

void LightnessQuantizeRow(const PercentMap& map, int32_t y, int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& in = At(MemImage, x, y);
    uint8_t r, g, b;
    HslToRgb(in.h, in.s, PercentLevel(map, in.l), r, g, b);
    SetPixel(At(WorkImage, x, y), r, g, b);
  }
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
