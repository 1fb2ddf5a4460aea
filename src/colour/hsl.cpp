// RGB <-> HSL. The literal forms follow the definition step by step; the
// tables of the fast forms are filled, at compile time, with the same double
// operations in the same order, and the fast forms must stay equal to the
// literal ones on every input.
#include "colour/hsl.h"

#include <algorithm>

#include "colour/cpu_form.h"
#include "colour/lanes.h"
#include "colour/round.h"

namespace {

// The literal form's steps, shared by the runtime form and the tables built
// at compile time.
constexpr void RgbToHslSteps(int32_t R, int32_t G, int32_t B, int32_t& h, int32_t& s, int32_t& l) {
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

}  // namespace

void RgbToHslLiteral(int32_t R, int32_t G, int32_t B, int32_t& h, int32_t& s, int32_t& l) {
  RgbToHslSteps(R, G, B, h, s, l);
}

namespace {

// The first stage of HslToRgb: the saturated hue ramp of H in 0..360, with
// k = 255 / 60; the differences H - 60 and so on are whole numbers.
constexpr void HueRamp(int32_t h, int32_t c[3]) {
  constexpr double k = 4.25;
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
}

}  // namespace

void HslToRgbLiteral(int32_t h, int32_t s, int32_t l, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = g = b = 0;
  if (h < 0 || h > 360 || s < 0 || s > 100 || l < 0 || l > 100) return;
  int32_t c[3];
  HueRamp(h, c);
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

namespace {

// The number of pairs (d, mid - min) on a half, and of their colours over the six sectors.
constexpr bool TieCountsMatch() {
  int32_t slots = 0;
  uint32_t bits = 0;
  for (int32_t d = 1; d <= 255; ++d)
    for (int32_t a = 0; a <= d; ++a)
      if ((120 * a + d) % (2 * d) == 0) {
        ++slots;
        bits += 6 * uint32_t(256 - d);
      }
  return slots == RgbToHslTieSlots && (bits + 7) / 8 == RgbToHslTieBytes;
}
static_assert(TieCountsMatch());

constexpr RgbToHslTables BuildRgbToHslTables() {
  RgbToHslTables t{};
  // (max + min) / 510 is never within 1/102 of a half percent, so the
  // rounding errors of the double sum never show and any pair with the sum
  // gives its L.
  for (int32_t sum = 0; sum <= 510; ++sum) {
    const double max = (sum - sum / 2) / 255.0, min = (sum / 2) / 255.0;
    const double lum = (max + min) * 0.5;
    t.lightness[sum] = uint8_t(Round(lum * 100.0));
  }
  // S of max = lo + d, min = lo; the row d = 0 (grey) stays 0, as do
  // hueStep[0][0] and its H.
  for (int32_t d = 1; d <= 255; ++d)
    for (int32_t lo = 0; lo + d <= 255; ++lo) {
      const double max = (lo + d) / 255.0, min = lo / 255.0;
      const double lum = (max + min) * 0.5;
      const double range = max - min;
      const double sat = lum < 0.5 ? range / (max + min) : range / ((2.0 - max) - min);
      t.saturation[d][lo] = uint8_t(Round(sat * 100.0));
    }
  // The code is 3 + id(max) - id(min). Red takes its formula when r is the
  // maximum, green when g is and r is not, blue otherwise; the sign is that of
  // g - b, b - r or r - g. Where the minimum ties (g = b under red, say) the
  // minimum prefers blue, then green, so q = 0 comes with the sign whose base
  // is right: red with g = b gives 0, not 360.
  struct Sector {
    int32_t code, base, sign;
  };
  constexpr Sector sectors[] = {
      {3 + 3 - 0, 0, +1},    // red max, blue min: g - b >= 0
      {3 + 3 - 1, 360, -1},  // red max, green min: g - b < 0
      {3 + 1 - 3, 120, +1},  // green max, red min: b - r > 0
      {3 + 1 - 0, 120, -1},  // green max, blue min: b - r <= 0
      {3 + 0 - 1, 240, +1},  // blue max, green min: r - g >= 0
      {3 + 0 - 3, 240, -1},  // blue max, red min: r - g < 0
  };
  for (const Sector& s : sectors) {
    t.sectorBase[s.code] = s.base;
    t.sectorSign[s.code] = s.sign;
  }
  // q = floor((120 a + d) / (2 d)) rounds 60 a / d to nearest, and a half
  // is where 2 d divides 120 a + d. A half's entry is 0x80 plus its number
  // among the halves of its d; the literal form's answer for each colour of
  // a half, q or q - 1, is one bit of tieBits.
  constexpr int32_t rank[8] = {0, 1, 2, -1, 3, 4, 5, -1};
  for (int32_t code = 0; code < 8; ++code) t.sectorRank[code] = int8_t(rank[code]);
  int32_t slot = 0;
  uint32_t bit = 0;
  for (int32_t d = 1; d <= 255; ++d) {
    t.tieFirst[d] = uint16_t(slot);
    int32_t j = 0;
    for (int32_t a = 0; a <= d; ++a) {
      const int32_t n = 120 * a + d;
      if (n % (2 * d) != 0) {
        t.hueStep[d][a] = uint8_t(n / (2 * d));
        continue;
      }
      t.hueStep[d][a] = uint8_t(0x80 | j++);
      t.tieBitBase[slot++] = bit;
      const int32_t q = n / (2 * d);
      for (const Sector& sec : sectors)
        for (int32_t lo = 0; lo + d <= 255; ++lo) {
          // The colour of this sector with min lo, max lo + d, mid lo + a.
          const int32_t hi = lo + d, mid = lo + a;
          int32_t c[3] = {};  // r, g, b
          switch (sec.code) {
            case 6: c[0] = hi; c[1] = mid; c[2] = lo; break;
            case 5: c[0] = hi; c[2] = mid; c[1] = lo; break;
            case 1: c[1] = hi; c[2] = mid; c[0] = lo; break;
            case 4: c[1] = hi; c[0] = mid; c[2] = lo; break;
            case 2: c[2] = hi; c[0] = mid; c[1] = lo; break;
            default: c[2] = hi; c[1] = mid; c[0] = lo; break;
          }
          int32_t h = 0, s = 0, l = 0;
          RgbToHslSteps(c[0], c[1], c[2], h, s, l);
          const uint32_t at = bit + uint32_t(t.sectorRank[sec.code]) * uint32_t(256 - d) + uint32_t(lo);
          if (h == sec.base + sec.sign * (q - 1)) t.tieBits[at >> 3] |= uint8_t(1u << (at & 7));
        }
      bit += 6 * uint32_t(256 - d);
    }
  }
  return t;
}

// Each stage of the literal form for every value that can reach it.
constexpr HslToRgbTables BuildHslToRgbTables() {
  HslToRgbTables t{};
  for (int32_t h = 0; h <= 360; ++h) {
    int32_t c[3];
    HueRamp(h, c);
    for (int i = 0; i < 3; ++i) t.ramp[h][i] = uint8_t(c[i]);
  }
  for (int32_t s = 0; s <= 100; ++s) {
    double e = (s - 100) / 100.0;
    if (e < 0) e = -e;
    for (int32_t v = 0; v <= 255; ++v) t.saturation[s][v] = uint8_t(Round(v - double(v - 128) * e));
  }
  for (int32_t l = 0; l <= 100; ++l) {
    const double f = (l - 50) / 50.0;
    for (int32_t v = 0; v <= 255; ++v)
      t.lightness[l][v] = f > 0   ? uint8_t(Round(double(255 - v) * f + v))
                          : f < 0 ? uint8_t(Round(v * f + v))
                                  : uint8_t(v);
  }
  return t;
}

}  // namespace

constexpr RgbToHslTables kRgbToHslTables = BuildRgbToHslTables();
constexpr HslToRgbTables kHslToRgbTables = BuildHslToRgbTables();

namespace {

// Every read of RgbToHsl stays inside its table: the sector code is below 8,
// max + min below 511, d and min bytes, mid - min at most d, and for a half
// its slot below RgbToHslTieSlots and its bit, for each of the six sector
// ranks and each min up to 255 - d, below the bits of tieBits.
constexpr bool TieReadsInBounds() {
  const RgbToHslTables& t = kRgbToHslTables;
  for (int32_t d = 1; d <= 255; ++d)
    for (int32_t a = 0; a <= d; ++a) {
      if (!(t.hueStep[d][a] & 0x80)) continue;
      const int32_t slot = t.tieFirst[d] + (t.hueStep[d][a] & 0x7F);
      if (slot >= RgbToHslTieSlots) return false;
      const uint32_t last = t.tieBitBase[slot] + 5 * uint32_t(256 - d) + uint32_t(255 - d);
      if (last >> 3 >= uint32_t(RgbToHslTieBytes)) return false;
    }
  return true;
}
static_assert(TieReadsInBounds());

}  // namespace

void RgbToHslRowScalar(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t c = colours[i];
    RgbToHsl(int32_t(c & 255), int32_t((c >> 8) & 255), int32_t((c >> 16) & 255), h[i], s[i], l[i]);
  }
}

namespace {

// v / 255.0 for every byte, the literal form's first step.
struct ByteFractions {
  double of[256];
};
constexpr ByteFractions MakeByteFractions() {
  ByteFractions f{};
  for (int32_t v = 0; v < 256; ++v) f.of[v] = v / 255.0;
  return f;
}
constexpr ByteFractions kByteFractions = MakeByteFractions();

// By the sector code of RgbToHsl: the channels (0 red, 1 green, 2 blue)
// whose difference the literal form divides by max - min, and the sector's
// 0, 2 or 4. Codes 3 and 7 (grey) never reach it.
struct HueTerms {
  uint8_t first[8], second[8];
  double add[8];
};
constexpr HueTerms kHueTerms = {
    {0, 2, 0, 0, 2, 1, 1, 0},  // blue max: red - green; green max: blue - red; red max: green - blue
    {1, 0, 1, 0, 0, 2, 2, 0},
    {4.0, 2.0, 4.0, 0.0, 2.0, 0.0, 0.0, 0.0}};

// H and S of a colour on an exact half, by the literal form's double steps
// on the fractions of its channels (the sector known from the whole
// numbers, so no branch on it): at a half the tables of RgbToHsl are read
// far apart, and among a pass's streams of pixels each read would go to
// memory.
inline void MendHalf(uint32_t colour, int32_t& h, int32_t& s) {
  const uint32_t v[3] = {colour & 255, (colour >> 8) & 255, (colour >> 16) & 255};
  const uint32_t re = v[0] * 8 + 3, ge = v[1] * 8 + 1, be = v[2] * 8;
  const uint32_t lowGB = std::min(ge, be), highGB = ge + be - lowGB;
  const uint32_t maxE = std::max(re, highGB), minE = std::min(re, lowGB);
  const uint32_t code = (maxE - minE + 3) & 7;
  const double* f = kByteFractions.of;
  const double max = f[maxE >> 3], min = f[minE >> 3];
  const double d = max - min;
  double hue = (f[v[kHueTerms.first[code]]] - f[v[kHueTerms.second[code]]]) / d + kHueTerms.add[code];
  hue = hue / 6.0;
  hue = hue < 0 ? hue + 1.0 : hue;
  const double lum = (max + min) * 0.5;
  const double sat = d / (lum < 0.5 ? max + min : (2.0 - max) - min);
  h = Round(hue * 360.0);
  s = Round(sat * 100.0);
}

// H and S of the listed columns.
inline void MendHalves(const uint32_t* colours, const int32_t* at, int32_t count, int32_t* h, int32_t* s) {
  for (int32_t j = 0; j < count; ++j) {
    const int32_t k = at[j];
    MendHalf(colours[k], h[k], s[k]);
  }
}

// How many columns on a half the lanes list before they are mended.
constexpr int32_t kHalvesHeld = 256;

#if defined(QUORVEL_LANES)
// Appends first + k for each lane k of m that is all ones, in order, and
// says how many. Every lane's slot is written: the list needs room for N
// more.
__attribute__((target("avx512f"))) inline int32_t AppendSetLanes(const Lanes<uint32_t, 16>& m,
                                                                 int32_t first, int32_t* out) {
  const __mmask16 bits = _mm512_test_epi32_mask(__m512i(m), __m512i(m));
  const __m512i columns = _mm512_add_epi32(
      _mm512_set1_epi32(first), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  // The compress into a register, then a plain store: compressing straight
  // to memory is slow on some processors.
  _mm512_storeu_si512(out, _mm512_maskz_compress_epi32(bits, columns));
  return __builtin_popcount(bits);
}

// Eight lanes have no compress: the order of the set lanes, by mask, from a
// table of 256.
struct SetLaneOrders {
  uint8_t lane[256][8];
};
constexpr SetLaneOrders MakeSetLaneOrders() {
  SetLaneOrders o{};
  for (int32_t m = 0; m < 256; ++m) {
    int32_t n = 0;
    for (int32_t k = 0; k < 8; ++k)
      if (m >> k & 1) o.lane[m][n++] = uint8_t(k);
  }
  return o;
}
constexpr SetLaneOrders kSetLaneOrders = MakeSetLaneOrders();

__attribute__((target("avx2"))) inline int32_t AppendSetLanes(const Lanes<uint32_t, 8>& m, int32_t first,
                                                              int32_t* out) {
  const uint32_t bits = LaneBits(m);
  const __m256i order =
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kSetLaneOrders.lane[bits])));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_add_epi32(_mm256_set1_epi32(first), order));
  return __builtin_popcount(bits);
}
#endif

