// The convolution engine over zero-padded byte planes.
//
// The picture is worked in bands of rows, a chunk of columns at a time in
// L1: the three channels' running sums, in the narrowest integer that holds
// every partial sum of the kernel (16 bits, 32 bits or, for kernels typed
// with huge coefficients, 64 bits), then the output bytes from those sums,
// then the H, S, L of the new colours and the record stores. The vector
// forms keep a block's sum, maximum and minimum in registers through all the
// taps; the integer sums are exact, and the double steps of the output byte
// are the scalar steps, one lane per pixel, so every form gives the scalar
// form's bytes. The sixteen-lane form, for a whole amplitude (the list's
// values), computes the byte from the exact quotient in whole numbers, the
// doubles' byte but where the doubles round inexact steps at a tie; for
// other amplitudes, and at those ties, it takes the steps in floats where it
// can prove the byte the same, and in doubles elsewhere.
#include "filters/convolve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "colour/hsl.h"
// GCC 12 takes the intrinsics' own "undefined" start values for unset
// variables once they are inlined here (its bug 105593); the values are never
// read.
#if defined(__x86_64__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
#include "colour/lanes.h"  // the intrinsics, included once for every row form
#include "colour/round.h"
#include "image/pixel.h"
#include "image/record_rows.h"


uint8_t ConvolvedByte(const WindowSum& sum, int32_t c0, double amplitude, ConvolutionLevel level) {
  double out;
  if (level == ConvolutionLevel::AddedToPixel) {
    double v;
    if (sum.t > 0)
      v = sum.pmax == 0 ? 0.0 : 255.0 * sum.t / std::fabs(sum.pmax);
    else
      v = sum.pmin == 0 ? 0.0 : 255.0 * sum.t / std::fabs(sum.pmin);
    out = v * amplitude * 0.5 + double(c0);
  } else {
    double v;
    if (sum.t < 0)
      v = sum.pmin == 0 ? 0.0 : 255.0 * sum.t / std::fabs(sum.pmin);
    else
      v = sum.pmax == 0 ? 0.0 : 255.0 * sum.t / std::fabs(sum.pmax);
    out = v * amplitude * 3.0;
  }
  const double rounded = std::rint(out);
  // Compared before any conversion, so that no value is too large to convert.
  if (!(rounded > 0)) return 0;
  if (rounded > 255) return 255;
  return uint8_t(rounded);
}

SumWidth ConvolutionSumWidth(const ConvKernel& kernel) {
  // The running sum climbs at most by the positive taps and falls at most by
  // the negative ones, each times 255.
  int64_t up = 0, down = 0;
  for (const int32_t k : kernel) (k > 0 ? up : down) += std::llabs(int64_t(k)) * 255;
  const int64_t reach = std::max(up, down);
  if (reach <= INT16_MAX) return SumWidth::k16;
  if (reach <= INT32_MAX) return SumWidth::k32;
  return SumWidth::k64;
}

namespace {

// The engine works in bands of kBand rows over planes laid out as the
// buffers are, column after column: a band's records of one column lie side
// by side in MemImage and WorkImage, so that reading and writing them a
// column at a time costs a few cache lines per column where a row's records
// cost a line each. The lanes of a vector run down a column, one pixel
// each, through the same taps in the same order. The frame still runs its
// rows one by one; the first row of a band computes the whole band and the
// others find it done.
constexpr int32_t kBand = 32;
// The columns worked together, from the sums to the record stores, so that
// what passes between the steps stays in L1.
constexpr int32_t kChunk = 32;
constexpr int32_t kPad = 2;
// Vector loads of a band's last column may run this far past its plane.
constexpr int32_t kSlack = 64;
// How many columns ahead the band's loops ask for the records they will read
// and write: 13 KB apart, too far for the processor to guess.
constexpr int32_t kColumnsAhead = 16;

struct Tap {
  int32_t offset;  // from the window's first padded sample, down the column
  int32_t k;
  // The samples are never negative, so a run of taps of one sign moves the
  // running sum one way: its extreme on that side is where the run ends, and
  // the other side's is where it began. Only the run's last tap compares:
  // +1 with the maximum, -1 with the minimum, 0 not at all.
  int32_t peak;
};

// One tap over a column's lanes, in the plain form: the running sums and
// their extremes.
template <typename Sum>
void AddTap(Sum* __restrict tt, Sum* __restrict hi, Sum* __restrict lo, const uint8_t* __restrict src,
            Sum k, int32_t peak, int32_t n) {
  for (int32_t j = 0; j < n; ++j) tt[j] = Sum(tt[j] + k * Sum(src[j]));  // within Sum: the kernel was measured for it
  if (peak > 0)
    for (int32_t j = 0; j < n; ++j) hi[j] = std::max(hi[j], tt[j]);
  if (peak < 0)
    for (int32_t j = 0; j < n; ++j) lo[j] = std::min(lo[j], tt[j]);
}

// Lanes 0 .. rows - 1 of one column.
template <typename Sum>
void ColumnSumsPlain(const uint8_t* base, const Tap* taps, int32_t n, int32_t rows, Sum* tt, Sum* hi, Sum* lo) {
  std::fill_n(tt, rows, Sum(0));
  std::fill_n(hi, rows, Sum(0));
  std::fill_n(lo, rows, Sum(0));
  for (int32_t i = 0; i < n; ++i) AddTap(tt, hi, lo, base + taps[i].offset, Sum(taps[i].k), taps[i].peak, rows);
}

void OutputBytesPlain(const int32_t* t, const int32_t* hi, const int32_t* lo, const uint8_t* own,
                      double amplitude, ConvolutionLevel level, int32_t n, uint8_t* out) {
  for (int32_t j = 0; j < n; ++j) out[j] = ConvolvedByte({double(t[j]), double(lo[j]), double(hi[j])},
                                                         own[j], amplitude, level);
}

#if defined(__x86_64__)

#define QUORVEL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define QUORVEL_AVX2 __attribute__((target("avx2")))

// A block's sums, maximum and minimum as 32-bit values.
QUORVEL_AVX512 inline void Store16Avx512(int32_t* tt, int32_t* hi, int32_t* lo, __m512i t, __m512i mx,
                                         __m512i mn) {
  for (auto [to, from] : {std::pair{tt, t}, std::pair{hi, mx}, std::pair{lo, mn}}) {
    _mm512_storeu_si512(to, _mm512_cvtepi16_epi32(_mm512_castsi512_si256(from)));
    _mm512_storeu_si512(to + 16, _mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(from, 1)));
  }
}

