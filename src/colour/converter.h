// The RGB converter's arithmetic: the check of the three typed channels, the
// twelve value texts and eighteen matrix texts of one recalculation, and the
// hue x lightness chart and lightness bar it picks from. The window only
// copies these into its controls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t HueChartWidth = 360, HueChartHeight = 378;
inline constexpr int32_t LightnessBarWidth = 20, LightnessBarHeight = 378;

enum class ConverterOutcome {
  FieldEmptied,  // a channel text was not all digits: empty that field, nothing else changes
  OutOfRange,    // a channel above 255: every value text "0", the matrices as they were
  Converted,     // every value and matrix text
  Unchanged,     // a digit string beyond a 32-bit integer, or no table entry: nothing changes
};

struct ConverterTexts {
  ConverterOutcome outcome = ConverterOutcome::Unchanged;
  int32_t emptiedField = -1;  // 0 R, 1 G, 2 B with FieldEmptied
  // X, Y, Z; x, y, Y; L*, a*, b*; L*, u*, v*; six decimals.
  std::array<std::string, 12> values;
  // M row-major, then Inv row-major; seven decimals.
  std::array<std::string, 18> matrices;
};

// A channel text is valid when non-empty and all ASCII digits; it is checked
// in the order R, G, B. A gamma outside the gamma table leaves the channels
// unlinearised.
void RecalculateConverter(std::string_view r, std::string_view g, std::string_view b, int32_t gamma,
                          int32_t space, ConverterTexts& out);

// Saturation 100; hue running from 0 by 360 / width across, lightness from 100
// down by 100 / height, both running sums rounded at each pixel. Row-major,
// width words to a row.
void DrawHueLightnessChart(uint32_t* words, int32_t width, int32_t height);

// The hue of (r, g, b) at full saturation, from white at the top to black.
void DrawLightnessBar(uint32_t* words, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);

// The chart's colour at (x, y); false outside the chart.
bool PickFromChart(const uint32_t* words, int32_t width, int32_t height, int32_t x, int32_t y, int32_t& r,
                   int32_t& g, int32_t& b);