// The scalar form's steps on N lanes, without table reads: a gather costs
// more than the whole of the rest. q = floor((120 a + d) / (2 d)) and
// S = floor((200 d + den) / (2 den)), den = max + min below 255 and
// 510 - (max + min) from there, are quotients of whole numbers below 2^16 (at
// most 200 * 255 + 255) by divisors up to 510: a single-precision division
// of two such numbers is exact where the quotient is whole and otherwise off
// by less than 101 * 2^-24, while a quotient that is not whole lies at least
// 1/510 from one, so its truncation is the integer quotient. A lane whose
// quotient is whole is on an exact half of H or S (four colours in a
// hundred), where the double formula's rounding errors decide: those lanes
// are listed and mended after the blocks by the double steps themselves. L is the whole-number formula the lightness table holds,
// floor((20 (max + min) + 51) / 102), the division done as a multiplication
// by 10281 / 2^20 (checked below for every max + min).
template <int N>
inline void RgbToHslBlocks(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
  using U = Lanes<uint32_t, N>;
  using I = Lanes<int32_t, N>;
  using F = Lanes<float, N>;
  const RgbToHslTables& t = kRgbToHslTables;
  U base = {}, sign = {};
  for (int32_t k = 0; k < 8; ++k) {
    base[k] = uint32_t(t.sectorBase[k]);
    sign[k] = uint32_t(t.sectorSign[k]);
  }
  // The columns on an exact half, mended once the lanes have passed them.
  int32_t halfAt[kHalvesHeld + N];
  int32_t halfCount = 0;
  int32_t i = 0;
  for (; i + N <= n; i += N) {
    U c;
    LoadLanes(c, colours + i);
    // The channels as 8 v + id, as in RgbToHsl.
    const U re = ((c & 0xFFu) << 3) + 3u, ge = (((c >> 8) & 0xFFu) << 3) + 1u, be = ((c >> 16) & 0xFFu) << 3;
    const U highGB = ge > be ? ge : be, lowGB = ge > be ? be : ge;
    const U maxE = re > highGB ? re : highGB, minE = re < lowGB ? re : lowGB;
    const U spread = maxE - minE + 3u;
    const U code = spread & 7u, d = spread >> 3, mn = minE >> 3;
    const U a = ((re + ge + be) >> 3) - d - 3u * mn;  // the ids add up to 4, below 8
    const U twoMaxMin = d + 2u * mn;
    const U colourful = U(d != 0u);
    // H: q over d; a grey colour (d = 0) divides 0 by 1.
    const U hueDivisor = (2u * d) | (~colourful & 1u);
    const U hueNumerator = 120u * a + d;
    const U q = U(__builtin_convertvector(
        __builtin_convertvector(I(hueNumerator), F) / __builtin_convertvector(I(hueDivisor), F), I));
    // S over den, 0 for grey.
    const U den = twoMaxMin < 255u ? twoMaxMin : 510u - twoMaxMin;
    const U satDivisor = den != 0u ? 2u * den : U{} + 1u;
    const U satNumerator = 200u * d + den;
    const U sat = colourful & U(__builtin_convertvector(
        __builtin_convertvector(I(satNumerator), F) / __builtin_convertvector(I(satDivisor), F), I));
    const U lum = ((20u * twoMaxMin + 51u) * 10281u) >> 20;
    U hueBase, hueSign;
    PermuteLanes(base, code, hueBase);
    PermuteLanes(sign, code, hueSign);
    StoreLanes(h + i, hueBase + q * hueSign);
    StoreLanes(s + i, sat);
    StoreLanes(l + i, lum);
    const U halves = colourful & (U(q * hueDivisor == hueNumerator) | U(sat * satDivisor == satNumerator));
    halfCount += AppendSetLanes(halves, i, halfAt + halfCount);
    if (halfCount > kHalvesHeld) [[unlikely]] {
      MendHalves(colours, halfAt, halfCount, h, s);
      halfCount = 0;
    }
  }
  MendHalves(colours, halfAt, halfCount, h, s);
}