// What the plain sums pass does with a column's 16-bit sums: keeps them, as
// 32-bit values, at kBand lanes from c * kBand.
struct KeepSums16 {
  int32_t *tt, *hi, *lo;
  QUORVEL_AVX512 void operator()(int32_t c, __m512i t, __m512i mx, __m512i mn) const {
    const size_t at = size_t(c) * kBand;
    Store16Avx512(tt + at, hi + at, lo + at, t, mx, mn);
  }
};

// Thirty-two 16-bit lanes, a column's band: the kernel keeps every partial
// sum within 16 bits. Two columns go through the taps together, so that each
// chain of additions waits less on the other's. Column c starts at
// base + c * columnStride; `finish` takes its sums, maximum and minimum.
template <typename Finish>
QUORVEL_AVX512 void ColumnSums16Avx512(const uint8_t* base, int32_t columnStride, const Tap* taps, int32_t n,
                                       int32_t columns, const Finish& finish) {
  static_assert(kBand == 32);
  __m512i k[KernelCells];
  for (int32_t i = 0; i < n; ++i) k[i] = _mm512_set1_epi16(int16_t(taps[i].k));
  int32_t c = 0;
  for (; c + 1 < columns; c += 2) {
    const uint8_t* b0 = base + size_t(c) * size_t(columnStride);
    const uint8_t* b1 = b0 + columnStride;
    __m512i t0 = _mm512_setzero_si512(), mx0 = t0, mn0 = t0, t1 = t0, mx1 = t0, mn1 = t0;
    for (int32_t i = 0; i < n; ++i) {
      const __m512i v0 = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b0 + taps[i].offset)));
      const __m512i v1 = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b1 + taps[i].offset)));
      t0 = _mm512_add_epi16(t0, _mm512_mullo_epi16(v0, k[i]));
      t1 = _mm512_add_epi16(t1, _mm512_mullo_epi16(v1, k[i]));
      if (taps[i].peak > 0) {
        mx0 = _mm512_max_epi16(mx0, t0);
        mx1 = _mm512_max_epi16(mx1, t1);
      } else if (taps[i].peak < 0) {
        mn0 = _mm512_min_epi16(mn0, t0);
        mn1 = _mm512_min_epi16(mn1, t1);
      }
    }
    finish(c, t0, mx0, mn0);
    finish(c + 1, t1, mx1, mn1);
  }
  for (; c < columns; ++c) {
    const uint8_t* b0 = base + size_t(c) * size_t(columnStride);
    __m512i t = _mm512_setzero_si512(), mx = t, mn = t;
    for (int32_t i = 0; i < n; ++i) {
      const __m512i v = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b0 + taps[i].offset)));
      t = _mm512_add_epi16(t, _mm512_mullo_epi16(v, k[i]));
      if (taps[i].peak > 0) mx = _mm512_max_epi16(mx, t);
      else if (taps[i].peak < 0) mn = _mm512_min_epi16(mn, t);
    }
    finish(c, t, mx, mn);
  }
}

// Sixteen 32-bit lanes, a column's band in two blocks.
QUORVEL_AVX512 void ColumnSums32Avx512(const uint8_t* base, int32_t columnStride, const Tap* taps, int32_t n,
                                       int32_t columns, int32_t* tt, int32_t* hi, int32_t* lo) {
  __m512i k[KernelCells];
  for (int32_t i = 0; i < n; ++i) k[i] = _mm512_set1_epi32(taps[i].k);
  for (int32_t c = 0; c < columns; ++c) {
    const uint8_t* b = base + size_t(c) * size_t(columnStride);
    __m512i t0 = _mm512_setzero_si512(), mx0 = t0, mn0 = t0, t1 = t0, mx1 = t0, mn1 = t0;
    for (int32_t i = 0; i < n; ++i) {
      const __m512i v0 = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + taps[i].offset)));
      const __m512i v1 = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + taps[i].offset + 16)));
      t0 = _mm512_add_epi32(t0, _mm512_mullo_epi32(v0, k[i]));
      t1 = _mm512_add_epi32(t1, _mm512_mullo_epi32(v1, k[i]));
      if (taps[i].peak > 0) {
        mx0 = _mm512_max_epi32(mx0, t0);
        mx1 = _mm512_max_epi32(mx1, t1);
      } else if (taps[i].peak < 0) {
        mn0 = _mm512_min_epi32(mn0, t0);
        mn1 = _mm512_min_epi32(mn1, t1);
      }
    }
    const size_t at = size_t(c) * kBand;
    _mm512_storeu_si512(tt + at, t0);
    _mm512_storeu_si512(hi + at, mx0);
    _mm512_storeu_si512(lo + at, mn0);
    _mm512_storeu_si512(tt + at + 16, t1);
    _mm512_storeu_si512(hi + at + 16, mx1);
    _mm512_storeu_si512(lo + at + 16, mn1);
  }
}

// Eight output bytes in doubles; the lanes take the scalar steps in order.
QUORVEL_AVX512 inline void EightBytesAvx512(const int32_t* t, const int32_t* hi, const int32_t* lo,
                                            const uint8_t* own, double amplitude, double factor_, bool added,
                                            uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m512d k255 = _mm512_set1_pd(255.0), minus255 = _mm512_set1_pd(-255.0), amp = _mm512_set1_pd(amplitude),
                factor = _mm512_set1_pd(factor_), top = _mm512_set1_pd(255.0), none = _mm512_setzero_pd();
  const __m256i ti = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
  const __m256i hii = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hi));
  const __m256i loi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo));
  // |P|: Pmax above zero, -Pmin below it; at T = 0 the response is 0 either way.
  const __mmask8 above = _mm256_cmpgt_epi32_mask(ti, zero);
  const __mmask8 nonzero = _mm256_cmpneq_epi32_mask(ti, zero);
  const __m256i p = _mm256_mask_blend_epi32(above, _mm256_sub_epi32(zero, loi), hii);
  // Where the last tap left the sum at its extreme, 255 T / |T| is exactly
  // 255 or -255; a block made only of such lanes (every window of a
  // kernel without negative taps) needs no division.
  const __mmask8 extreme = _mm256_cmpeq_epi32_mask(ti, _mm256_mask_blend_epi32(above, loi, hii));
  const __m512d v =
      (nonzero & ~extreme) == 0
          ? _mm512_maskz_mov_pd(nonzero, _mm512_mask_blend_pd(above, minus255, k255))
          : _mm512_maskz_div_pd(nonzero, _mm512_mul_pd(k255, _mm512_cvtepi32_pd(ti)), _mm512_cvtepi32_pd(p));
  __m512d o = _mm512_mul_pd(_mm512_mul_pd(v, amp), factor);
  if (added) {
    const __m128i c0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(own));
    o = _mm512_add_pd(o, _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(c0)));
  }
  __m512d r = _mm512_roundscale_pd(o, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  // Not above 0, NaN included, is 0.
  r = _mm512_min_pd(_mm512_mask_mov_pd(none, _mm512_cmp_pd_mask(r, none, _CMP_GT_OQ), r), top);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_cvtepi32_epi8(_mm512_cvtpd_epi32(r)));
}

