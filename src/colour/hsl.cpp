// RGB <-> HSL. The literal forms follow the definition step by step; the
// tables of the fast forms are filled, at compile time, with the same double
// operations in the same order, and the fast forms must stay equal to the
// literal ones on every input.
#include "colour/hsl.h"

#include "colour/cpu_form.h"
#include "colour/round.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
      if (j == 0) t.tieSlotStart[d / 8] = bit;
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
  // With d = 8 m and g = gcd(d, 120), 60 a / d is a half exactly where
  // a = (d / g) j for an odd j: the step is d / g.
  for (int32_t m = 1; m < 32; ++m) {
    int32_t g = 1;
    for (int32_t x = 1; x <= 8 * m; ++x)
      if ((8 * m) % x == 0 && 120 % x == 0) g = x;
    t.tieStep[m] = 8 * m / g;
  }
  for (int32_t d = 1; d <= 255; ++d)
    for (int32_t lo = 0; lo + d <= 255; ++lo) {
      const int32_t sum = 2 * lo + d, den = sum < 255 ? sum : 510 - sum;
      if ((200 * d + den) % (2 * den) != 0) continue;
      const int32_t q = (200 * d + den) / (2 * den), k = d * 256 + lo;
      const uint32_t hashed = (uint32_t(k) * SaturationHalfHash) >> 23;
      if (t.saturation[d][lo] == q - 1) {
        t.saturationHalfDown[k / 32] |= 1u << (k % 32);
        t.saturationHalfHashed[hashed / 8] |= uint8_t(1u << (hashed % 8));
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

// The halves of H lie where tieStep and tieSlotStart put them: each is the
// j-th half of its d, j = a / step odd, its slot's bits where tieBitBase
// says.
constexpr bool TieLayoutHolds() {
  const RgbToHslTables& t = kRgbToHslTables;
  for (int32_t d = 1; d <= 255; ++d)
    for (int32_t a = 0; a <= d; ++a) {
      if (!(t.hueStep[d][a] & 0x80)) continue;
      if (d % 8 != 0) return false;
      const int32_t slot = t.hueStep[d][a] & 0x7F, step = t.tieStep[d / 8];
      if (a % step != 0 || a / step != 2 * slot + 1) return false;
      if (t.tieBitBase[t.tieFirst[d] + slot] !=
          t.tieSlotStart[d / 8] + uint32_t(6 * slot) * uint32_t(256 - d))
        return false;
    }
  return true;
}
static_assert(TieLayoutHolds());

// No two saturation halves with different answers share a hashed bit.
constexpr bool SaturationHashHolds() {
  const RgbToHslTables& t = kRgbToHslTables;
  uint8_t up[64] = {};
  for (int32_t d = 1; d <= 255; ++d)
    for (int32_t lo = 0; lo + d <= 255; ++lo) {
      const int32_t sum = 2 * lo + d, den = sum < 255 ? sum : 510 - sum;
      if ((200 * d + den) % (2 * den) != 0) continue;
      const uint32_t k = uint32_t(d * 256 + lo), hashed = (k * SaturationHalfHash) >> 23;
      if (!((t.saturationHalfDown[k / 32] >> (k % 32)) & 1)) up[hashed / 8] |= uint8_t(1u << (hashed % 8));
    }
  for (int32_t i = 0; i < 64; ++i)
    if (up[i] & t.saturationHalfHashed[i]) return false;
  return true;
}
static_assert(SaturationHashHolds());

}  // namespace


void RgbToHslRowScalar(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t c = colours[i];
    RgbToHsl(int32_t(c & 255), int32_t((c >> 8) & 255), int32_t((c >> 16) & 255), h[i], s[i], l[i]);
  }
}

#if defined(__x86_64__)