// The whole blocks of N, then the last columns in lanes too, from a padded
// copy: the plain form's table reads would wait on memory.
template <int N>
inline void RgbToHslLanes(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
  const int32_t whole = n - n % N;
  RgbToHslBlocks<N>(colours, whole, h, s, l);
  if (whole == n) return;
  uint32_t padded[N] = {};
  int32_t ph[N], ps[N], pl[N];
  std::copy(colours + whole, colours + n, padded);
  RgbToHslBlocks<N>(padded, N, ph, ps, pl);
  std::copy(ph, ph + (n - whole), h + whole);
  std::copy(ps, ps + (n - whole), s + whole);
  std::copy(pl, pl + (n - whole), l + whole);
}

constexpr bool LightnessProductHolds() {
  for (uint32_t sum = 0; sum <= 510; ++sum)
    if (((20 * sum + 51) * 10281) >> 20 != kRgbToHslTables.lightness[sum]) return false;
  return true;
}
static_assert(LightnessProductHolds());

}  // namespace

#if defined(QUORVEL_LANES)
QUORVEL_LANES_AVX2 void RgbToHslRowAvx2(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s,
                                        int32_t* l) {
  RgbToHslLanes<8>(colours, n, h, s, l);
}
QUORVEL_LANES_AVX512 void RgbToHslRowAvx512(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s,
                                            int32_t* l) {
  RgbToHslLanes<16>(colours, n, h, s, l);
}
#endif