// Sixteen output bytes in floats, where they are sure to be the doubles'
// bytes; false, with nothing stored, where a lane is not.
//
// With sums of 16 bits, 255 T and |P| are exact in floats, and so is the
// amplitude (the caller checks it). A lane's byte is sure when every step
// was exact (the residual of the quotient and of each product zero, the
// sum's error zero: the doubles then hold the same values), or when its
// value lies farther from every half-integer than the two forms can differ
// (each float step is off by at most 2^-24 of its size, so both sit on the
// same side of every rounding boundary), or when it lies clearly outside
// 0 .. 256, where the clamp decides.
QUORVEL_AVX512 inline bool SixteenBytesFloatAvx512(const int32_t* t, const int32_t* hi, const int32_t* lo,
                                                   const uint8_t* own, __m512 amp, __m512 factor, bool added,
                                                   uint8_t* out) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512 none = _mm512_setzero_ps();
  const __m512i ti = _mm512_loadu_si512(t);
  const __m512i hii = _mm512_loadu_si512(hi);
  const __m512i loi = _mm512_loadu_si512(lo);
  const __mmask16 above = _mm512_cmpgt_epi32_mask(ti, zero);
  const __mmask16 nonzero = _mm512_cmpneq_epi32_mask(ti, zero);
  const __m512i p = _mm512_mask_blend_epi32(above, _mm512_sub_epi32(zero, loi), hii);
  const __mmask16 extreme = _mm512_cmpeq_epi32_mask(ti, _mm512_mask_blend_epi32(above, loi, hii));
  __m512 q;
  __mmask16 exact;
  if ((nonzero & ~extreme) == 0) {
    q = _mm512_maskz_mov_ps(nonzero, _mm512_mask_blend_ps(above, _mm512_set1_ps(-255.0f), _mm512_set1_ps(255.0f)));
    exact = 0xFFFF;
  } else {
    const __m512 n = _mm512_mul_ps(_mm512_set1_ps(255.0f), _mm512_cvtepi32_ps(ti));
    const __m512 d = _mm512_cvtepi32_ps(p);
    q = _mm512_maskz_div_ps(nonzero, n, d);
    // q d - n is exact for a rounded quotient: zero only when q is the quotient.
    exact = _mm512_mask_cmpeq_ps_mask(nonzero, _mm512_fmsub_ps(q, d, n), none) | __mmask16(~nonzero);
  }
  const __m512 w = _mm512_mul_ps(q, amp);
  exact &= _mm512_cmpeq_ps_mask(_mm512_fmsub_ps(q, amp, w), none);
  const __m512 x = _mm512_mul_ps(w, factor);
  exact &= _mm512_cmpeq_ps_mask(_mm512_fmsub_ps(w, factor, x), none);
  __m512 o = x;
  if (added) {
    const __m512 c = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(own))));
    o = _mm512_add_ps(x, c);
    // The error of the sum, exactly (Knuth's two-sum).
    const __m512 bb = _mm512_sub_ps(o, x);
    const __m512 err = _mm512_add_ps(_mm512_sub_ps(x, _mm512_sub_ps(o, bb)), _mm512_sub_ps(c, bb));
    exact &= _mm512_cmpeq_ps_mask(err, none);
  }
  const __m512 r = _mm512_roundscale_ps(o, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __m512 e = _mm512_mul_ps(_mm512_add_ps(_mm512_abs_ps(x), _mm512_abs_ps(o)), _mm512_set1_ps(0x1p-21f));
  const __m512 gap = _mm512_abs_ps(_mm512_sub_ps(o, r));
  const __m512 e2 = _mm512_add_ps(e, e);
  const __mmask16 sure = exact | _mm512_cmp_ps_mask(gap, _mm512_sub_ps(_mm512_set1_ps(0.5f), e), _CMP_LT_OQ) |
                         _mm512_cmp_ps_mask(_mm512_sub_ps(o, e2), _mm512_set1_ps(256.0f), _CMP_GT_OQ) |
                         _mm512_cmp_ps_mask(_mm512_add_ps(o, e2), none, _CMP_LT_OQ);
  if (sure != 0xFFFF) return false;
  const __m512 clamped = _mm512_min_ps(_mm512_max_ps(r, none), _mm512_set1_ps(255.0f));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_cvtepi32_epi8(_mm512_cvtps_epi32(clamped)));
  return true;
}