// The scalar form's steps on eight lanes, without table reads: a gather
// costs more than the whole of the rest. q = floor((120 a + d) / (2 d)) and
// S = floor((200 d + den) / (2 den)), den = max + min below 255 and
// 510 - (max + min) from there, are quotients of whole numbers below 2^16 by
// divisors up to 1020: a single-precision division is off by less than
// 10^-5, and a quotient that is not whole lies at least 1/1020 from one, so
// its truncation is the integer quotient. A lane whose quotient is whole is
// on an exact half of H or S and takes the scalar form, which knows how the
// double formula rounds it. L is the whole number formula the lightness
// table holds, floor((20 (max + min) + 51) / 102), with the division done as
// a multiplication by 10281 / 2^20, exact below 2^14.
__attribute__((target("avx2"))) void RgbToHslRowVector(const uint32_t* colours, int32_t n,
                                                            int32_t* h, int32_t* s, int32_t* l) {
  const RgbToHslTables& t = kRgbToHslTables;
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i base = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.sectorBase));
  const __m256i sign = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.sectorSign));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i));
    const __m256i r = _mm256_and_si256(c, byte);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(c, 8), byte);
    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(c, 16), byte);
    const __m256i re = _mm256_add_epi32(_mm256_slli_epi32(r, 3), _mm256_set1_epi32(3));
    const __m256i ge = _mm256_add_epi32(_mm256_slli_epi32(g, 3), one);
    const __m256i be = _mm256_slli_epi32(b, 3);
    const __m256i maxE = _mm256_max_epi32(re, _mm256_max_epi32(ge, be));
    const __m256i minE = _mm256_min_epi32(re, _mm256_min_epi32(ge, be));
    const __m256i spread = _mm256_add_epi32(_mm256_sub_epi32(maxE, minE), _mm256_set1_epi32(3));
    const __m256i code = _mm256_and_si256(spread, _mm256_set1_epi32(7));
    const __m256i d = _mm256_srli_epi32(spread, 3);
    const __m256i mn = _mm256_srli_epi32(minE, 3);
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(r, g), b);
    const __m256i a = _mm256_sub_epi32(_mm256_sub_epi32(sum, d),
                                       _mm256_add_epi32(mn, _mm256_add_epi32(mn, mn)));
    const __m256i twoMaxMin = _mm256_add_epi32(d, _mm256_add_epi32(mn, mn));
    const __m256i grey = _mm256_cmpeq_epi32(d, zero);
    // H: q over d, a grey colour (d = 0) dividing by 1 to give 0.
    const __m256i hueDivisor = _mm256_max_epi32(_mm256_add_epi32(d, d), one);
    const __m256i hueNumerator = _mm256_add_epi32(_mm256_mullo_epi32(a, _mm256_set1_epi32(120)), d);
    const __m256i q = _mm256_cvttps_epi32(
        _mm256_div_ps(_mm256_cvtepi32_ps(hueNumerator), _mm256_cvtepi32_ps(hueDivisor)));
    // S: over den, 0 for grey.
    const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(255), twoMaxMin);
    const __m256i den = _mm256_blendv_epi8(_mm256_sub_epi32(_mm256_set1_epi32(510), twoMaxMin),
                                           twoMaxMin, below);
    const __m256i satDivisor = _mm256_max_epi32(_mm256_add_epi32(den, den), one);
    const __m256i satNumerator = _mm256_add_epi32(_mm256_mullo_epi32(d, _mm256_set1_epi32(200)), den);
    const __m256i sat = _mm256_andnot_si256(
        grey, _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(satNumerator),
                                                _mm256_cvtepi32_ps(satDivisor))));
    const __m256i lum = _mm256_srli_epi32(
        _mm256_mullo_epi32(_mm256_add_epi32(_mm256_mullo_epi32(twoMaxMin, _mm256_set1_epi32(20)),
                                            _mm256_set1_epi32(51)),
                           _mm256_set1_epi32(10281)),
        20);
    const __m256i hue = _mm256_add_epi32(_mm256_permutevar8x32_epi32(base, code),
                                         _mm256_mullo_epi32(q, _mm256_permutevar8x32_epi32(sign, code)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + i), hue);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + i), sat);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l + i), lum);
    const __m256i hueHalf = _mm256_cmpeq_epi32(_mm256_mullo_epi32(q, hueDivisor), hueNumerator);
    const __m256i satHalf = _mm256_cmpeq_epi32(_mm256_mullo_epi32(sat, satDivisor), satNumerator);
    unsigned halves = unsigned(_mm256_movemask_ps(
        _mm256_castsi256_ps(_mm256_andnot_si256(grey, _mm256_or_si256(hueHalf, satHalf)))));
    while (halves != 0) [[unlikely]] {
      const int32_t k = i + __builtin_ctz(halves);
      halves &= halves - 1;
      const uint32_t v = colours[k];
      RgbToHsl(int32_t(v & 255), int32_t((v >> 8) & 255), int32_t((v >> 16) & 255), h[k], s[k], l[k]);
    }
  }
  // The upper halves of the registers cleared before any code built
  // without AVX runs: left dirty they slow every later SSE instruction.
  _mm256_zeroupper();
  RgbToHslRowScalar(colours + i, n - i, h + i, s + i, l + i);
}