void RgbToHslRowAs(CpuForm form, const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
#if defined(QUORVEL_LANES)
  form = std::min(form, MachineCpuForm());
  if (form >= CpuForm::kAvx512) return RgbToHslRowAvx512(colours, n, h, s, l);
  if (form >= CpuForm::kAvx2) return RgbToHslRowAvx2(colours, n, h, s, l);
#else
  (void)form;
#endif
  RgbToHslRowScalar(colours, n, h, s, l);
}

void RgbToHslRow(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
  RgbToHslRowAs(ActiveCpuForm(), colours, n, h, s, l);
}

void HslToRgbRowScalar(const int32_t* h, const int32_t* s, const int32_t* l, int32_t n,
                       uint32_t* colours) {
  for (int32_t i = 0; i < n; ++i) {
    uint8_t r, g, b;
    HslToRgb(h[i], s[i], l[i], r, g, b);
    colours[i] = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
  }
}

namespace {

// The stages of HslToRgb in whole numbers: saturation
// (s v + 128 (100 - s)) / 100, lightness (255 (l - 50) + (100 - l) u) / 50
// from L = 50 up and l u / 50 below, each rounded to nearest, ties to even.
// The double forms are within 10^-12 of these, so they round alike except on
// an exact half, and there they round to even too, save for a few pairs
// (L, channel) of the lightness stage: those are listed here, from the
// tables, with the step the table takes from the whole number.
constexpr int32_t RoundHalfEven(int32_t n, int32_t d) {
  const int32_t q = n / d, r = n % d;
  return 2 * r > d || (2 * r == d && (q & 1)) ? q + 1 : q;
}
constexpr int32_t SaturationStage(int32_t s, int32_t v) { return RoundHalfEven(s * v + 128 * (100 - s), 100); }
constexpr int32_t LightnessStage(int32_t l, int32_t u) {
  return RoundHalfEven(l >= 50 ? 255 * (l - 50) + (100 - l) * u : l * u, 50);
}

constexpr bool SaturationStageWhole() {
  for (int32_t s = 0; s <= 100; ++s)
    for (int32_t v = 0; v <= 255; ++v)
      if (kHslToRgbTables.saturation[s][v] != SaturationStage(s, v)) return false;
  return true;
}
static_assert(SaturationStageWhole());

constexpr int32_t CountLightnessExceptions() {
  int32_t n = 0;
  for (int32_t l = 0; l <= 100; ++l)
    for (int32_t u = 0; u <= 255; ++u) n += kHslToRgbTables.lightness[l][u] != LightnessStage(l, u);
  return n;
}
constexpr int32_t LightnessExceptionCount = CountLightnessExceptions();
static_assert(LightnessExceptionCount <= 4, "one comparison per exception, channel and lane");

// Each exception as l * 256 + u, and the table's value less the whole number's.
struct LightnessExceptions {
  int32_t key[LightnessExceptionCount];
  int32_t step[LightnessExceptionCount];
};
constexpr LightnessExceptions ListLightnessExceptions() {
  LightnessExceptions list{};
  int32_t n = 0;
  for (int32_t l = 0; l <= 100; ++l)
    for (int32_t u = 0; u <= 255; ++u)
      if (kHslToRgbTables.lightness[l][u] != LightnessStage(l, u)) {
        list.key[n] = l * 256 + u;
        list.step[n++] = kHslToRgbTables.lightness[l][u] - LightnessStage(l, u);
      }
  return list;
}
constexpr LightnessExceptions kLightnessExceptions = ListLightnessExceptions();


// The low channel never meets an exception, so only the middle and the high
// one are looked at; each exception is one step up or down.
constexpr bool ExceptionsSpareTheLowChannel() {
  for (int32_t i = 0; i < LightnessExceptionCount; ++i) {
    if (kLightnessExceptions.step[i] != 1 && kLightnessExceptions.step[i] != -1) return false;
    for (int32_t s = 0; s <= 100; ++s)
      if (kLightnessExceptions.key[i] % 256 == SaturationStage(s, 0)) return false;
  }
  return true;
}
static_assert(ExceptionsSpareTheLowChannel());

}  // namespace
namespace {

// n / D rounded to nearest, ties to even, on 16-bit lanes, for D = 100 and n
// up to 25500 or D = 50 and n up to 12750 (the largest numerators of the two
// stages): with m = n + D / 2, floor(m / 100) is the top half of m * 41944
// shifted right by 6, and floor(m / 50) the same by 5 (41944 is 2^22 / 100
// rounded up; checked below over the whole range); a zero remainder marks
// the exact half, which goes to the even neighbour.
constexpr uint32_t kQuotientFactor = 41944;
template <uint32_t D>
constexpr uint32_t QuotientShift() {
  static_assert(D == 100 || D == 50);
  return D == 100 ? 6 : 5;
}
template <uint32_t D>
constexpr bool QuotientProductHolds(uint32_t largest) {
  for (uint32_t m = 0; m <= largest + D / 2; ++m)
    if ((m * kQuotientFactor) >> (16 + QuotientShift<D>()) != m / D) return false;
  return true;
}
static_assert(QuotientProductHolds<100>(25500) && QuotientProductHolds<50>(12750));

// `divisor` holds D in every lane: a register, not a constant, so that the
// remainder takes one multiplication rather than the compiler's chain of
// shifts and additions for a constant factor.
template <uint32_t D, typename U>
inline void RoundedQuotient(const U& n, const U& divisor, U& q) {
  const U m = n + uint16_t(D / 2);
  MultiplyHigh(m, U{} + uint16_t(kQuotientFactor), q);
  q >>= QuotientShift<D>();
  q &= ~(U(m == q * divisor) & 1);
}
// D in every lane, kept from the optimiser's view of its value.
template <typename U>
inline void OpaqueLanes(U& v, uint16_t value) {
  v = U{} + value;
  __asm__("" : "+m"(v));
}

// The ramp's sector k = (H - 1) / 60 (0 for H = 0), as the top half of
// (H - 1) * 1093 (1093 is 2^16 / 60 rounded up), puts one channel at 255
// (high), one at 0 (low) and the middle one at 17 t / 4 or 255 - 17 t / 4,
// t = H - 60 k, rounded to nearest, ties to even. By sector, the shift of
// each channel into the colour word: 0 red, 8 green, 16 blue.
struct SectorShifts {
  uint16_t low[6], middle[6], high[6];
};
constexpr SectorShifts kSectorShifts = {
    {16, 16, 0, 0, 8, 8},   // blue, blue, red, red, green, green
    {8, 0, 16, 8, 0, 16},   // green rising, red falling, blue rising, ...
    {0, 8, 8, 16, 16, 0}};  // red, green, green, blue, blue, red

constexpr uint32_t RampSector(uint32_t h) { return ((h - (h != 0)) * 1093) >> 16; }
constexpr uint32_t RampMiddle(uint32_t h) {
  const uint32_t k = RampSector(h), rising = 17 * (h - 60 * k);
  const uint32_t quarters = k & 1 ? 1020 - rising : rising, whole = quarters >> 2;
  return whole + (((quarters & 3) + (whole & 1) + 1) >> 2);
}
// Every hue's ramp, as the table of the literal form holds it.
constexpr bool RampSectorsHold() {
  for (uint32_t h = 0; h <= 360; ++h) {
    const uint32_t k = RampSector(h);
    if (k > 5) return false;
    const uint8_t* ramp = kHslToRgbTables.ramp[h];
    if (ramp[kSectorShifts.low[k] / 8] != 0 || ramp[kSectorShifts.high[k] / 8] != 255 ||
        ramp[kSectorShifts.middle[k] / 8] != RampMiddle(h))
      return false;
  }
  return true;
}
static_assert(RampSectorsHold());

// The saturation stage of the ramp's two ends, 0 and 255, by S: the low and
// the high channel of every colour. 128 entries, the reach of a byte
// permute over two registers; S is at most 100 where it is read.
struct RampEnds {
  uint8_t low[128], high[128];
};
constexpr RampEnds MakeRampEnds() {
  RampEnds ends{};
  for (int32_t s = 0; s <= 100; ++s) {
    ends.low[s] = uint8_t(SaturationStage(s, 0));
    ends.high[s] = uint8_t(SaturationStage(s, 255));
  }
  return ends;
}
constexpr RampEnds kRampEnds = MakeRampEnds();

// The exceptions met by a channel whose saturation stage is u.
template <typename U>
inline void MendExceptions(U& channel, const U& u, const U& l256) {
  const U key = l256 + u;
  // A comparison gives -1 where it holds: a step of +1 subtracts it.
  for (int32_t i = 0; i < LightnessExceptionCount; ++i) {
    const U at = U(key == uint16_t(kLightnessExceptions.key[i]));
    if (kLightnessExceptions.step[i] > 0)
      channel -= at;
    else
      channel += at;
  }
}

// HslToRgb on N lanes of 16 bits: the ramp's three channels, their
// saturation stage (the ends' from a byte permute, as they depend on S
// alone), their lightness stage, and the sector's factors into the words
// R + 256 G and B. Lanes out of range come out black.
template <int N>
inline void HslToRgbBlocks(const int32_t* h, const int32_t* s, const int32_t* l, int32_t n,
                           uint32_t* colours) {
  using U = Lanes<uint16_t, N>;
  // By sector, each channel's factor into R + 256 G: 2^shift, the channel
  // that goes to blue getting 2^16, which is 0 in 16 bits.
  U lowFactor = {}, middleFactor = {}, highFactor = {};
  for (int32_t k = 0; k < 6; ++k) {
    lowFactor[k] = uint16_t(1u << kSectorShifts.low[k]);
    middleFactor[k] = uint16_t(1u << kSectorShifts.middle[k]);
    highFactor[k] = uint16_t(1u << kSectorShifts.high[k]);
  }
  Lanes<uint8_t, 64> lowEnds[2], highEnds[2];
  for (int32_t j = 0; j < 2; ++j) {
    LoadLanes(lowEnds[j], kRampEnds.low + 64 * j);
    LoadLanes(highEnds[j], kRampEnds.high + 64 * j);
  }
  U hundred, fifty;
  OpaqueLanes(hundred, 100);
  OpaqueLanes(fifty, 50);
  int32_t i = 0;
  for (; i + N <= n; i += N) {
    U hv, sv, lv;
    LoadNarrowLanes(h + i, hv);
    LoadNarrowLanes(s + i, sv);
    LoadNarrowLanes(l + i, lv);
    const U in = U(hv <= 360) & U(sv <= 100) & U(lv <= 100);
    hv &= in;
    sv &= in;
    lv &= in;
    U k;
    MultiplyHigh(U(hv + U(hv != 0)), U{} + uint16_t(1093), k);
    const U rising = uint16_t(17) * (hv - uint16_t(60) * k);
    const U quarters = (k & 1) != 0 ? uint16_t(1020) - rising : rising;
    const U whole = quarters >> 2;
    const U mid = whole + (((quarters & 3) + (whole & 1) + 1) >> 2);
    U lowU, middleU, highU;
    LookUpBytes(lowEnds, sv, lowU);
    LookUpBytes(highEnds, sv, highU);
    RoundedQuotient<100>(U(uint16_t(12800) - (sv << 7) + mid * sv), hundred, middleU);
    // The lightness stage: 255 (l - 50) + (100 - l) u from 50 up, l u below.
    const U above = (lv > 50 ? lv : U{} + uint16_t(50)) - uint16_t(50);
    const U offset = uint16_t(255) * above, scale = lv - (above << 1), l256 = lv << 8;
    U low, middle, high;
    RoundedQuotient<50>(U(lowU * scale + offset), fifty, low);
    RoundedQuotient<50>(U(middleU * scale + offset), fifty, middle);
    RoundedQuotient<50>(U(highU * scale + offset), fifty, high);
    MendExceptions(middle, middleU, l256);
    MendExceptions(high, highU, l256);
    U lowAt, middleAt, highAt;
    PermuteLanes(lowFactor, k, lowAt);
    PermuteLanes(middleFactor, k, middleAt);
    PermuteLanes(highFactor, k, highAt);
    const U redGreen = in & (low * lowAt + middle * middleAt + high * highAt);
    const U blue = in & ((U(lowAt == 0) & low) | (U(middleAt == 0) & middle) | (U(highAt == 0) & high));
    StorePairs(colours + i, redGreen, blue);
  }
}

// The whole blocks, then the last triples from padded copies, as in RgbToHsl.
template <int N>
inline void HslToRgbLanes(const int32_t* h, const int32_t* s, const int32_t* l, int32_t n,
                          uint32_t* colours) {
  const int32_t whole = n - n % N;
  HslToRgbBlocks<N>(h, s, l, whole, colours);
  if (whole == n) return;
  int32_t ph[N] = {}, ps[N] = {}, pl[N] = {};
  uint32_t padded[N];
  std::copy(h + whole, h + n, ph);
  std::copy(s + whole, s + n, ps);
  std::copy(l + whole, l + n, pl);
  HslToRgbBlocks<N>(ph, ps, pl, N, padded);
  std::copy(padded, padded + (n - whole), colours + whole);
}

}  // namespace

#if defined(QUORVEL_LANES)
QUORVEL_LANES_AVX512 void HslToRgbRowAvx512(const int32_t* h, const int32_t* s, const int32_t* l,
                                            int32_t n, uint32_t* colours) {
  HslToRgbLanes<32>(h, s, l, n, colours);
}
#endif

void HslToRgbRowAs(CpuForm form, const int32_t* h, const int32_t* s, const int32_t* l, int32_t n,
                   uint32_t* colours) {
#if defined(QUORVEL_LANES)
  form = std::min(form, MachineCpuForm());
  if (form >= CpuForm::kAvx512) return HslToRgbRowAvx512(h, s, l, n, colours);
#else
  (void)form;
#endif
  HslToRgbRowScalar(h, s, l, n, colours);
}

void HslToRgbRow(const int32_t* h, const int32_t* s, const int32_t* l, int32_t n, uint32_t* colours) {
  HslToRgbRowAs(ActiveCpuForm(), h, s, l, n, colours);
}