// Sixteen output bytes in whole numbers, for a whole amplitude a (|a| <= 30)
// and sums of 16 bits; false, with nothing stored, where a lane is not sure.
//
// The exact response is x = n / d, n = K T with K = 255 a (level 1) or
// 1530 a (level 2), d = 2 |P|: |n| < 2^31, d < 2^16. The double steps stay
// within 2^-36 of x (|x| < 2^15, three roundings of 2^-53), while an x that
// is not a half-integer lies at least 1 / (2 d) >= 2^-17 from every one: the
// doubles' byte is then Round(x) [+ c0], clamped. At a half-integer x the
// doubles decide the tie as Round does only when all their steps are exact,
// which they are exactly when the quotient 255 T / |P| is (a product of it
// by a whole amplitude and by 0.5 or 3 needs far fewer than 53 bits): with
// 2x = m, an odd number, that quotient is m / a or m / 6a, exact when the
// odd part of a (times 3 at level 2), `tieDivisor`, divides m.
//
// Round(x) comes from an estimate within 0.02 of x (a reciprocal good to
// 2^-14, for |x| <= 300; beyond, the clamp decides whatever the estimate)
// and the exact remainder n - k d, which moves it by at most one.
QUORVEL_AVX512 inline bool SixteenBytesWholeAvx512(__m512i ti, __m512i hii, __m512i loi, const uint8_t* own,
                                                   __m512i k, int32_t tieDivisor, bool added, uint8_t* out) {
  const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
  const __mmask16 above = _mm512_cmpgt_epi32_mask(ti, zero);
  // |P|, at least |T| where T is not 0. Where it is, x = 0 whatever P, and
  // any P of 1 or more gives q0 = 0 and a remainder of 0, neither moved nor
  // a tie.
  const __m512i p = _mm512_max_epi32(_mm512_mask_blend_epi32(above, _mm512_sub_epi32(zero, loi), hii), one);
  const __m512i d = _mm512_add_epi32(p, p);
  const __m512i n = _mm512_mullo_epi32(ti, k);
  const __m512 bound = _mm512_set1_ps(300.0f);
  const __m512 estimate = _mm512_mul_ps(_mm512_cvtepi32_ps(n), _mm512_rcp14_ps(_mm512_cvtepi32_ps(d)));
  const __m512i q0 = _mm512_cvt_roundps_epi32(
      _mm512_min_ps(_mm512_max_ps(estimate, _mm512_sub_ps(_mm512_setzero_ps(), bound)), bound),
      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  // 2 rem / d = 2 (x - q0), compared with +-1 as rem with +-d / 2 = +-|P|.
  const __m512i rem = _mm512_sub_epi32(n, _mm512_mullo_epi32(q0, d));
  const __m512i minusP = _mm512_sub_epi32(zero, p);
  const __mmask16 up = _mm512_cmpgt_epi32_mask(rem, p), down = _mm512_cmplt_epi32_mask(rem, minusP);
  const __mmask16 tieUp = _mm512_cmpeq_epi32_mask(rem, p);
  const __mmask16 tieDown = _mm512_cmpeq_epi32_mask(rem, minusP);
  if ((tieUp | tieDown) != 0 && tieDivisor > 1) {
    // m = 2 q0 +- 1, below 2^10: its float quotient by the divisor is whole
    // exactly when the divisor divides it.
    const __m512i twice = _mm512_add_epi32(q0, q0);
    const __m512i m = _mm512_mask_sub_epi32(_mm512_add_epi32(twice, one), tieDown, twice, one);
    const __m512 quotient = _mm512_div_ps(_mm512_cvtepi32_ps(m), _mm512_set1_ps(float(tieDivisor)));
    const __mmask16 whole = _mm512_cmpeq_ps_mask(
        quotient, _mm512_roundscale_ps(quotient, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    if (((tieUp | tieDown) & ~whole) != 0) return false;
  }
  __m512i q = _mm512_mask_sub_epi32(_mm512_mask_add_epi32(q0, up, q0, one), down, q0, one);
  if (added) q = _mm512_add_epi32(q, _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(own))));
  // A tie goes to the even one of the two neighbours.
  const __mmask16 odd = _mm512_test_epi32_mask(q, one);
  q = _mm512_mask_sub_epi32(_mm512_mask_add_epi32(q, tieUp & odd, q, one), tieDown & odd, q, one);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm512_cvtusepi32_epi8(_mm512_max_epi32(q, zero)));
  return true;
}

// How a run turns sums into bytes. `floats`: the sums are of 16 bits and
// the amplitude a float within 2^-20 .. 2^20 (or 0), so that the float
// lanes may stand in where they are sure; `whole`: the sums are of 16 bits
// and the amplitude a whole number within -30 .. 30, for the whole number
// lanes.
struct ByteRule {
  double amplitude, factor;
  bool added, floats, whole;
  int32_t k;           // 255 a or 1530 a, for the whole number lanes
  int32_t tieDivisor;  // see SixteenBytesWholeAvx512

  ByteRule(double amplitude_, ConvolutionLevel level, bool floats_, bool whole_)
      : amplitude(amplitude_), factor(level == ConvolutionLevel::AddedToPixel ? 0.5 : 3.0),
        added(level == ConvolutionLevel::AddedToPixel), floats(floats_), whole(whole_) {
    const int32_t a = whole ? int32_t(amplitude) : 0;
    k = (added ? 255 : 1530) * a;
    tieDivisor = std::abs(a) * (added ? 1 : 3);
    while (tieDivisor > 0 && tieDivisor % 2 == 0) tieDivisor /= 2;
  }
};

// Sixteen output bytes from sums kept in memory, by the steps that are sure
// of the doubles' bytes, in doubles where no narrower one is: first the
// float and double steps alone, for a block the whole numbers left, then
// all of them.
QUORVEL_AVX512 inline void SixteenBytesInexactAvx512(const int32_t* t, const int32_t* hi, const int32_t* lo,
                                                     const uint8_t* own, const ByteRule& rule, uint8_t* out) {
  if (rule.floats && SixteenBytesFloatAvx512(t, hi, lo, own, _mm512_set1_ps(float(rule.amplitude)),
                                             _mm512_set1_ps(float(rule.factor)), rule.added, out))
    return;
  EightBytesAvx512(t, hi, lo, own, rule.amplitude, rule.factor, rule.added, out);
  EightBytesAvx512(t + 8, hi + 8, lo + 8, own + 8, rule.amplitude, rule.factor, rule.added, out + 8);
}

QUORVEL_AVX512 inline void SixteenBytesAvx512(const int32_t* t, const int32_t* hi, const int32_t* lo,
                                              const uint8_t* own, const ByteRule& rule, uint8_t* out) {
  if (rule.whole && SixteenBytesWholeAvx512(_mm512_loadu_si512(t), _mm512_loadu_si512(hi), _mm512_loadu_si512(lo),
                                            own, _mm512_set1_epi32(rule.k), rule.tieDivisor, rule.added, out))
    return;
  SixteenBytesInexactAvx512(t, hi, lo, own, rule, out);
}

// A chunk's output bytes. Column c's sums are the kBand lanes at c * kBand,
// its own bytes start at own + c * ownStride.
QUORVEL_AVX512 void OutputBytesAvx512(const int32_t* t, const int32_t* hi, const int32_t* lo,
                                      const uint8_t* own, int32_t ownStride, const ByteRule& rule,
                                      int32_t columns, uint8_t* out) {
  for (int32_t c = 0; c < columns; ++c)
    for (int32_t j = 0; j < kBand; j += 16) {
      const size_t x = size_t(c) * kBand + size_t(j);
      SixteenBytesAvx512(t + x, hi + x, lo + x, own + size_t(c) * size_t(ownStride) + j, rule, out + x);
    }
}

// The fused pass for sums of 16 bits and a whole amplitude: a column's bytes
// straight from the registers that summed it, so that the sums never go
// through memory; only a block the whole numbers cannot decide (a tie of
// inexact double steps) is kept and taken by the other steps.
struct WholeBytes16 {
  const uint8_t* own;
  int32_t ownStride;
  const ByteRule* rule;
  int32_t *tt, *hi, *lo;
  uint8_t* out;

