// Image statistics: means of luminance, lightness and R, G, B, the luminance
// of the mean colour, and the hue, saturation and lightness counts.
//
//   mean luminance = Round(sum LumSRGB(R, G, B) / n)    "Lumiance sRGB"
//   mean lightness = Round(sum L / n)                    "Lum.HSL"
//   mR, mG, mB     = Round(sum R / n) ...                "moyR" "moyG" "moyB"
//   moyY           = Round(LumSRGB(mR, mG, mB))
//
// H, S, L are read as stored; a value outside its table is counted nowhere
// but still counts in n and the sums.
#pragma once

#include <array>
#include <cstdint>

#include "image/event_pump.h"
#include "image/frame.h"
#include "image/pixel.h"

struct Statistics {
  int32_t n = 0;  // 0 for an empty image extent: no means are defined
  int32_t lumRgb = 0, lumHsl = 0;
  uint8_t moyR = 0, moyG = 0, moyB = 0;
  int32_t moyY = 0;
  std::array<uint32_t, 361> hueCounts{};
  std::array<uint32_t, 101> satCounts{};
  std::array<uint32_t, 101> lightCounts{};
};

// Which buffer the statistics describe.
enum class StatisticsOf {
  Original,   // OrigImage
  Memorised,  // MemImage
  Work,       // WorkImage
};
const ImageBuffer& BufferOf(StatisticsOf buffer);

// One pass over w x h of the buffer, a job in the frame with events handled
// after each row; Stopped when the program closed during it.
JobEnd MeasureImage(const ImageBuffer& buffer, int32_t w, int32_t h, EventPump& pump, Statistics& out);
