// Tone curves, gamma and the two black-and-white conversions.
#include "ops/tone.h"

#include <cmath>

#include "colour/round.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kInversePi = 0.3183098861837907;
}  // namespace

int32_t ToneLevel(ToneKind kind, int32_t v) {
  switch (kind) {
    case ToneKind::Negative: return 255 - v;
    case ToneKind::LumaGrey: return v;
    case ToneKind::Lighten: return Round(std::sqrt(v / 255.0) * 255.0);
    case ToneKind::Darken: return Round((v / 255.0) * (v / 255.0) * 255.0);
    case ToneKind::ContrastUp:
      // The level becomes an angle from -pi/2 to pi/2, so the sine steepens the middle and
      // flattens both ends: 64 gives about 37.6 before Round.
      return Round((std::sin((v / 255.0 - 0.5) * kPi) * 0.5 + 0.5) * 255.0);
    case ToneKind::ContrastDown:
      // Doubling in integers makes the argument exactly -1 at 0 and 1 at 255, the limits of asin's
      // domain; 64 gives about 85.2 before Round.
      return Round((std::asin((2 * v) / 255.0 - 1.0) * kInversePi + 0.5) * 255.0);
  }
  return v;
}

int32_t LumaGreyLevel(uint8_t r, uint8_t g, uint8_t b) { return Round(LumY(r, g, b)); }

int32_t GammaLevel(int32_t v, double gamma) {
  // Written as a negation so that NaN, which fails every ordered comparison, also returns here.
  if (!(gamma > 0)) return 0;
  const double base = v / 255.0;
  const double p = base == 0 ? 0.0 : std::pow(base, gamma);
  return Round((p + 0.0001) * 255.0);
}

void ToneLevels(ToneKind kind, LevelMap& levels) {
  for (int32_t v = 0; v < 256; ++v) levels[v] = uint8_t(ToneLevel(kind, v));
}

void GammaLevels(double gamma, LevelMap& levels) {
  for (int32_t v = 0; v < 256; ++v) levels[v] = uint8_t(GammaLevel(v, gamma));
}

void MakeGreyRecords(GreyRecords& greys) {
  for (int32_t v = 0; v < 256; ++v) {
    greys[v] = PixelRec{};
    SetPixel(greys[v], uint8_t(v), uint8_t(v), uint8_t(v));
  }
}

void MakeHslGreyLevels(HslGreyLevels& levels) {
  for (int32_t l = 0; l <= 100; ++l) {
    uint8_t r, g, b;
    // With saturation 0 the three channels are equal and the hue has no effect, so hue 0 and the
    // red byte serve for all.
    HslToRgb(0, 0, l, r, g, b);
    levels[l] = r;
  }
}

void LumaGreyRow(const GreyRecords& greys, int32_t y, int32_t w) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  uint16_t index[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    // Neighbours along a row lie MaxSide records apart, so the prefetch reaches further down the
    // same column, for a later row.
    const PixelRec& p = in[x * MaxSide];
    __builtin_prefetch(&p + kAhead);
    index[x] = uint16_t(LumaGreyLevel(p.r, p.g, p.b));
  }
  StoreTableRow(greys.data(), index, y, w);
}

void HslGreyRow(const GreyRecords& greys, const HslGreyLevels& levels, int32_t y, int32_t w) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  uint16_t index[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& p = in[x * MaxSide];
    __builtin_prefetch(&p + kAhead);
    // Tested before the lookup because levels has only 101 entries; a hue outside 0..360 also
    // gives index 0, the black record.
    const bool inRange = p.h >= 0 && p.h <= 360 && p.l >= 0 && p.l <= 100;
    index[x] = inRange ? levels[p.l] : 0;
  }
  StoreTableRow(greys.data(), index, y, w);
}

void HslGrey(FrameHost& host) {
  GreyRecords greys;
  HslGreyLevels levels;
  MakeGreyRecords(greys);
  MakeHslGreyLevels(levels);
  RunRows(host, [&](int32_t y, int32_t w) { HslGreyRow(greys, levels, y, w); }, PerPixelRows);
}

void ToneOperation(FrameHost& host, ToneKind kind) {
  // This conversion needs all three channels at once, and ToneLevel would return its levels
  // unchanged, so it bypasses the LevelMap.
  if (kind == ToneKind::LumaGrey) {
    GreyRecords greys;
    MakeGreyRecords(greys);
    RunRows(host, [&greys](int32_t y, int32_t w) { LumaGreyRow(greys, y, w); }, PerPixelRows);
    return;
  }
  LevelMap levels;
  ToneLevels(kind, levels);
  RunLevelMap(host, levels);
}

void ApplyGamma(FrameHost& host, double gamma) {
  LevelMap levels;
  GammaLevels(gamma, levels);
  RunLevelMap(host, levels);
}
