// RGB <-> HSL in whole degrees and percent, and the two luminance sums.
//
// RgbToHsl is the standard HSL model (L = mean of the largest and smallest
// channel) on doubles r = R / 255, rounded at the end. HslToRgb builds the
// colour in three rounded integer stages: a saturated hue ramp, a pull towards
// grey 128 by the missing saturation, a pull towards white or black by the
// distance of L from 50. Both round to nearest, ties to even.
//
//   LumSRGB = (0.2126 R + 0.7152 G) + 0.0722 B
//   LumY    = (0.299 R + 0.587 G) + 0.114 B
#pragma once

#include <cstdint>

struct Hsl {
  int32_t h, s, l;
};

// The formulas as written, one double operation after another.
void RgbToHslLiteral(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& l);
void HslToRgbLiteral(int32_t h, int32_t s, int32_t l, uint8_t& r, uint8_t& g, uint8_t& b);

// Equal to the literal forms on every input; these are the ones to call.
void RgbToHsl(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& l);
void HslToRgb(int32_t h, int32_t s, int32_t l, uint8_t& r, uint8_t& g, uint8_t& b);

inline double LumSRGB(uint8_t r, uint8_t g, uint8_t b) {
  return (0.2126 * double(r) + 0.7152 * double(g)) + 0.0722 * double(b);
}
inline double LumY(uint8_t r, uint8_t g, uint8_t b) {
  return (0.299 * double(r) + 0.587 * double(g)) + 0.114 * double(b);
}
inline double LumY(double r, double g, double b) { return (0.299 * r + 0.587 * g) + 0.114 * b; }
