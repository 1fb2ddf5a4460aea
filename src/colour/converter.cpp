/*
 * Checks typed channel texts, turns them into formatted colour values, and paints and samples the
 * picker images. A recalculation settles its outcome before it writes value or matrix texts, so
 * its early returns leave matrices from an earlier call in place. The drawing functions pack red
 * into the low byte, and the chart sampler unpacks words the same way. Nothing is kept between
 * calls.
 */
#include "colour/converter.h"

#include <charconv>

#include "colour/cie.h"
#include "colour/fixed_text.h"
#include "colour/hsl.h"
#include "colour/round.h"
#include "colour/working_spaces.h"

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// from_chars stops without error at the first character it cannot use, so the end pointer must be
// compared too; 2147483648 fails through ec.
bool ToInt32(std::string_view text, int32_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

uint32_t Word(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

}  // namespace

void RecalculateConverter(std::string_view r, std::string_view g, std::string_view b, int32_t gamma,
                          int32_t space, ConverterTexts& out) {
  out.emptiedField = -1;
  const std::string_view texts[3] = {r, g, b};
  // The first bad field wins: with R and B both empty, emptiedField is 0.
  for (int32_t i = 0; i < 3; ++i)
    if (!AllDigits(texts[i])) {
      out.outcome = ConverterOutcome::FieldEmptied;
      out.emptiedField = i;
      return;
    }
  int32_t channel[3];
  // All three are converted before any range check, so an overlong blue gives Unchanged even when
  // red is 300.
  for (int32_t i = 0; i < 3; ++i)
    if (!ToInt32(texts[i], channel[i])) {
      out.outcome = ConverterOutcome::Unchanged;
      return;
    }
  for (int32_t c : channel)
    if (c < 0 || c > 255) {
      out.outcome = ConverterOutcome::OutOfRange;
      for (std::string& v : out.values) v.assign(1, '0');
      return;
    }
  // space subscripts WorkingSpaceTable below, so it must be in range before that.
  if (space < 0 || space >= WorkingSpaceCount) {
    out.outcome = ConverterOutcome::Unchanged;
    return;
  }
  double linear[3];
  for (int32_t i = 0; i < 3; ++i) linear[i] = LinearizeChannel(gamma, ChannelToUnit(channel[i])) * 100;
  double v[12];
  // X, Y and Z come first because the three conversions after it read them from v[0] to v[2].
  RgbToXyz(space, linear[0], linear[1], linear[2], v[0], v[1], v[2]);
  XyzToXyY(v[0], v[1], v[2], v[3], v[4], v[5]);
  XyzToLab(v[0], v[1], v[2], space, v[6], v[7], v[8]);
  XyzToLuv(v[0], v[1], v[2], space, v[9], v[10], v[11]);
  for (int32_t i = 0; i < 12; ++i) out.values[i] = FixedText(v[i], 6);
  const WorkingSpace& w = WorkingSpaceTable[space];
  // k = 5 reads row 1, column 2, and lands in matrices[5] and, for the inverse, matrices[14].
  for (int32_t k = 0; k < 9; ++k) {
    out.matrices[k] = FixedText(w.m[k / 3][k % 3], 7);
    out.matrices[9 + k] = FixedText(w.inv[k / 3][k % 3], 7);
  }
  out.outcome = ConverterOutcome::Converted;
}

void DrawHueLightnessChart(uint32_t* words, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  const double hueStep = 360.0 / width;
  const double lightStep = 100.0 / height;
  // At a height of 378 the last row has l near 0.26, which rounds to 0.
  double l = 100.0;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t light = Round(l);
    uint32_t* row = words + int64_t(y) * width;
    double h = 0.0;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t r, g, b;
      HslToRgb(Round(h), 100, light, r, g, b);
      row[x] = Word(r, g, b);
      h = h + hueStep;
    }
    l = l - lightStep;
  }
}

void DrawLightnessBar(uint32_t* words, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b) {
  if (width <= 0 || height <= 0) return;
  int32_t hue, saturation, lightness;
  // Only the hue is used further on; a grey has hue 0, so its bar runs through red.
  RgbToHsl(r, g, b, hue, saturation, lightness);
  const double lightStep = 100.0 / height;
  double l = 100.0;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t cr, cg, cb;
    HslToRgb(hue, 100, Round(l), cr, cg, cb);
    const uint32_t colour = Word(cr, cg, cb);
    uint32_t* row = words + int64_t(y) * width;
    for (int32_t x = 0; x < width; ++x) row[x] = colour;
    l = l - lightStep;
  }
}

bool PickFromChart(const uint32_t* words, int32_t width, int32_t height, int32_t x, int32_t y, int32_t& r,
                   int32_t& g, int32_t& b) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  const uint32_t c = words[int64_t(y) * width + x];
  r = int32_t(c & 255);
  g = int32_t((c >> 8) & 255);
  b = int32_t((c >> 16) & 255);
  return true;
}
