// "nCubes H": every pixel's stored hue replaced by the representative of its
// band, its stored saturation and lightness kept, and the colour rebuilt by
// HslToRgb. Nine variants cut the circle into n equal bands of w = 360 / n
// degrees, band k holding k w ... (k + 1) w - 1 and giving k w + w div 2;
// variant 88 ("8b") uses a fixed table of eight unequal bands whose first and
// last rows both give red. A stored 360 is reduced as 0; a hue outside
// 0..360 becomes 0.
#pragma once

#include <array>
#include <cstdint>

#include "image/frame.h"

struct EqualHueBands {
  int32_t n;            // the variant
  const char* caption;  // its button
  int32_t width;        // 360 / n degrees
};

// The equal-band variants in the order of their buttons ("8b" sits after "8a").
inline constexpr EqualHueBands HueEqualBands[] = {
    {2, "2", 180}, {4, "4", 90},   {6, "6", 60},   {8, "8a", 45}, {10, "10", 36},
    {12, "12", 30}, {24, "24", 15}, {36, "36", 10}, {72, "72", 5},
};

struct HueBand {
  int32_t first, last;  // stored hues, inclusive
  int32_t value;        // the representative
};

constexpr int32_t HueVariant8b = 88;

// "8b": a red, an orange, a yellow, a green, a cyan, a blue, a violet, red.
inline constexpr HueBand HueTable8b[] = {
    {0, 15, 0},      {16, 45, 30},    {46, 70, 58},    {71, 150, 110},
    {151, 190, 170}, {191, 260, 225}, {261, 345, 303}, {346, 360, 0},
};

// The representative of every stored hue 0..360.
using HueMap = std::array<int32_t, 361>;

// The map of a variant; false, and the map untouched, for an unknown variant.
bool HueLevels(int32_t variant, HueMap& map);

// Row y of WorkImage: HslToRgb(map[H], S, L) of the stored H, S, L of MemImage.
void HueQuantizeRow(const HueMap& map, int32_t y, int32_t w);

// The reduction over the image in the frame; an unknown variant runs nothing.
void HueQuantize(FrameHost& host, int32_t variant);
