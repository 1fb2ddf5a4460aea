#include "colour/chromaticity.h"

#include <algorithm>

#include "colour/round.h"

namespace {

const ChromaticityKind* KindRow(int32_t kind) {
  return kind >= 1 && kind <= 3 ? &ChromaticityKindTable[kind - 1] : nullptr;
}

// rint for 0 <= v < 2^51: adding 2^52 leaves no fractional bits, and the
// addition rounds to nearest, ties to even, like rint in the default mode.
// Written out so that the compiler can vectorise it without SSE4.1.
inline double RoundNonNegative(double v) {
  constexpr double kShift = 4503599627370496.0;  // 2^52
  return (v + kShift) - kShift;
}

// Products of each matrix column with the 256 byte values, exactly the
// products the literal formula forms.
struct ColumnProducts {
  double byR[3][256];
  double byB[3][256];
};

}  // namespace

bool ChromaticityPixel(int32_t kind, int32_t r, int32_t g, int32_t b, int32_t wd, int32_t hd, int32_t& px,
                       int32_t& py) {
  const ChromaticityKind* row = KindRow(kind);
  if (!row) return false;
  const auto& m = row->m;
  const double x = (m[0][0] * r + m[0][1] * g) + m[0][2] * b;
  const double y = (m[1][0] * r + m[1][1] * g) + m[1][2] * b;
  const double z = (m[2][0] * r + m[2][1] * g) + m[2][2] * b;
  const double s = (x + y) + z;
  const double cx = s == 0 ? 0.0 : x / s;
  const double cy = s == 0 ? 0.0 : y / s;
  px = Round(wd * cx * 1.14) + 48;
  py = hd - Round(hd * cy * 1.14) - 10;
  return px >= 0 && px < wd && py >= 0 && py < hd;
}

void DrawSpectralLocus(uint32_t* words, int32_t wd, int32_t hd) {
  for (const LocusPoint& p : SpectralLocusTable) {
    const int32_t cx = Round(750 * p.x) + 40;
    const int32_t cy = hd - Round(750 * p.y) - 10;
    for (int32_t y = cy - 2; y < cy + 2; ++y) {
      if (y < 0 || y >= hd) continue;
      for (int32_t x = cx - 2; x < cx + 2; ++x) {
        if (x < 0 || x >= wd) continue;
        const bool edge = x == cx - 2 || x == cx + 1 || y == cy - 2 || y == cy + 1;
        words[int64_t(y) * wd + x] = edge ? 0x000000u : 0xFFFFFFu;
      }
    }
  }
}

namespace {

// The plane's loop, written once and compiled for each form below: the same
// products in the same order (no contraction into fused steps, see the
// build's flags), so every form plots the same pixels.
__attribute__((always_inline)) inline void PlanePixels(const double (&m)[3][3], int32_t g, uint32_t* words,
                                                       int32_t wd, int32_t hd) {
  ColumnProducts p;
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) {
      p.byR[c][v] = m[c][0] * v;
      p.byB[c][v] = m[c][2] * v;
    }
  const double gx = m[0][1] * g, gy = m[1][1] * g, gz = m[2][1] * g;
  const double sx = wd, sy = hd;
  const uint32_t plane = uint32_t(g) << 8;
  int32_t index[256];
  for (int32_t b = 0; b < 256; ++b) {
    const double bx = p.byB[0][b], by = p.byB[1][b], bz = p.byB[2][b];
    // Black, the one triple with a zero sum, lands at the origin.
    const int32_t first = (g == 0 && b == 0) ? 1 : 0;
    if (first == 1) {
      const int32_t ox = 48, oy = hd - 10;
      index[0] = (ox < wd && oy >= 0) ? oy * wd + ox : -1;
    }
    for (int32_t r = first; r < 256; ++r) {
      const double x = (p.byR[0][r] + gx) + bx;
      const double y = (p.byR[1][r] + gy) + by;
      const double z = (p.byR[2][r] + gz) + bz;
      const double s = (x + y) + z;
      const double cx = x / s, cy = y / s;
      const int32_t px = int32_t(RoundNonNegative(sx * cx * 1.14)) + 48;
      const int32_t py = hd - int32_t(RoundNonNegative(sy * cy * 1.14)) - 10;
      index[r] = (px < wd && py >= 0) ? py * wd + px : -1;
    }
    const uint32_t colour = (uint32_t(b) << 16) | plane;
    for (int32_t r = 0; r < 256; ++r)
      if (index[r] >= 0) words[index[r]] = colour | uint32_t(r);
  }
}

void PlanePixelsPlain(const double (&m)[3][3], int32_t g, uint32_t* words, int32_t wd, int32_t hd) {
  PlanePixels(m, g, words, wd, hd);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void PlanePixelsAvx2(const double (&m)[3][3], int32_t g, uint32_t* words,
                                                     int32_t wd, int32_t hd) {
  PlanePixels(m, g, words, wd, hd);
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) void PlanePixelsAvx512(
    const double (&m)[3][3], int32_t g, uint32_t* words, int32_t wd, int32_t hd) {
  PlanePixels(m, g, words, wd, hd);
}
#endif

}  // namespace

void PlotChromaticityPlane(int32_t kind, int32_t g, uint32_t* words, int32_t wd, int32_t hd, CpuForm form) {
  const ChromaticityKind* row = KindRow(kind);
  if (!row || wd <= 0 || hd <= 0 || g < 0 || g > 255) return;
  form = std::min(form, MachineCpuForm());
#if defined(__x86_64__)
  if (form >= CpuForm::kAvx512) return PlanePixelsAvx512(row->m, g, words, wd, hd);
  if (form >= CpuForm::kAvx2) return PlanePixelsAvx2(row->m, g, words, wd, hd);
#endif
  PlanePixelsPlain(row->m, g, words, wd, hd);
}

void PlotChromaticityPlane(int32_t kind, int32_t g, uint32_t* words, int32_t wd, int32_t hd) {
  PlotChromaticityPlane(kind, g, words, wd, hd, ActiveCpuForm());
}

void PlotChromaticity(FrameHost& host, int32_t kind, uint32_t* words, int32_t wd, int32_t hd) {
  DiagramStopFlag = false;
  int32_t g = 0;
  while (!DiagramStopFlag) {
    PaintProgressCell(host, 1, 255, g);
    PlotChromaticityPlane(kind, g, words, wd, hd);
    if (g == 255)
      DiagramStopFlag = true;
    else
      ++g;
    if (!host.ProcessEvents()) break;
  }
}