bool RgbToHslRowVectorAvailable() {
  return CpuFormAtLeast(CpuForm::kAvx2);
}

// The eight-lane form's steps on sixteen lanes, where the processor has
// AVX-512, the tail taken by masked loads, and the halves settled in the
// lanes themselves: with four halves in a hundred colours, and up to one in
// two rows of sixteen in the colours of some operations, the scalar form
// took half the time, and mending each half's bit on its own a third.
// (GCC 12 warns of the undefined starting value inside every 512-bit
// intrinsic; the warning is its own.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void RgbToHslRowWide(
    const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
  const RgbToHslTables& t = kRgbToHslTables;
  const __m512i byte = _mm512_set1_epi32(0xFF);
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i seven = _mm512_set1_epi32(7);
  const __m512i base = _mm512_maskz_loadu_epi32(0xFF, t.sectorBase);
  const __m512i sign = _mm512_maskz_loadu_epi32(0xFF, t.sectorSign);
  const __m512i rank =
      _mm512_maskz_cvtepi8_epi32(0xFF, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.sectorRank)));
  const __m512i startLow = _mm512_loadu_si512(t.tieSlotStart);
  const __m512i startHigh = _mm512_loadu_si512(t.tieSlotStart + 16);
  const __m512i stepLow = _mm512_loadu_si512(t.tieStep);
  const __m512i stepHigh = _mm512_loadu_si512(t.tieStep + 16);
  const __m512i satHashed = _mm512_loadu_si512(t.saturationHalfHashed);
  for (int32_t i = 0; i < n; i += 16) {
    const __mmask16 lanes = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
    const __m512i c = _mm512_maskz_loadu_epi32(lanes, colours + i);
    const __m512i r = _mm512_and_si512(c, byte);
    const __m512i g = _mm512_and_si512(_mm512_srli_epi32(c, 8), byte);
    const __m512i b = _mm512_and_si512(_mm512_srli_epi32(c, 16), byte);
    const __m512i re = _mm512_add_epi32(_mm512_slli_epi32(r, 3), _mm512_set1_epi32(3));
    const __m512i ge = _mm512_add_epi32(_mm512_slli_epi32(g, 3), one);
    const __m512i be = _mm512_slli_epi32(b, 3);
    const __m512i maxE = _mm512_max_epi32(re, _mm512_max_epi32(ge, be));
    const __m512i minE = _mm512_min_epi32(re, _mm512_min_epi32(ge, be));
    const __m512i spread = _mm512_add_epi32(_mm512_sub_epi32(maxE, minE), _mm512_set1_epi32(3));
    const __m512i code = _mm512_and_si512(spread, _mm512_set1_epi32(7));
    const __m512i d = _mm512_srli_epi32(spread, 3);
    const __m512i mn = _mm512_srli_epi32(minE, 3);
    const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(r, g), b);
    const __m512i a = _mm512_sub_epi32(_mm512_sub_epi32(sum, d),
                                       _mm512_add_epi32(mn, _mm512_add_epi32(mn, mn)));
    const __m512i twoMaxMin = _mm512_add_epi32(d, _mm512_add_epi32(mn, mn));
    const __mmask16 colourful = _mm512_test_epi32_mask(d, d);
    const __m512i hueDivisor = _mm512_max_epi32(_mm512_add_epi32(d, d), one);
    const __m512i hueNumerator = _mm512_add_epi32(_mm512_mullo_epi32(a, _mm512_set1_epi32(120)), d);
    __m512i q = _mm512_cvttps_epi32(
        _mm512_div_ps(_mm512_cvtepi32_ps(hueNumerator), _mm512_cvtepi32_ps(hueDivisor)));
    const __mmask16 below = _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(255), twoMaxMin);
    const __m512i den = _mm512_mask_blend_epi32(
        below, _mm512_sub_epi32(_mm512_set1_epi32(510), twoMaxMin), twoMaxMin);
    const __m512i satDivisor = _mm512_max_epi32(_mm512_add_epi32(den, den), one);
    const __m512i satNumerator = _mm512_add_epi32(_mm512_mullo_epi32(d, _mm512_set1_epi32(200)), den);
    __m512i sat = _mm512_maskz_cvttps_epi32(
        colourful, _mm512_div_ps(_mm512_cvtepi32_ps(satNumerator), _mm512_cvtepi32_ps(satDivisor)));
    const __m512i lum = _mm512_srli_epi32(
        _mm512_mullo_epi32(_mm512_add_epi32(_mm512_mullo_epi32(twoMaxMin, _mm512_set1_epi32(20)),
                                            _mm512_set1_epi32(51)),
                           _mm512_set1_epi32(10281)),
        20);
    // On an exact half the tables say which way the double form rounds.
    // For S the bit comes from the hashed table in a register, for every
    // lane, no branch. For H its place is worked out from d, a, the sector
    // and min, and one gather reads it, only where a lane has a half.
    const __mmask16 colourLanes = lanes & colourful;
    const __mmask16 hueHalves =
        colourLanes & _mm512_cmpeq_epi32_mask(_mm512_mullo_epi32(q, hueDivisor), hueNumerator);
    const __mmask16 satHalves =
        colourLanes & _mm512_cmpeq_epi32_mask(_mm512_mullo_epi32(sat, satDivisor), satNumerator);
    if (hueHalves != 0) {
      const __m512i eighths = _mm512_srli_epi32(d, 3);
      const __m512i step = _mm512_permutex2var_epi32(stepLow, eighths, stepHigh);
      const __m512i j = _mm512_cvttps_epi32(
          _mm512_div_ps(_mm512_cvtepi32_ps(a), _mm512_cvtepi32_ps(_mm512_max_epi32(step, one))));
      const __m512i row = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(j, 1), _mm512_set1_epi32(6)),
                                           _mm512_permutexvar_epi32(code, rank));
      const __m512i at = _mm512_add_epi32(
          _mm512_add_epi32(_mm512_permutex2var_epi32(startLow, eighths, startHigh),
                           _mm512_mullo_epi32(row, _mm512_sub_epi32(_mm512_set1_epi32(256), d))),
          mn);
      const __m512i bits = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), hueHalves,
                                                       _mm512_srli_epi32(at, 3), t.tieBits, 1);
      q = _mm512_mask_sub_epi32(q, hueHalves, q,
                                _mm512_and_si512(_mm512_srlv_epi32(bits, _mm512_and_si512(at, seven)), one));
    }
    const __m512i hashed = _mm512_srli_epi32(
        _mm512_mullo_epi32(_mm512_add_epi32(_mm512_slli_epi32(d, 8), mn),
                           _mm512_set1_epi32(int32_t(SaturationHalfHash))),
        23);
    const __m512i hashedBytes = _mm512_permutexvar_epi8(_mm512_srli_epi32(hashed, 3), satHashed);
    sat = _mm512_mask_sub_epi32(
        sat, satHalves, sat,
        _mm512_and_si512(_mm512_srlv_epi32(hashedBytes, _mm512_and_si512(hashed, seven)), one));
    const __m512i hue = _mm512_add_epi32(_mm512_permutexvar_epi32(code, base),
                                         _mm512_mullo_epi32(q, _mm512_permutexvar_epi32(code, sign)));
    _mm512_mask_storeu_epi32(h + i, lanes, hue);
    _mm512_mask_storeu_epi32(s + i, lanes, sat);
    _mm512_mask_storeu_epi32(l + i, lanes, lum);
  }
  _mm256_zeroupper();
}

