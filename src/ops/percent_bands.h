// "nCubes S" and "nCubes L": the stored saturation or lightness replaced by
// the output of its band, the other two stored components kept, and the
// colour rebuilt by HslToRgb. One family of band tables over 0..100 serves
// both; in the tables of 2 to 20 bands the last band also takes 100, in the
// 34-band table it holds only 99 and 100. A value outside 0..100 gives 0.
#pragma once

#include <array>
#include <cstdint>

#include "image/frame.h"

struct PercentBand {
  int32_t bands;        // the table the band belongs to
  int32_t first, last;  // input percent, inclusive
  int32_t value;        // the output
};

inline constexpr PercentBand PercentBands[] = {
    {2, 0, 49, 25}, {2, 50, 100, 75}, {4, 0, 24, 12}, {4, 25, 49, 37}, {4, 50, 74, 62},
    {4, 75, 100, 87}, {5, 0, 19, 10}, {5, 20, 39, 30}, {5, 40, 59, 50}, {5, 60, 79, 70},
    {5, 80, 100, 90}, {10, 0, 9, 5}, {10, 10, 19, 15}, {10, 20, 29, 25}, {10, 30, 39, 35},
    {10, 40, 49, 45}, {10, 50, 59, 55}, {10, 60, 69, 65}, {10, 70, 79, 75}, {10, 80, 89, 85},
    {10, 90, 100, 95}, {20, 0, 4, 2}, {20, 5, 9, 7}, {20, 10, 14, 12}, {20, 15, 19, 17},
    {20, 20, 24, 22}, {20, 25, 29, 27}, {20, 30, 34, 32}, {20, 35, 39, 37}, {20, 40, 44, 42},
    {20, 45, 49, 47}, {20, 50, 54, 52}, {20, 55, 59, 57}, {20, 60, 64, 62}, {20, 65, 69, 67},
    {20, 70, 74, 72}, {20, 75, 79, 77}, {20, 80, 84, 82}, {20, 85, 89, 87}, {20, 90, 94, 92},
    {20, 95, 100, 97}, {34, 0, 2, 1}, {34, 3, 5, 4}, {34, 6, 8, 7}, {34, 9, 11, 10},
    {34, 12, 14, 13}, {34, 15, 17, 16}, {34, 18, 20, 19}, {34, 21, 23, 22}, {34, 24, 26, 25},
    {34, 27, 29, 28}, {34, 30, 32, 31}, {34, 33, 35, 34}, {34, 36, 38, 37}, {34, 39, 41, 40},
    {34, 42, 44, 43}, {34, 45, 47, 46}, {34, 48, 50, 49}, {34, 51, 53, 52}, {34, 54, 56, 55},
    {34, 57, 59, 58}, {34, 60, 62, 61}, {34, 63, 65, 64}, {34, 66, 68, 67}, {34, 69, 71, 70},
    {34, 72, 74, 73}, {34, 75, 77, 76}, {34, 78, 80, 79}, {34, 81, 83, 82}, {34, 84, 86, 85},
    {34, 87, 89, 88}, {34, 90, 92, 91}, {34, 93, 95, 94}, {34, 96, 98, 97}, {34, 99, 100, 100},
};

// The output of every stored value 0..100.
using PercentMap = std::array<int32_t, 101>;

// The map of a table; false, and the map untouched, for a count without one.
bool PercentLevels(int32_t bands, PercentMap& map);

// The map's output for a stored value; 0 outside 0..100.
inline int32_t PercentLevel(const PercentMap& map, int32_t v) {
  return v >= 0 && v <= 100 ? map[v] : 0;
}

// Row y of WorkImage from the stored H, S, L of MemImage:
// HslToRgb(H, map[S], L), or HslToRgb(H, S, map[L]).
void SaturationQuantizeRow(const PercentMap& map, int32_t y, int32_t w);
void LightnessQuantizeRow(const PercentMap& map, int32_t y, int32_t w);

// The reductions over the image in the frame; a count without a table runs nothing.
void SaturationQuantize(FrameHost& host, int32_t bands);
void LightnessQuantize(FrameHost& host, int32_t bands);
