// The HSL gradient images of the "Dégradés H&SL" and "Dégradés &H" menus:
// twelve gradients and six hue bands by lightness. Every pixel is drawn from
// requested hue, saturation and lightness values through HslToRgb, and stores
// those rounded values as its H, S, L (not RgbToHsl of its bytes).
//
// A value running a -> b across starts at a in column 0 and grows by
// (b - a) / (W - 1) from column to column by repeated addition, set back to a
// at every row; a value running down does the same along the rows with
// (b - a) / (H - 1) and is kept from row to row.
#pragma once

#include <cstdint>

#include "image/frame.h"

// Kind 1 .. 12 over (W - 1) x (H - 1), painted at that size. False, with
// nothing drawn, for another kind or a picture less than 2 pixels wide or high.
bool HslGradient(FrameHost& host, int32_t kind);

// Hue base -> base + 59 across, lightness 100 -> 0 down, full saturation, over
// (W - 1) x H, painted at that size. The menu's bases are 0, 60 ... 300. False,
// with nothing drawn, for a base outside 0 .. 300 or a picture less than 2
// pixels wide or high.
bool HueLightnessBand(FrameHost& host, int32_t baseHue);

// The eighteen entries of the two menus, in menu order ("&L-Luminosité" is 0,
// "H-&300..360" is 17). False, with nothing drawn, for another entry.
constexpr int32_t GradientEntryCount = 18;
bool GradientEntry(FrameHost& host, int32_t entry);