#pragma GCC diagnostic pop

bool RgbToHslRowWideAvailable() {
  return CpuFormAtLeast(CpuForm::kAvx512);
}
#else

bool RgbToHslRowVectorAvailable() { return false; }
bool RgbToHslRowWideAvailable() { return false; }
void RgbToHslRowWide(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
  RgbToHslRowScalar(colours, n, h, s, l);
}

void RgbToHslRowVector(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
  RgbToHslRowScalar(colours, n, h, s, l);
}

#endif

void RgbToHslRow(const uint32_t* colours, int32_t n, int32_t* h, int32_t* s, int32_t* l) {
  if (RgbToHslRowWideAvailable())
    RgbToHslRowWide(colours, n, h, s, l);
  else if (RgbToHslRowVectorAvailable())
    RgbToHslRowVector(colours, n, h, s, l);
  else
    RgbToHslRowScalar(colours, n, h, s, l);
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

// The saturation table's columns for the two ends of the ramp, 0 and 255:
// the low and the high channel of every colour, by S. Padded to 128 for a
// byte permute.
struct RampEnds {
  uint8_t low[128], high[128];
};
constexpr RampEnds MakeRampEnds() {
  RampEnds ends{};
  for (int32_t s = 0; s <= 100; ++s) {
    ends.low[s] = kHslToRgbTables.saturation[s][0];
    ends.high[s] = kHslToRgbTables.saturation[s][255];
  }
  return ends;
}
constexpr RampEnds kRampEnds = MakeRampEnds();

// The low channel never meets an exception, so only the middle and the high
// one are looked at; each exception is one step up or down.
constexpr bool ExceptionsSpareTheLowChannel() {
  for (int32_t i = 0; i < LightnessExceptionCount; ++i) {
    if (kLightnessExceptions.step[i] != 1 && kLightnessExceptions.step[i] != -1) return false;
    for (int32_t s = 0; s <= 100; ++s)
      if (kLightnessExceptions.key[i] % 256 == kRampEnds.low[s]) return false;
  }
  return true;
}
static_assert(ExceptionsSpareTheLowChannel());

}  // namespace