  QUORVEL_AVX512 void operator()(int32_t c, __m512i t, __m512i mx, __m512i mn) const {
    const __m512i k = _mm512_set1_epi32(rule->k);
    for (int half = 0; half < 2; ++half) {
      const __m512i ti = _mm512_cvtepi16_epi32(half ? _mm512_extracti64x4_epi64(t, 1) : _mm512_castsi512_si256(t));
      const __m512i hii =
          _mm512_cvtepi16_epi32(half ? _mm512_extracti64x4_epi64(mx, 1) : _mm512_castsi512_si256(mx));
      const __m512i loi =
          _mm512_cvtepi16_epi32(half ? _mm512_extracti64x4_epi64(mn, 1) : _mm512_castsi512_si256(mn));
      const size_t x = size_t(c) * kBand + size_t(16 * half);
      const uint8_t* o = own + size_t(c) * size_t(ownStride) + 16 * half;
      if (SixteenBytesWholeAvx512(ti, hii, loi, o, k, rule->tieDivisor, rule->added, out + x)) continue;
      _mm512_storeu_si512(tt + x, ti);
      _mm512_storeu_si512(hi + x, hii);
      _mm512_storeu_si512(lo + x, loi);
      SixteenBytesInexactAvx512(tt + x, hi + x, lo + x, o, *rule, out + x);
    }
  }
};

// Sixteen records side by side are eighty words, five fields a record
// (colour word, colour word again under R, G, B and the spare byte, H, S,
// L): word k of the five registers comes from lane k / 5 of the field k % 5.
struct RecordWeave {
  int32_t fromColourOrH[5][16];  // lane, +16 for H
  int32_t fromSOrL[5][16];       // lane, +16 for L
  uint16_t takeSOrL[5];          // the words the second table gives
  uint64_t bytes[5];             // every byte but the spare ones
};

constexpr RecordWeave MakeRecordWeave() {
  RecordWeave weave{};
  for (int m = 0; m < 5; ++m) {
    for (int k = 0; k < 16; ++k) {
      const int word = 16 * m + k, lane = word / 5, field = word % 5;
      weave.fromColourOrH[m][k] = field == 2 ? 16 + lane : lane;
      weave.fromSOrL[m][k] = field == 4 ? 16 + lane : lane;
      if (field >= 3) weave.takeSOrL[m] = uint16_t(weave.takeSOrL[m] | (1u << k));
    }
    for (int b = 0; b < 64; ++b)
      if ((64 * m + b) % int(sizeof(PixelRec)) != 7) weave.bytes[m] |= uint64_t(1) << b;
  }
  return weave;
}
constexpr RecordWeave kRecordWeave = MakeRecordWeave();
static_assert(sizeof(PixelRec) == 20 && offsetof(PixelRec, spare) == 7);

// A chunk's records, column by column: each written whole but for its spare
// byte, the colour word, H, S and L of lane j of column c at c * kBand + j.
// A whole band's column is woven sixteen records at a time.
QUORVEL_AVX512 void StoreChunkAvx512(PixelRec* column0, const uint32_t* colours, const int32_t* hh,
                                     const int32_t* ss, const int32_t* ll, int32_t columns, int32_t rows) {
  constexpr __mmask32 kRecordBytes = 0x000FFF7F;  // all twenty bytes but the spare one
  __m512i fromColourOrH[5], fromSOrL[5];
  for (int m = 0; m < 5; ++m) {
    fromColourOrH[m] = _mm512_loadu_si512(kRecordWeave.fromColourOrH[m]);
    fromSOrL[m] = _mm512_loadu_si512(kRecordWeave.fromSOrL[m]);
  }
  for (int32_t c = 0; c < columns; ++c) {
    PixelRec* p = column0 + size_t(c) * MaxSide;
    for (int32_t j = 0; j < rows + 3; j += 3) __builtin_prefetch(p + kColumnsAhead * MaxSide + j, 1);
    const size_t at = size_t(c) * kBand;
    if (rows == kBand) {
      for (int32_t j = 0; j < kBand; j += 16) {
        const __m512i colour = _mm512_loadu_si512(colours + at + size_t(j));
        const __m512i h = _mm512_loadu_si512(hh + at + size_t(j));
        const __m512i s = _mm512_loadu_si512(ss + at + size_t(j));
        const __m512i l = _mm512_loadu_si512(ll + at + size_t(j));
        char* bytes = reinterpret_cast<char*>(p + j);
        for (int m = 0; m < 5; ++m) {
          const __m512i words =
              _mm512_mask_blend_epi32(kRecordWeave.takeSOrL[m], _mm512_permutex2var_epi32(colour, fromColourOrH[m], h),
                                      _mm512_permutex2var_epi32(s, fromSOrL[m], l));
          _mm512_mask_storeu_epi8(bytes + 64 * m, kRecordWeave.bytes[m], words);
        }
      }
      continue;
    }
    for (int32_t j = 0; j < rows; ++j) {
      const int32_t colour = int32_t(colours[at + size_t(j)]);
      _mm256_mask_storeu_epi8(p + j, kRecordBytes,
                              _mm256_setr_epi32(colour, colour, hh[at + size_t(j)], ss[at + size_t(j)],
                                                ll[at + size_t(j)], 0, 0, 0));
    }
  }
}

// n colour words (n a multiple of 16) from the three channels' bytes: each
// sixteen R, G and B side by side in one register, then spread into words.
QUORVEL_AVX512 void ColourWordsAvx512(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t n,
                                      uint32_t* colours) {
  alignas(64) uint8_t spread[64];
  for (int i = 0; i < 64; ++i) spread[i] = uint8_t(i % 4 == 3 ? 48 : 16 * (i % 4) + i / 4);  // byte 48: zero
  const __m512i order = _mm512_load_si512(spread);
  for (int32_t i = 0; i < n; i += 16) {
    __m512i bytes = _mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)));
    bytes = _mm512_inserti32x4(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i)), 1);
    bytes = _mm512_inserti32x4(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), 2);
    _mm512_storeu_si512(colours + i, _mm512_permutexvar_epi8(order, bytes));
  }
}

// A column's records first .. first + rows - 1 into the three planes'
// columns, sixteen records (320 bytes, five registers) at a time: their R,
// G and B picked by three byte permutations, records 0 to 6 from the first
// two registers, 7 to 12 from the next two and 13 to 15 from the last, into
// one register of sixteen R, sixteen G and sixteen B. The last records of
// the column are read under a mask, never past them.
struct FillPicks {
  uint8_t index[64];
  uint64_t second, third;  // the bytes records 7 .. 12 and 13 .. 15 give
};
constexpr FillPicks MakeFillPicks() {
  FillPicks picks{};
  for (int ch = 0; ch < 3; ++ch)
    for (int i = 0; i < 16; ++i) {
      const int at = 16 * ch + i, from = int(sizeof(PixelRec)) * i + 4 + ch;
      picks.index[at] = uint8_t(from & 127);
      if (i >= 7 && i <= 12) picks.second |= uint64_t(1) << at;
      if (i >= 13) picks.third |= uint64_t(1) << at;
    }
  return picks;
}
constexpr FillPicks kFillPicks = MakeFillPicks();

