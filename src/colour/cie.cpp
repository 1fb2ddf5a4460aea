/*
 * Converts 8-bit colour words and linear RGB into XYZ, and XYZ on into xyY, L*a*b* and L*u*v*.
 * PixelToXyz chains the sRGB decoding and the matrix step; the other conversions take XYZ from the
 * caller, and the two perceptual ones first derive their white through WhitePointXyz. The
 * functions keep no state, and zero denominators give 0 instead of infinity or NaN.
 */
#include "colour/cie.h"

#include <cmath>

namespace {

constexpr double kLabThreshold = 0.00885645168;
constexpr double kLabSlope = 903.3;
constexpr double kOneThird = 1.0 / 3.0;  // 0.3333333333333333

// A real power; whole exponents by repeated multiplication.
double Power(double base, double exponent) {
  if (exponent == 0.0) return 1.0;
  if (exponent == 1.0) return base;
  if (exponent == 2.0) return base * base;
  return std::pow(base, exponent);
}

// Negative t takes the straight line, so the cube root never sees a negative base. The two
// branches meet near t = 0.008856, where both give about 0.2069 and L* is about 8.
double LabF(double t) {
  if (t > kLabThreshold) return std::pow(t, kOneThird);
  return (kLabSlope * t + 16) / 116;
}

double Ratio(double value, double white) { return white == 0.0 ? 0.0 : value / white; }

bool InTable(int32_t space) { return space >= 0 && space < WorkingSpaceCount; }

}  // namespace

double SrgbToLinear(double v) {
  if (v > 0.04045) return std::pow((v + 0.055) / 1.055, 2.4);
  // Negative input is clipped here, but values above 1 pass through the curve unclipped.
  if (v <= 0) return 0;
  return v / 12.92;
}

double LinearizeChannel(int32_t gamma, double v) {
  if (gamma < 0 || gamma >= GammaChoiceCount) return v;
  const GammaChoice& choice = GammaChoiceTable[gamma];
  return choice.srgbCurve ? SrgbToLinear(v) : Power(v, choice.exponent);
}

void RgbToXyz(int32_t space, double r, double g, double b, double& x, double& y, double& z) {
  if (!InTable(space)) return;
  const auto& m = WorkingSpaceTable[space].m;
  // The brackets fix the order of summing; regrouping could change the last bits of the result.
  x = (m[0][0] * r + m[0][1] * g) + m[0][2] * b;
  y = (m[1][0] * r + m[1][1] * g) + m[1][2] * b;
  z = (m[2][0] * r + m[2][1] * g) + m[2][2] * b;
}

void XyzToXyY(double x, double y, double z, double& cx, double& cy, double& cY) {
  const double s = (x + y) + z;
  if (s == 0) {
    cx = 0;
    cy = 0;
  } else {
    cx = x / s;
    cy = y / s;
  }
  cY = y;
}

void WhitePointXyz(double x, double y, double& xw, double& yw, double& zw) {
  yw = 1;
  if (y == 0) {
    xw = 0;
    zw = 0;
  } else {
    xw = x * 1 / y;
    zw = (1 - x - y) * 1 / y;
  }
}

void XyzToLab(double x, double y, double z, int32_t space, double& l, double& a, double& b) {
  if (!InTable(space)) return;
  const Illuminant white = WorkingSpaceTable[space].white;
  double xw, yw, zw;
  WhitePointXyz(white.x, white.y, xw, yw, zw);
  // X, Y and Z arrive on 0..100, so the white must be on the same scale before the ratios.
  xw *= 100;
  yw *= 100;
  zw *= 100;
  const double fx = LabF(Ratio(x, xw)), fy = LabF(Ratio(y, yw)), fz = LabF(Ratio(z, zw));
  l = 116 * fy - 16;
  a = (fx - fy) * 500;
  b = (fy - fz) * 200;
}

void XyzToLuv(double x, double y, double z, int32_t space, double& l, double& u, double& v) {
  if (!InTable(space)) return;
  const Illuminant white = WorkingSpaceTable[space].white;
  double xw, yw, zw;
  WhitePointXyz(white.x, white.y, xw, yw, zw);
  const double dw = (xw + 15 * yw) + 3 * zw;
  const double uw = dw == 0 ? 0.0 : 4 * xw / dw;
  const double vw = dw == 0 ? 0.0 : 9 * yw / dw;
  xw *= 100;
  yw *= 100;
  zw *= 100;
  const double yr = Ratio(y, yw);
  l = yr > kLabThreshold ? 116 * std::pow(yr, kOneThird) - 16 : kLabSlope * yr;
  const double d = (x + 15 * y) + 3 * z;
  const double up = d == 0 ? 0.0 : 4 * x / d;
  const double vp = d == 0 ? 0.0 : 9 * y / d;
  // For black, up is 0 and the difference is -uw, but l is 0 too, so u and v still come out as
  // zero.
  u = (up - uw) * (13 * l);
  v = (vp - vw) * (13 * l);
}

void PixelToXyz(uint32_t word, double& x, double& y, double& z) {
  // The curve works on 0..1, so the factor 100 comes after decoding: byte 255 gives 100.
  const double r = SrgbToLinear(ChannelToUnit(int32_t(word & 255))) * 100;
  const double g = SrgbToLinear(ChannelToUnit(int32_t((word >> 8) & 255))) * 100;
  const double b = SrgbToLinear(ChannelToUnit(int32_t((word >> 16) & 255))) * 100;
  RgbToXyz(SrgbD65Space, r, g, b, x, y, z);
}