#if defined(__x86_64__)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define QUORVEL_WORDS __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

// n / Divisor rounded to nearest, ties to even, on 32 lanes of 16 bits, for
// Divisor 100 or 50 and n + Divisor / 2 below 25600: the product's top half
// by 41944 gives the quotient (41944 is 2^22 / 100 and 2^21 / 50 rounded
// up), the remainder says whether the half was exact.
template <int32_t Divisor>
QUORVEL_WORDS inline __m512i RoundedQuotient(__m512i n) {
  constexpr int32_t shift = Divisor == 100 ? 6 : 5;
  const __m512i m = _mm512_add_epi16(n, _mm512_set1_epi16(Divisor / 2));
  const __m512i q = _mm512_srli_epi16(_mm512_mulhi_epu16(m, _mm512_set1_epi16(int16_t(41944))), shift);
  const __m512i rest = _mm512_sub_epi16(m, _mm512_mullo_epi16(q, _mm512_set1_epi16(Divisor)));
  const __mmask32 exact = _mm512_cmpeq_epi16_mask(rest, _mm512_setzero_si512());
  return _mm512_mask_sub_epi16(q, exact, q, _mm512_and_si512(q, _mm512_set1_epi16(1)));
}

// Sixteen 32-bit values into 16-bit lanes, any value above 65535 or below 0
// becoming 65535, so that the range checks still see it.
QUORVEL_WORDS inline __m256i Narrow(const int32_t* p, __mmask16 lanes) {
  return _mm512_cvtusepi32_epi16(_mm512_maskz_loadu_epi32(lanes, p));
}
QUORVEL_WORDS inline __m512i NarrowPair(const int32_t* p, __mmask16 first, __mmask16 second) {
  return _mm512_inserti64x4(_mm512_castsi256_si512(Narrow(p, first)), Narrow(p + 16, second), 1);
}

// The lightness stage of a channel from its saturation stage u: offset +
// scale u over 50, rounded.
QUORVEL_WORDS inline __m512i LightnessOf(__m512i u, __m512i scale, __m512i offset) {
  return RoundedQuotient<50>(_mm512_add_epi16(_mm512_mullo_epi16(u, scale), offset));
}