QUORVEL_AVX512 void FillColumnAvx512(const PixelRec* in, int32_t rows, uint8_t* r, uint8_t* g, uint8_t* b) {
  static_assert(offsetof(PixelRec, r) == 4 && offsetof(PixelRec, g) == 5 && offsetof(PixelRec, b) == 6);
  const __m512i index = _mm512_loadu_si512(kFillPicks.index);
  const char* bytes = reinterpret_cast<const char*>(in);
  for (int32_t j = 0; j < rows; j += 16) {
    const char* at = bytes + size_t(j) * sizeof(PixelRec);
    __m512i z[5];
    if (rows - j >= 16) {
      for (int m = 0; m < 5; ++m) z[m] = _mm512_loadu_si512(at + 64 * m);
    } else {
      const int32_t length = (rows - j) * int32_t(sizeof(PixelRec));
      for (int m = 0; m < 5; ++m) {
        const int32_t left = std::clamp(length - 64 * m, 0, 64);
        z[m] = _mm512_maskz_loadu_epi8(left == 64 ? ~uint64_t(0) : (uint64_t(1) << left) - 1, at + 64 * m);
      }
    }
    __m512i rgb = _mm512_permutex2var_epi8(z[0], index, z[1]);
    rgb = _mm512_mask_blend_epi8(kFillPicks.second, rgb, _mm512_permutex2var_epi8(z[2], index, z[3]));
    rgb = _mm512_mask_blend_epi8(kFillPicks.third, rgb, _mm512_permutexvar_epi8(index, z[4]));
    const __mmask16 lanes = rows - j >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (rows - j)) - 1);
    _mm_mask_storeu_epi8(r + j, lanes, _mm512_castsi512_si128(rgb));
    _mm_mask_storeu_epi8(g + j, lanes, _mm512_extracti32x4_epi32(rgb, 1));
    _mm_mask_storeu_epi8(b + j, lanes, _mm512_extracti32x4_epi32(rgb, 2));
  }
}

// Sixteen 16-bit lanes, a column's band in two blocks.
QUORVEL_AVX2 void ColumnSums16Avx2(const uint8_t* base, int32_t columnStride, const Tap* taps, int32_t n,
                                   int32_t columns, int32_t* tt, int32_t* hi, int32_t* lo) {
  __m256i k[KernelCells];
  for (int32_t i = 0; i < n; ++i) k[i] = _mm256_set1_epi16(int16_t(taps[i].k));
  for (int32_t c = 0; c < columns; ++c) {
    const uint8_t* b = base + size_t(c) * size_t(columnStride);
    __m256i t0 = _mm256_setzero_si256(), mx0 = t0, mn0 = t0, t1 = t0, mx1 = t0, mn1 = t0;
    for (int32_t i = 0; i < n; ++i) {
      const __m256i v0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + taps[i].offset)));
      const __m256i v1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + taps[i].offset + 16)));
      t0 = _mm256_add_epi16(t0, _mm256_mullo_epi16(v0, k[i]));
      t1 = _mm256_add_epi16(t1, _mm256_mullo_epi16(v1, k[i]));
      if (taps[i].peak > 0) {
        mx0 = _mm256_max_epi16(mx0, t0);
        mx1 = _mm256_max_epi16(mx1, t1);
      } else if (taps[i].peak < 0) {
        mn0 = _mm256_min_epi16(mn0, t0);
        mn1 = _mm256_min_epi16(mn1, t1);
      }
    }
    const size_t at = size_t(c) * kBand;
    for (auto [to, from] : {std::pair{tt + at, t0}, std::pair{hi + at, mx0}, std::pair{lo + at, mn0},
                            std::pair{tt + at + 16, t1}, std::pair{hi + at + 16, mx1}, std::pair{lo + at + 16, mn1}}) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_cvtepi16_epi32(_mm256_castsi256_si128(from)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 8), _mm256_cvtepi16_epi32(_mm256_extracti128_si256(from, 1)));
    }
  }
}

// Eight 32-bit lanes, a column's band in four blocks.
QUORVEL_AVX2 void ColumnSums32Avx2(const uint8_t* base, int32_t columnStride, const Tap* taps, int32_t n,
                                   int32_t columns, int32_t* tt, int32_t* hi, int32_t* lo) {
  __m256i k[KernelCells];
  for (int32_t i = 0; i < n; ++i) k[i] = _mm256_set1_epi32(taps[i].k);
  for (int32_t c = 0; c < columns; ++c) {
    const uint8_t* b = base + size_t(c) * size_t(columnStride);
    for (int32_t j = 0; j < kBand; j += 16) {
      __m256i t0 = _mm256_setzero_si256(), mx0 = t0, mn0 = t0, t1 = t0, mx1 = t0, mn1 = t0;
      for (int32_t i = 0; i < n; ++i) {
        const uint8_t* src = b + taps[i].offset + j;
        const __m256i v0 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)));
        const __m256i v1 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 8)));
        t0 = _mm256_add_epi32(t0, _mm256_mullo_epi32(v0, k[i]));
        t1 = _mm256_add_epi32(t1, _mm256_mullo_epi32(v1, k[i]));
        if (taps[i].peak > 0) {
          mx0 = _mm256_max_epi32(mx0, t0);
          mx1 = _mm256_max_epi32(mx1, t1);
        } else if (taps[i].peak < 0) {
          mn0 = _mm256_min_epi32(mn0, t0);
          mn1 = _mm256_min_epi32(mn1, t1);
        }
      }
      const size_t at = size_t(c) * kBand + size_t(j);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(tt + at), t0);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + at), mx0);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + at), mn0);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(tt + at + 8), t1);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + at + 8), mx1);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + at + 8), mn1);
    }
  }
}

