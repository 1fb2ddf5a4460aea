// From 8-bit RGB to CIE XYZ, xyY, L*a*b* and L*u*v*.
//
//   v = c / 255 (c > 0), else 0
//   sRGB decoding:  v > 0.04045: ((v + 0.055) / 1.055)^2.4;  v <= 0: 0;  else v / 12.92
//   XYZ = M . (100 R, 100 G, 100 B), each row summed left to right    (scale 0..100)
//   xyY: x = X / (X + Y + Z), y = Y / (X + Y + Z), both 0 for a zero sum
//   white of (x, y): (x / y, 1, (1 - x - y) / y), times 100 for the ratios below
//   L*a*b*: f(t) = t^(1/3) if t > 0.00885645168, else (903.3 t + 16) / 116
//           L* = 116 f(Y/Yw) - 16,  a* = 500 (f(X/Xw) - f(Y/Yw)),  b* = 200 (f(Y/Yw) - f(Z/Zw))
//   L*u*v*: L* = 116 (Y/Yw)^(1/3) - 16 if Y/Yw > 0.00885645168, else 903.3 Y/Yw
//           u' = 4X / (X + 15Y + 3Z), v' = 9Y / (X + 15Y + 3Z), and u'w, v'w of the white
//           u* = 13 L* (u' - u'w),  v* = 13 L* (v' - v'w)
//
// The rounded pair 0.00885645168 / 903.3, not the exact CIE fractions
// 216 / 24389 and 24389 / 27: the converter's texts and the inspector's
// values are given to six decimals from these, and the exact pair moves the
// last digits of dark colours. The working space given to the L*a*b*
// and L*u*v* forms picks only the reference white.
#pragma once

#include <cstdint>

#include "colour/working_spaces.h"

double SrgbToLinear(double v);
// v unchanged for an index outside the gamma table (no gamma selected).
double LinearizeChannel(int32_t gamma, double v);

// An 8-bit channel as v in 0..1.
inline double ChannelToUnit(int32_t c) { return c > 0 ? c / 255.0 : 0.0; }

// R, G, B linear on 0..100; a space outside the table writes nothing.
void RgbToXyz(int32_t space, double r, double g, double b, double& x, double& y, double& z);
void XyzToXyY(double x, double y, double z, double& cx, double& cy, double& cY);
// Yw = 1.
void WhitePointXyz(double x, double y, double& xw, double& yw, double& zw);
// X, Y, Z on 0..100; a space outside the table writes nothing.
void XyzToLab(double x, double y, double z, int32_t space, double& l, double& a, double& b);
void XyzToLuv(double x, double y, double z, int32_t space, double& l, double& u, double& v);

// A colour word (R in the low byte) through the sRGB curve into "sRGB D65",
// whatever space is selected elsewhere.
void PixelToXyz(uint32_t word, double& x, double& y, double& z);
