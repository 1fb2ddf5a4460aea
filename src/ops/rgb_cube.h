// "nCubes RGB": the RGB cube cut into n x n x n small cubes. Each channel is
// reduced on its own through the same table of bands, so the result holds at
// most n^3 colours. From n = 2 up a band gives its midpoint rounded down,
// (first + last) div 2; for n = 1 the halves give the extremes 0 and 255, so
// "1" keeps the eight corners of the cube.
#pragma once

#include <cstdint>

#include "image/frame.h"
#include "ops/level_map.h"

struct CubeBand {
  int32_t n;            // the table the band belongs to
  int32_t first, last;  // input levels, inclusive
  int32_t value;        // the level every member becomes
};

// For each n, its bands in order, together covering 0..255.
inline constexpr CubeBand RgbCubeBands[] = {
    {1, 0, 127, 0}, {1, 128, 255, 255}, {2, 0, 127, 63}, {2, 128, 255, 191},
    {3, 0, 84, 42}, {3, 85, 169, 127}, {3, 170, 255, 212}, {4, 0, 63, 31},
    {4, 64, 127, 95}, {4, 128, 191, 159}, {4, 192, 255, 223}, {5, 0, 51, 25},
    {5, 52, 102, 77}, {5, 103, 153, 128}, {5, 154, 204, 179}, {5, 205, 255, 230},
    {8, 0, 31, 15}, {8, 32, 63, 47}, {8, 64, 95, 79}, {8, 96, 127, 111},
    {8, 128, 159, 143}, {8, 160, 191, 175}, {8, 192, 223, 207}, {8, 224, 255, 239},
    {16, 0, 15, 7}, {16, 16, 31, 23}, {16, 32, 47, 39}, {16, 48, 63, 55},
    {16, 64, 79, 71}, {16, 80, 95, 87}, {16, 96, 111, 103}, {16, 112, 127, 119},
    {16, 128, 143, 135}, {16, 144, 159, 151}, {16, 160, 175, 167}, {16, 176, 191, 183},
    {16, 192, 207, 199}, {16, 208, 223, 215}, {16, 224, 239, 231}, {16, 240, 255, 247},
    {32, 0, 7, 3}, {32, 8, 15, 11}, {32, 16, 23, 19}, {32, 24, 31, 27},
    {32, 32, 39, 35}, {32, 40, 47, 43}, {32, 48, 55, 51}, {32, 56, 63, 59},
    {32, 64, 71, 67}, {32, 72, 79, 75}, {32, 80, 87, 83}, {32, 88, 95, 91},
    {32, 96, 103, 99}, {32, 104, 111, 107}, {32, 112, 119, 115}, {32, 120, 127, 123},
    {32, 128, 135, 131}, {32, 136, 143, 139}, {32, 144, 151, 147}, {32, 152, 159, 155},
    {32, 160, 167, 163}, {32, 168, 175, 171}, {32, 176, 183, 179}, {32, 184, 191, 187},
    {32, 192, 199, 195}, {32, 200, 207, 203}, {32, 208, 215, 211}, {32, 216, 223, 219},
    {32, 224, 231, 227}, {32, 232, 239, 235}, {32, 240, 247, 243}, {32, 248, 255, 251},
};

// The n of the eight buttons, in their order.
inline constexpr int32_t RgbCubeSizes[] = {1, 2, 3, 4, 5, 8, 16, 32};

// The level map of n's bands; false, and the map untouched, for an n
// without a table.
bool RgbCubeLevels(int32_t n, LevelMap& levels);

// The reduction over the image in the frame; an n without a table runs nothing.
void RgbCubeQuantize(FrameHost& host, int32_t n);