QUORVEL_AVX2 void OutputBytesAvx2(const int32_t* t, const int32_t* hi, const int32_t* lo, const uint8_t* own,
                                  int32_t ownStride, double amplitude, ConvolutionLevel level, int32_t columns,
                                  uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m256d k255 = _mm256_set1_pd(255.0), minus255 = _mm256_set1_pd(-255.0), amp = _mm256_set1_pd(amplitude),
                factor = _mm256_set1_pd(level == ConvolutionLevel::AddedToPixel ? 0.5 : 3.0),
                top = _mm256_set1_pd(255.0), none = _mm256_setzero_pd();
  for (int32_t c = 0; c < columns; ++c)
    for (int32_t j = 0; j < kBand; j += 4) {
      const size_t x = size_t(c) * kBand + size_t(j);
      const __m128i ti = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x));
      const __m128i hii = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi + x));
      const __m128i loi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + x));
      const __m128i above = _mm_cmpgt_epi32(ti, zero);
      const __m128i p = _mm_blendv_epi8(_mm_sub_epi32(zero, loi), hii, above);
      const __m256d td = _mm256_cvtepi32_pd(ti);
      const __m256d nonzero = _mm256_cmp_pd(td, none, _CMP_NEQ_OQ);
      // As in the sixteen-lane form: lanes at their extreme give +-255 exactly.
      const __m128i extreme = _mm_cmpeq_epi32(ti, _mm_blendv_epi8(loi, hii, above));
      __m256d v;
      if (_mm_movemask_epi8(_mm_andnot_si128(extreme, _mm_cmpeq_epi32(ti, zero) ^ _mm_set1_epi32(-1))) == 0)
        v = _mm256_and_pd(_mm256_blendv_pd(minus255, k255, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(above))),
                          nonzero);
      else  // 0 / 0 where T = 0 and Pmin = 0, cleared with the other T = 0 lanes.
        v = _mm256_and_pd(_mm256_div_pd(_mm256_mul_pd(k255, td), _mm256_cvtepi32_pd(p)), nonzero);
      __m256d o = _mm256_mul_pd(_mm256_mul_pd(v, amp), factor);
      if (level == ConvolutionLevel::AddedToPixel) {
        int32_t ownBytes;  // four bytes at any address
        std::memcpy(&ownBytes, own + size_t(c) * size_t(ownStride) + j, 4);
        const __m128i c0 = _mm_cvtsi32_si128(ownBytes);
        o = _mm256_add_pd(o, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(c0)));
      }
      __m256d r = _mm256_round_pd(o, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
      r = _mm256_min_pd(_mm256_and_pd(r, _mm256_cmp_pd(r, none, _CMP_GT_OQ)), top);
      const __m128i i32 = _mm256_cvtpd_epi32(r);
      const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(i32, i32), zero);
      const int32_t four = _mm_cvtsi128_si32(bytes);
      std::memcpy(out + x, &four, 4);
    }
}

#undef QUORVEL_AVX512
#undef QUORVEL_AVX2

#endif

// The planes and the work areas of one chunk, kept from run to run: fresh
// pages for them on every click cost a tenth of the run.
struct Workspace {
  std::vector<uint8_t> planes[3];
  std::vector<int32_t> t, hi, lo;  // a chunk's sums of one channel, kBand lanes a column
  std::vector<int64_t> wide;       // the 64-bit sums of one column, extremes after them
  std::vector<int16_t> narrow;     // the plain form's 16-bit sums of one column, extremes after them
  std::vector<uint8_t> out[3];
  std::vector<uint32_t> colours;
  std::vector<int32_t> hh, ss, ll;
};

Workspace& SharedWorkspace() {
  static Workspace workspace;
  return workspace;
}

template <typename T>
void Reserve(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n);
}

// The run's taps and form, over the shared workspace. A plane holds the
// padded picture column after column: column x of the picture is plane
// column x + 2, row y its sample y + 2, two zero samples above and below and
// two zero columns each side.
struct Engine {
  int32_t w = 0, h = 0, stride = 0;  // stride: one plane column, h + 4 samples
  Tap taps[KernelCells];
  int32_t tapCount = 0;
  SumWidth width;
  CpuForm form;
  double amplitude = 1.0;
  ConvolutionLevel level = ConvolutionLevel::AddedToPixel;
  Workspace& work = SharedWorkspace();
  uint8_t* planes[3];
  int32_t filled = 0;  // the picture rows in the planes so far
  bool floats = false;  // see ByteRule
  bool whole = false;

  Engine(const ConvKernel& kernel, double amp, ConvolutionLevel lev, int32_t width_, int32_t height, CpuForm cpu)
      : w(width_), h(height), stride(height + 2 * kPad), width(ConvolutionSumWidth(kernel)), form(cpu),
        amplitude(amp), level(lev) {
    for (int32_t r = 1; r <= KernelSide; ++r)
      for (int32_t c = 1; c <= KernelSide; ++c)
        if (const int32_t k = kernel[CellNumber(c, r) - 1]) taps[tapCount++] = {(c - 1) * stride + (r - 1), k, 0};
    for (int32_t i = 0; i < tapCount; ++i)
      if (i + 1 == tapCount || (taps[i + 1].k > 0) != (taps[i].k > 0)) taps[i].peak = taps[i].k > 0 ? 1 : -1;
    // The range first: a double beyond the floats' range does not convert.
    const double magnitude = std::fabs(amp);
    floats = width == SumWidth::k16 && (amp == 0 || (magnitude >= 0x1p-20 && magnitude <= 0x1p20)) &&
             double(float(amp)) == amp;
    whole = width == SumWidth::k16 && magnitude <= 30 && std::rint(amp) == amp;
    const size_t size = size_t(stride) * size_t(width_ + 2 * kPad) + kSlack;
    const size_t chunk = size_t(kChunk) * kBand;
    for (int ch = 0; ch < 3; ++ch) {
      Reserve(work.planes[ch], size);
      uint8_t* plane = work.planes[ch].data();
      planes[ch] = plane;
      // The zero columns each side, the zero samples above and below each
      // column between them; the slack too, read by the last column's vectors.
      std::memset(plane, 0, size_t(kPad) * size_t(stride));
      std::memset(plane + size_t(width_ + kPad) * size_t(stride), 0, size_t(kPad) * size_t(stride) + kSlack);
      for (int32_t x = 0; x < width_; ++x) {
        uint8_t* column = plane + size_t(x + kPad) * size_t(stride);
        column[0] = column[1] = column[height + 2] = column[height + 3] = 0;
      }
      Reserve(work.out[ch], chunk);
    }
    Reserve(work.t, chunk);
    Reserve(work.hi, chunk);
    Reserve(work.lo, chunk);
    if (width == SumWidth::k64) Reserve(work.wide, 3 * size_t(kBand));
    Reserve(work.narrow, 3 * size_t(kBand));
    Reserve(work.colours, chunk);
    Reserve(work.hh, chunk);
    Reserve(work.ss, chunk);
    Reserve(work.ll, chunk);
  }

