// The colour charts of the "&Nuancier" menu: equal cells on a white ground,
// the hue growing from cell to cell in reading order and saturation and
// lightness falling along each row. Rows and columns are laid out from the
// picture's W x H, so a smaller picture spreads the hue circle over more rows.
// The chart is (W - 1) x (H - 1); its pixels go into WorkImage with H, S, L
// as RgbToHsl gives them for their bytes.
#pragma once

#include <cstdint>

#include "image/frame.h"

struct ChartLayout {
  int32_t left, columnPitch, cellWidth;
  int32_t columnMargin;  // a column is laid out while its left edge is at most W - this
  int32_t top, rowPitch, cellHeight;
  int32_t rowMargin;  // a row is laid out while its top edge is at most H - this
  int32_t hueStep;
  int32_t hueLimit;  // a cell is drawn while its hue is at most this
  int32_t saturation, saturationStep;  // a row's first cell, and per column
  int32_t lightness, lightnessStep;
};

// "&6x15 éléments" and "&10x18 éléments", in menu order.
inline constexpr ChartLayout ChartLayouts[2] = {
    {10, 107, 96, 81, 8, 42, 34, 2, 4, 359, 90, -4, 80, -10},
    {7, 64, 58, 22, 5, 36, 23, 2, 2, 360, 100, -5, 80, -6},
};

// Draws layout 0 or 1 in one pass, with no window events, then shows it.
// False, with nothing drawn, for another layout or a picture less than 2
// pixels wide or high (its chart would be empty).
bool ColourChart(FrameHost& host, int32_t layout);