// The exceptions met by a channel whose saturation stage is u.
QUORVEL_WORDS inline __m512i MendExceptions(__m512i channel, __m512i u, __m512i l256) {
  const __m512i key = _mm512_add_epi16(l256, u);
  for (int32_t i = 0; i < LightnessExceptionCount; ++i)
    channel = _mm512_mask_add_epi16(
        channel, _mm512_cmpeq_epi16_mask(key, _mm512_set1_epi16(int16_t(kLightnessExceptions.key[i]))),
        channel, _mm512_set1_epi16(int16_t(kLightnessExceptions.step[i])));
  return channel;
}

}  // namespace

// HslToRgb on 32 lanes of 16 bits, no table read. The ramp's sector
// k = (H - 1) / 60 (0 for H = 0) puts one channel at 255, one at 0 and the
// middle one at 17 t / 4 or 255 - 17 t / 4, t = H - 60 k, rounded to
// nearest, ties to even. The ends' saturation stage depends on S alone and
// comes from a byte permute; the three values then take the lightness
// stage, and the sector gives the shift that places each in the word
// R + 256 G or in the word B. Lanes out of range come out black.
QUORVEL_WORDS void HslToRgbRowWide(const int32_t* h, const int32_t* s, const int32_t* l, int32_t n,
                                   uint32_t* colours) {
  const __m512i lowEnds0 = _mm512_loadu_si512(kRampEnds.low);
  const __m512i lowEnds1 = _mm512_loadu_si512(kRampEnds.low + 64);
  const __m512i highEnds0 = _mm512_loadu_si512(kRampEnds.high);
  const __m512i highEnds1 = _mm512_loadu_si512(kRampEnds.high + 64);
  // By sector, the shifts of the low, middle and high channel in R + 256 G;
  // 16 shifts a channel out, and it is the one that goes to B.
  const __m512i lowShift = _mm512_set_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0, 0, 16, 16);
  const __m512i middleShift = _mm512_set_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 8, 16, 0, 8);
  const __m512i highShift = _mm512_set_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 16, 8, 8, 0);
  // Word i of the two halves side by side: the first sixteen colour words
  // from words 0..15, the next from 16..31.
  const __m512i firstWords = _mm512_set_epi16(47, 15, 46, 14, 45, 13, 44, 12, 43, 11, 42, 10, 41, 9,
                                              40, 8, 39, 7, 38, 6, 37, 5, 36, 4, 35, 3, 34, 2, 33,
                                              1, 32, 0);
  const __m512i secondWords = _mm512_add_epi16(firstWords, _mm512_set1_epi16(16));
  const __m512i sixteen = _mm512_set1_epi16(16);
  const __m512i byte = _mm512_set1_epi16(0xFF);
  const __m512i one = _mm512_set1_epi16(1);
  for (int32_t i = 0; i < n; i += 32) {
    const int32_t left = n - i;
    const __mmask16 first = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
    const __mmask16 second = left >= 32   ? __mmask16(0xFFFF)
                             : left <= 16 ? __mmask16(0)
                                          : __mmask16((1u << (left - 16)) - 1);
    const __m512i hv = NarrowPair(h + i, first, second);
    const __m512i sv = NarrowPair(s + i, first, second);
    const __m512i lv = NarrowPair(l + i, first, second);
    const __mmask32 in = _mm512_mask_cmple_epu16_mask(
        _mm512_mask_cmple_epu16_mask(_mm512_cmple_epu16_mask(hv, _mm512_set1_epi16(360)), sv,
                                     _mm512_set1_epi16(100)),
        lv, _mm512_set1_epi16(100));
    // The middle channel of the ramp: 17 t, or 1020 - 17 t in a falling
    // sector, in quarters, rounded.
    const __m512i k = _mm512_mulhi_epu16(_mm512_subs_epu16(hv, one), _mm512_set1_epi16(1093));
    const __m512i t = _mm512_sub_epi16(hv, _mm512_mullo_epi16(k, _mm512_set1_epi16(60)));
    const __m512i rising = _mm512_mullo_epi16(t, _mm512_set1_epi16(17));
    const __m512i quarters = _mm512_mask_sub_epi16(rising, _mm512_test_epi16_mask(k, one),
                                                   _mm512_set1_epi16(1020), rising);
    const __m512i whole = _mm512_srli_epi16(quarters, 2);
    const __m512i up = _mm512_add_epi16(_mm512_and_si512(quarters, _mm512_set1_epi16(3)),
                                        _mm512_and_si512(whole, one));
    const __m512i mid = _mm512_add_epi16(whole, _mm512_srli_epi16(_mm512_add_epi16(up, one), 2));
    // The saturation stage: s v + 128 (100 - s) over 100.
    const __m512i lowU = _mm512_and_si512(_mm512_permutex2var_epi8(lowEnds0, sv, lowEnds1), byte);
    const __m512i highU = _mm512_and_si512(_mm512_permutex2var_epi8(highEnds0, sv, highEnds1), byte);
    const __m512i midU = RoundedQuotient<100>(_mm512_add_epi16(
        _mm512_mullo_epi16(sv, mid), _mm512_sub_epi16(_mm512_set1_epi16(12800), _mm512_slli_epi16(sv, 7))));
    // The lightness stage: 255 (l - 50) from 50 up, and the scale l below
    // 50, 100 - l from there: l - 2 (l - 50).
    const __m512i above = _mm512_subs_epu16(lv, _mm512_set1_epi16(50));
    const __m512i offset = _mm512_mullo_epi16(above, _mm512_set1_epi16(255));
    const __m512i scale = _mm512_sub_epi16(lv, _mm512_add_epi16(above, above));
    const __m512i l256 = _mm512_slli_epi16(lv, 8);
    const __m512i low = LightnessOf(lowU, scale, offset);
    const __m512i middle = MendExceptions(LightnessOf(midU, scale, offset), midU, l256);
    const __m512i high = MendExceptions(LightnessOf(highU, scale, offset), highU, l256);
    const __m512i lowAt = _mm512_permutexvar_epi16(k, lowShift);
    const __m512i middleAt = _mm512_permutexvar_epi16(k, middleShift);
    const __m512i highAt = _mm512_permutexvar_epi16(k, highShift);
    const __m512i redGreen = _mm512_ternarylogic_epi32(
        _mm512_sllv_epi16(low, lowAt), _mm512_sllv_epi16(middle, middleAt),
        _mm512_sllv_epi16(high, highAt), 0xFE);
    const __m512i blue = _mm512_ternarylogic_epi32(
        _mm512_srlv_epi16(low, _mm512_sub_epi16(sixteen, lowAt)),
        _mm512_srlv_epi16(middle, _mm512_sub_epi16(sixteen, middleAt)),
        _mm512_srlv_epi16(high, _mm512_sub_epi16(sixteen, highAt)), 0xFE);
    const __m512i redGreenIn = _mm512_maskz_mov_epi16(in, redGreen);
    const __m512i blueIn = _mm512_maskz_mov_epi16(in, blue);
    _mm512_mask_storeu_epi32(colours + i, first, _mm512_permutex2var_epi16(redGreenIn, firstWords, blueIn));
    _mm512_mask_storeu_epi32(colours + i + 16, second,
                             _mm512_permutex2var_epi16(redGreenIn, secondWords, blueIn));
  }
  _mm256_zeroupper();
}

bool HslToRgbRowWideAvailable() {
  return CpuFormAtLeast(CpuForm::kAvx512);
}

#undef QUORVEL_WORDS

#pragma GCC diagnostic pop

#else

bool HslToRgbRowWideAvailable() { return false; }
void HslToRgbRowWide(const int32_t* h, const int32_t* s, const int32_t* l, int32_t n,
                     uint32_t* colours) {
  HslToRgbRowScalar(h, s, l, n, colours);
}

#endif

void HslToRgbRow(const int32_t* h, const int32_t* s, const int32_t* l, int32_t n, uint32_t* colours) {
  if (HslToRgbRowWideAvailable())
    HslToRgbRowWide(h, s, l, n, colours);
  else
    HslToRgbRowScalar(h, s, l, n, colours);
}
