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

#include <algorithm>
#include <cstdint>

#include "colour/cpu_form.h"

struct Hsl {
  int32_t h, s, l;
};

// The formulas as written, one double operation after another.
void RgbToHslLiteral(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& l);
void HslToRgbLiteral(int32_t h, int32_t s, int32_t l, uint8_t& r, uint8_t& g, uint8_t& b);

// The fast forms read small tables of the literal formulas' results, built
// at compile time in hsl.cpp: constant data, safe to read from any thread and
// ready before any code runs.
//
// RgbToHsl: L depends only on max + min and S only on (max, min). H lies in
// the 60-degree sector that the order of the channels picks: base + q or
// base - q, q = round(60 (mid - min) / d) with d = max - min, here in whole
// numbers. The double formula gives the same q except where 60 (mid - min) / d
// is an exact half and its rounding errors fall either way; for those colours
// (1.5 % of all) one bit per colour, taken from the literal form, says
// whether it gives q or q - 1.
constexpr int32_t RgbToHslTieSlots = 364;   // pairs (d, mid - min) on a half
constexpr int32_t RgbToHslTieBytes = 31344;  // one bit per colour of a half

struct RgbToHslTables {
  int32_t sectorBase[8];         // by the sector code in RgbToHsl: 0, 120, 240 or 360
  int32_t sectorSign[8];         // +1 or -1
  int8_t sectorRank[8];          // the code's place among the six, for tieBits
  uint8_t lightness[512];        // by max + min
  uint8_t saturation[256][256];  // by [d][min]
  uint8_t hueStep[256][256];     // by [d][mid - min]: q, or 0x80 + the half's number in d
  uint16_t tieFirst[256];        // by d: its first half's slot
  uint32_t tieBitBase[RgbToHslTieSlots];  // by slot: the first bit of its colours
  // By slot, code, min: 1 where H is base + sign (q - 1); every read is
  // checked to stay inside in hsl.cpp.
  uint8_t tieBits[RgbToHslTieBytes];
};
extern const RgbToHslTables kRgbToHslTables;

// HslToRgb: its three rounded stages are functions of small integers, the
// saturated hue ramp of H, the pull to grey of (S, channel) and the pull to
// white or black of (L, channel). Each stage yields bytes, which index the
// next table.
struct HslToRgbTables {
  uint8_t ramp[361][4];          // by H: R, G, B of the saturated hue, and a pad byte
  uint8_t saturation[101][256];  // by [S][channel]
  uint8_t lightness[101][256];   // by [L][channel]
};
extern const HslToRgbTables kHslToRgbTables;

// Equal to the literal forms on every input; these are the ones to call.
inline void RgbToHsl(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& l) {
  if (uint32_t(r | g | b) > 255) return RgbToHslLiteral(r, g, b, h, s, l);
  const RgbToHslTables& t = kRgbToHslTables;
  // Channels compared as 8 v + id, ids red 3, green 1, blue 0: a tie for the
  // maximum goes to red, then green, as in the literal form, and the ids of
  // the maximum and minimum come out of their difference as the sector code
  // 3 + id(max) - id(min). No branches: the order changes often in a picture.
  const uint32_t re = uint32_t(r) * 8 + 3, ge = uint32_t(g) * 8 + 1, be = uint32_t(b) * 8;
  const uint32_t lowGB = std::min(ge, be), highGB = ge + be - lowGB;
  const uint32_t maxE = std::max(re, highGB), minE = std::min(re, lowGB);
  const uint32_t spread = maxE - minE + 3;  // 8 d + code
  const uint32_t code = spread & 7, d = spread >> 3, min = minE >> 3;
  const uint32_t a = uint32_t(r + g + b) - d - 3 * min;  // mid - min
  int32_t q = t.hueStep[d][a];
  if (q & 0x80) [[unlikely]] {
    const uint32_t at = t.tieBitBase[t.tieFirst[d] + (q & 0x7F)] +
                        uint32_t(t.sectorRank[code]) * (256 - d) + min;
    q = int32_t((120 * a + d) / (2 * d)) - ((t.tieBits[at >> 3] >> (at & 7)) & 1);
  }
  h = t.sectorBase[code] + q * t.sectorSign[code];
  s = t.saturation[d][min];
  l = t.lightness[d + 2 * min];
}

// RgbToHsl of n colour words (red in the low byte; the top byte is ignored)
// at once, H, S, L into three arrays. Where the processor has AVX-512,
// sixteen colours are worked together, where it has AVX2 eight, by the same
// steps; the result is RgbToHsl's in every case.
// RgbToHslRowAs runs the form a given CpuForm would run (at most the
// processor's), for the proofs and the benchmarks.
void RgbToHslRow(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l);
void RgbToHslRowAs(CpuForm form, const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l);
void RgbToHslRowScalar(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l);

inline void HslToRgb(int32_t h, int32_t s, int32_t l, uint8_t& r, uint8_t& g, uint8_t& b) {
  if (uint32_t(h) > 360 || uint32_t(s) > 100 || uint32_t(l) > 100) {
    r = g = b = 0;
    return;
  }
  const HslToRgbTables& t = kHslToRgbTables;
  const uint8_t* ramp = t.ramp[h];
  const uint8_t* sat = t.saturation[s];
  const uint8_t* lum = t.lightness[l];
  r = lum[sat[ramp[0]]];
  g = lum[sat[ramp[1]]];
  b = lum[sat[ramp[2]]];
}

// HslToRgb of n triples at once, each colour word (red in the low byte, top
// byte 0) into colours; black for a triple out of range. Where the
// processor has AVX-512, 32 triples are worked together in 16-bit whole
// numbers; the result is HslToRgb's in every case. HslToRgbRowAs runs the
// form a given CpuForm would run (at most the processor's).
void HslToRgbRow(const int32_t* h, const int32_t* s, const int32_t* l, int32_t n, uint32_t* colours);
void HslToRgbRowAs(CpuForm form, const int32_t* h, const int32_t* s, const int32_t* l, int32_t n,
                   uint32_t* colours);
void HslToRgbRowScalar(const int32_t* h, const int32_t* s, const int32_t* l, int32_t n,
                       uint32_t* colours);

inline double LumSRGB(uint8_t r, uint8_t g, uint8_t b) {
  return (0.2126 * double(r) + 0.7152 * double(g)) + 0.0722 * double(b);
}
inline double LumY(uint8_t r, uint8_t g, uint8_t b) {
  return (0.299 * double(r) + 0.587 * double(g)) + 0.114 * double(b);
}
inline double LumY(double r, double g, double b) { return (0.299 * r + 0.587 * g) + 0.114 * b; }
