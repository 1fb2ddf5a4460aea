// RGB <-> HSL. The literal forms follow the definition step by step; the
// public forms are the fast ones and must stay equal to them on every input.
#include "colour/hsl.h"

#include "colour/round.h"

void RgbToHslLiteral(int32_t R, int32_t G, int32_t B, int32_t& h, int32_t& s, int32_t& l) {
  const double r = R / 255.0, g = G / 255.0, b = B / 255.0;
  double max = r, min = r;
  if (g > max) max = g;
  if (b > max) max = b;
  if (g < min) min = g;
  if (b < min) min = b;
  const double lum = (max + min) * 0.5;
  double hue = 0.0, sat = 0.0;
  if (max != min) {
    const double d = max - min;
    sat = lum < 0.5 ? d / (max + min) : d / ((2.0 - max) - min);
    if (r == max)
      hue = (g - b) / d;
    else if (g == max)
      hue = (b - r) / d + 2.0;
    else
      hue = (r - g) / d + 4.0;
    hue = hue / 6.0;
    if (hue < 0) hue = hue + 1.0;
  }
  h = Round(hue * 360.0);
  s = Round(sat * 100.0);
  l = Round(lum * 100.0);
}

void HslToRgbLiteral(int32_t h, int32_t s, int32_t l, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = g = b = 0;
  if (h < 0 || h > 360 || s < 0 || s > 100 || l < 0 || l > 100) return;
  constexpr double k = 4.25;
  int32_t c[3];
  if (h <= 60) {
    c[0] = 255; c[1] = Round(h * k); c[2] = 0;
  } else if (h <= 120) {
    c[0] = Round(255.0 - double(h - 60) * k); c[1] = 255; c[2] = 0;
  } else if (h <= 180) {
    c[0] = 0; c[1] = 255; c[2] = Round(double(h - 120) * k);
  } else if (h <= 240) {
    c[0] = 0; c[1] = Round(255.0 - double(h - 180) * k); c[2] = 255;
  } else if (h <= 300) {
    c[0] = Round(double(h - 240) * k); c[1] = 0; c[2] = 255;
  } else {
    c[0] = 255; c[1] = 0; c[2] = Round(255.0 - double(h - 300) * k);
  }
  double e = (s - 100) / 100.0;
  if (e < 0) e = -e;
  for (int32_t& v : c) v = uint8_t(Round(v - double(v - 128) * e));
  const double f = (l - 50) / 50.0;
  if (f > 0)
    for (int32_t& v : c) v = uint8_t(Round(double(255 - v) * f + v));
  else if (f < 0)
    for (int32_t& v : c) v = uint8_t(Round(v * f + v));
  r = uint8_t(c[0]);
  g = uint8_t(c[1]);
  b = uint8_t(c[2]);
}

void RgbToHsl(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& l) {
  RgbToHslLiteral(r, g, b, h, s, l);
}

void HslToRgb(int32_t h, int32_t s, int32_t l, uint8_t& r, uint8_t& g, uint8_t& b) {
  HslToRgbLiteral(h, s, l, r, g, b);
}