  // Picture rows filled .. last - 1 of MemImage into the planes, a column at
  // a time.
  void FillPlaneRows(int32_t last) {
    const int32_t first = filled;
    if (last <= first) return;
    const int32_t rows = last - first;
    const size_t at = size_t(kPad) * size_t(stride) + size_t(first + kPad);
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec* in = &At(MemImage, x, first);
      for (int32_t j = 0; j < rows + 3; j += 3) __builtin_prefetch(in + kColumnsAhead * MaxSide + j);
      const size_t column = at + size_t(x) * size_t(stride);
      uint8_t* __restrict r = planes[0] + column;
      uint8_t* __restrict g = planes[1] + column;
      uint8_t* __restrict b = planes[2] + column;
#if defined(__x86_64__)
      if (form >= CpuForm::kAvx512) {
        FillColumnAvx512(in, rows, r, g, b);
        continue;
      }
#endif
      for (int32_t j = 0; j < rows; ++j) {
        const PixelRec& p = in[j];
        r[j] = p.r;
        g[j] = p.g;
        b[j] = p.b;
      }
    }
    filled = last;
  }

  // Channel ch of a chunk's `columns` columns from column x0, band from row y0,
  // into work.out[ch], kBand bytes a column (rows past the band's end hold
  // what their lanes gave).
  void ChunkBytes(int ch, int32_t x0, int32_t y0, int32_t columns, int32_t rows) {
    const uint8_t* base = planes[ch] + size_t(x0) * size_t(stride) + size_t(y0);
    const uint8_t* own = planes[ch] + size_t(x0 + kPad) * size_t(stride) + size_t(y0 + kPad);
    int32_t* t = work.t.data();
    int32_t* hi = work.hi.data();
    int32_t* lo = work.lo.data();
    uint8_t* out = work.out[ch].data();
    if (width == SumWidth::k64) {
      int64_t* t64 = work.wide.data();
      for (int32_t c = 0; c < columns; ++c) {
        const uint8_t* b = base + size_t(c) * size_t(stride);
        const uint8_t* o = own + size_t(c) * size_t(stride);
        ColumnSumsPlain<int64_t>(b, taps, tapCount, rows, t64, t64 + kBand, t64 + 2 * kBand);
        for (int32_t j = 0; j < rows; ++j)
          out[size_t(c) * kBand + size_t(j)] = ConvolvedByte(
              {double(t64[j]), double(t64[2 * kBand + j]), double(t64[kBand + j])}, o[j], amplitude, level);
      }
      return;
    }
#if defined(__x86_64__)
    if (form >= CpuForm::kAvx512) {
      const ByteRule rule(amplitude, level, floats, whole);
      if (width == SumWidth::k16 && whole)
        return ColumnSums16Avx512(base, stride, taps, tapCount, columns,
                                  WholeBytes16{own, stride, &rule, t, hi, lo, out});
      if (width == SumWidth::k16) ColumnSums16Avx512(base, stride, taps, tapCount, columns, KeepSums16{t, hi, lo});
      else ColumnSums32Avx512(base, stride, taps, tapCount, columns, t, hi, lo);
      return OutputBytesAvx512(t, hi, lo, own, stride, rule, columns, out);
    }
    if (form >= CpuForm::kAvx2) {
      if (width == SumWidth::k16) ColumnSums16Avx2(base, stride, taps, tapCount, columns, t, hi, lo);
      else ColumnSums32Avx2(base, stride, taps, tapCount, columns, t, hi, lo);
      return OutputBytesAvx2(t, hi, lo, own, stride, amplitude, level, columns, out);
    }
#endif
    for (int32_t c = 0; c < columns; ++c) {
      const uint8_t* b = base + size_t(c) * size_t(stride);
      const size_t at = size_t(c) * kBand;
      if (width == SumWidth::k16) {
        // Sixteen-bit lanes here too: twice the lanes of the plain vector unit.
        int16_t* t16 = work.narrow.data();
        ColumnSumsPlain<int16_t>(b, taps, tapCount, rows, t16, t16 + kBand, t16 + 2 * kBand);
        for (int32_t j = 0; j < rows; ++j) {
          t[at + size_t(j)] = t16[j];
          hi[at + size_t(j)] = t16[kBand + j];
          lo[at + size_t(j)] = t16[2 * kBand + j];
        }
      } else {
        ColumnSumsPlain<int32_t>(b, taps, tapCount, rows, t + at, hi + at, lo + at);
      }
      OutputBytesPlain(t + at, hi + at, lo + at, own + size_t(c) * size_t(stride), amplitude, level, rows,
                       out + at);
    }
  }

  void StoreChunk(int32_t x0, int32_t y0, int32_t columns, int32_t rows) {
    const uint32_t* colours = work.colours.data();
    const int32_t *hh = work.hh.data(), *ss = work.ss.data(), *ll = work.ll.data();
    PixelRec* column0 = &At(WorkImage, x0, y0);
#if defined(__x86_64__)
    if (form >= CpuForm::kAvx512) return StoreChunkAvx512(column0, colours, hh, ss, ll, columns, rows);
#endif
    for (int32_t c = 0; c < columns; ++c) {
      PixelRec* p = column0 + size_t(c) * MaxSide;
      for (int32_t j = 0; j < rows + 3; j += 3) __builtin_prefetch(p + kColumnsAhead * MaxSide + j, 1);
      for (int32_t j = 0; j < rows; ++j) {
        const size_t at = size_t(c) * kBand + size_t(j);
        StoreRecord(p[j], colours[at], hh[at], ss[at], ll[at]);
      }
    }
  }

  void Row(int32_t y) {
    if (w <= 0 || y >= h || y % kBand != 0) return;
    const int32_t rows = std::min(kBand, h - y);
    // Row y's window reads picture rows up to y + 2.
    FillPlaneRows(std::min(y + rows + 2, h));
    for (int32_t x0 = 0; x0 < w; x0 += kChunk) {
      const int32_t columns = std::min(kChunk, w - x0);
      for (int ch = 0; ch < 3; ++ch) ChunkBytes(ch, x0, y, columns, rows);
      const uint8_t *r = work.out[0].data(), *g = work.out[1].data(), *b = work.out[2].data();
      uint32_t* colours = work.colours.data();
      // Lanes past the band's last row are worked too, and never stored; the
      // plain form leaves them as they were.
      const int32_t n = columns * kBand;
#if defined(__x86_64__)
      if (form >= CpuForm::kAvx512) ColourWordsAvx512(r, g, b, n, colours);
      else
#endif
        for (int32_t i = 0; i < n; ++i) colours[i] = ColourWord(r[i], g[i], b[i]);
      RgbToHslRowAs(form, colours, n, work.hh.data(), work.ss.data(), work.ll.data());
      StoreChunk(x0, y, columns, rows);
    }
  }
};

}  // namespace

void Convolve(FrameHost& host, const ConvKernel& kernel, double amplitude, ConvolutionLevel level, CpuForm form) {
  Engine engine(kernel, amplitude, level, std::clamp(host.ImageWidth(), 0, MaxSide),
                std::clamp(host.ImageHeight(), 0, MaxSide), std::min(form, MachineCpuForm()));
  RunRows(host, [&engine](int32_t y, int32_t) { engine.Row(y); }, FilterRows);
}

void Convolve(FrameHost& host, const ConvKernel& kernel, double amplitude, ConvolutionLevel level) {
  Convolve(host, kernel, amplitude, level, ActiveCpuForm());
}
