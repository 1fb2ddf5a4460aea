// The convolution engine over zero-padded byte planes.
//
// Each row is worked in L1: the three channels' running sums of the row, in
// the narrowest integer that holds every partial sum of the kernel (16 bits,
// 32 bits or, for kernels typed with huge coefficients, 64 bits), then the
// output bytes from those sums, then the H, S, L of the new colours and the
// record stores. The vector forms keep a block's sum, maximum and minimum in
// registers through all the taps; the integer sums are exact, and the
// double steps of the output byte are the scalar steps, one lane per pixel,
// so every form gives the scalar form's bytes.
#include "filters/convolve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "colour/hsl.h"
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

constexpr int32_t kPad = 2;
// Vector loads of a block may run this far past a row's last column.
constexpr int32_t kSlack = 64;

struct Tap {
  int32_t offset;  // from the row's first padded sample
  int32_t k;
};

// The three running sums of one row over w columns, and their extremes.
// Sized and padded so that a vector block may overrun w.
struct RowSums {
  std::vector<int32_t> t[3], hi[3], lo[3];
};

// One tap over a row, in the plain form: the running sums and their extremes.
template <typename Sum>
void AddTap(Sum* __restrict tt, Sum* __restrict hi, Sum* __restrict lo, const uint8_t* __restrict src,
            Sum k, int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    const Sum s = Sum(tt[x] + k * Sum(src[x]));  // within Sum: the kernel was measured for it
    tt[x] = s;
    hi[x] = std::max(hi[x], s);
    lo[x] = std::min(lo[x], s);
  }
}

template <typename Sum>
void RowSumsPlain(const uint8_t* base, const Tap* taps, int32_t n, int32_t w, Sum* tt, Sum* hi, Sum* lo) {
  std::fill_n(tt, w, Sum(0));
  std::fill_n(hi, w, Sum(0));
  std::fill_n(lo, w, Sum(0));
  for (int32_t i = 0; i < n; ++i) AddTap(tt, hi, lo, base + taps[i].offset, Sum(taps[i].k), w);
}

void OutputBytesPlain(const int32_t* t, const int32_t* hi, const int32_t* lo, const uint8_t* own,
                      double amplitude, ConvolutionLevel level, int32_t w, uint8_t* out) {
  for (int32_t x = 0; x < w; ++x) out[x] = ConvolvedByte({double(t[x]), double(lo[x]), double(hi[x])},
                                                         own[x], amplitude, level);
}

#if defined(__x86_64__)

#define QUORVEL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
#define QUORVEL_AVX2 __attribute__((target("avx2")))

// A block's sums, maximum and minimum as 32-bit values.
QUORVEL_AVX512 inline void Store16Avx512(int32_t* tt, int32_t* hi, int32_t* lo, int32_t x, __m512i t,
                                         __m512i mx, __m512i mn) {
  for (auto [to, from] : {std::pair{tt, t}, std::pair{hi, mx}, std::pair{lo, mn}}) {
    _mm512_storeu_si512(to + x, _mm512_cvtepi16_epi32(_mm512_castsi512_si256(from)));
    _mm512_storeu_si512(to + x + 16, _mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(from, 1)));
  }
}

// Thirty-two 16-bit lanes: the kernel keeps every partial sum within 16 bits.
// Two blocks go through the taps together, so that each block's chain of
// additions waits less on the other's.
QUORVEL_AVX512 void RowSums16Avx512(const uint8_t* base, const Tap* taps, int32_t n, int32_t w, int32_t* tt,
                                    int32_t* hi, int32_t* lo) {
  __m512i k[KernelCells];
  for (int32_t i = 0; i < n; ++i) k[i] = _mm512_set1_epi16(int16_t(taps[i].k));
  int32_t x = 0;
  for (; x + 32 < w; x += 64) {
    __m512i t0 = _mm512_setzero_si512(), mx0 = t0, mn0 = t0, t1 = t0, mx1 = t0, mn1 = t0;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* src = base + taps[i].offset + x;
      const __m512i v0 = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
      const __m512i v1 = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32)));
      t0 = _mm512_add_epi16(t0, _mm512_mullo_epi16(v0, k[i]));
      t1 = _mm512_add_epi16(t1, _mm512_mullo_epi16(v1, k[i]));
      mx0 = _mm512_max_epi16(mx0, t0);
      mx1 = _mm512_max_epi16(mx1, t1);
      mn0 = _mm512_min_epi16(mn0, t0);
      mn1 = _mm512_min_epi16(mn1, t1);
    }
    Store16Avx512(tt, hi, lo, x, t0, mx0, mn0);
    Store16Avx512(tt, hi, lo, x + 32, t1, mx1, mn1);
  }
  for (; x < w; x += 32) {
    __m512i t = _mm512_setzero_si512(), mx = t, mn = t;
    for (int32_t i = 0; i < n; ++i) {
      const __m512i v = _mm512_cvtepu8_epi16(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + taps[i].offset + x)));
      t = _mm512_add_epi16(t, _mm512_mullo_epi16(v, k[i]));
      mx = _mm512_max_epi16(mx, t);
      mn = _mm512_min_epi16(mn, t);
    }
    Store16Avx512(tt, hi, lo, x, t, mx, mn);
  }
}

QUORVEL_AVX512 void RowSums32Avx512(const uint8_t* base, const Tap* taps, int32_t n, int32_t w, int32_t* tt,
                                    int32_t* hi, int32_t* lo) {
  __m512i k[KernelCells];
  for (int32_t i = 0; i < n; ++i) k[i] = _mm512_set1_epi32(taps[i].k);
  for (int32_t x = 0; x < w; x += 16) {
    __m512i t = _mm512_setzero_si512(), mx = t, mn = t;
    for (int32_t i = 0; i < n; ++i) {
      const __m512i v = _mm512_cvtepu8_epi32(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + taps[i].offset + x)));
      t = _mm512_add_epi32(t, _mm512_mullo_epi32(v, k[i]));
      mx = _mm512_max_epi32(mx, t);
      mn = _mm512_min_epi32(mn, t);
    }
    _mm512_storeu_si512(tt + x, t);
    _mm512_storeu_si512(hi + x, mx);
    _mm512_storeu_si512(lo + x, mn);
  }
}

// Eight output bytes at a time; the lanes take the scalar steps in order.
// The loop waits on the divider, so it also asks for the buffer records of a
// coming row, `ahead` being its column 0 (or none): asked for here, they
// arrive while the row computes instead of while it reads or stores.
QUORVEL_AVX512 void OutputBytesAvx512(const int32_t* t, const int32_t* hi, const int32_t* lo,
                                      const uint8_t* own, double amplitude, ConvolutionLevel level, int32_t w,
                                      uint8_t* out, const PixelRec* ahead) {
  const __m256i zero = _mm256_setzero_si256();
  const __m512d k255 = _mm512_set1_pd(255.0), minus255 = _mm512_set1_pd(-255.0), amp = _mm512_set1_pd(amplitude),
                factor = _mm512_set1_pd(level == ConvolutionLevel::AddedToPixel ? 0.5 : 3.0),
                top = _mm512_set1_pd(255.0), none = _mm512_setzero_pd();
  for (int32_t x = 0; x < w; x += 8) {
    if (ahead && x + 8 <= w)
      for (int32_t j = 0; j < 8; ++j) __builtin_prefetch(ahead + size_t(x + j) * MaxSide, 0, 2);
    const __m256i ti = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + x));
    const __m256i hii = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hi + x));
    const __m256i loi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + x));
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
    if (level == ConvolutionLevel::AddedToPixel) {
      const __m128i c0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(own + x));
      o = _mm512_add_pd(o, _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(c0)));
    }
    __m512d r = _mm512_roundscale_pd(o, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    // Not above 0, NaN included, is 0.
    r = _mm512_min_pd(_mm512_mask_mov_pd(none, _mm512_cmp_pd_mask(r, none, _CMP_GT_OQ), r), top);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm256_cvtepi32_epi8(_mm512_cvtpd_epi32(r)));
  }
}

QUORVEL_AVX2 void RowSums16Avx2(const uint8_t* base, const Tap* taps, int32_t n, int32_t w, int32_t* tt,
                                int32_t* hi, int32_t* lo) {
  __m256i k[KernelCells];
  for (int32_t i = 0; i < n; ++i) k[i] = _mm256_set1_epi16(int16_t(taps[i].k));
  for (int32_t x = 0; x < w; x += 16) {
    __m256i t = _mm256_setzero_si256(), mx = t, mn = t;
    for (int32_t i = 0; i < n; ++i) {
      const __m256i v = _mm256_cvtepu8_epi16(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + taps[i].offset + x)));
      t = _mm256_add_epi16(t, _mm256_mullo_epi16(v, k[i]));
      mx = _mm256_max_epi16(mx, t);
      mn = _mm256_min_epi16(mn, t);
    }
    for (auto [to, from] : {std::pair{tt, t}, std::pair{hi, mx}, std::pair{lo, mn}}) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), _mm256_cvtepi16_epi32(_mm256_castsi256_si128(from)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x + 8),
                          _mm256_cvtepi16_epi32(_mm256_extracti128_si256(from, 1)));
    }
  }
}

QUORVEL_AVX2 void RowSums32Avx2(const uint8_t* base, const Tap* taps, int32_t n, int32_t w, int32_t* tt,
                                int32_t* hi, int32_t* lo) {
  __m256i k[KernelCells];
  for (int32_t i = 0; i < n; ++i) k[i] = _mm256_set1_epi32(taps[i].k);
  for (int32_t x = 0; x < w; x += 8) {
    __m256i t = _mm256_setzero_si256(), mx = t, mn = t;
    for (int32_t i = 0; i < n; ++i) {
      const __m256i v = _mm256_cvtepu8_epi32(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + taps[i].offset + x)));
      t = _mm256_add_epi32(t, _mm256_mullo_epi32(v, k[i]));
      mx = _mm256_max_epi32(mx, t);
      mn = _mm256_min_epi32(mn, t);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tt + x), t);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + x), mx);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + x), mn);
  }
}

QUORVEL_AVX2 void OutputBytesAvx2(const int32_t* t, const int32_t* hi, const int32_t* lo, const uint8_t* own,
                                  double amplitude, ConvolutionLevel level, int32_t w, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m256d k255 = _mm256_set1_pd(255.0), minus255 = _mm256_set1_pd(-255.0), amp = _mm256_set1_pd(amplitude),
                factor = _mm256_set1_pd(level == ConvolutionLevel::AddedToPixel ? 0.5 : 3.0),
                top = _mm256_set1_pd(255.0), none = _mm256_setzero_pd();
  for (int32_t x = 0; x < w; x += 4) {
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
      std::memcpy(&ownBytes, own + x, 4);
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

#endif

// The planes and the work areas of one row, kept from run to run: fresh
// pages for them on every click cost a tenth of the run.
struct Workspace {
  std::vector<uint8_t> planes[3];
  RowSums sums;
  std::vector<int64_t> wide[3];   // the 64-bit sums, extremes after them
  std::vector<int16_t> narrow;    // the plain form's 16-bit sums, extremes after them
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

// The run's taps and form, over the shared workspace.
struct Engine {
  int32_t w = 0, h = 0, stride = 0;
  Tap taps[KernelCells];
  int32_t tapCount = 0;
  SumWidth width;
  CpuForm form;
  double amplitude = 1.0;
  ConvolutionLevel level = ConvolutionLevel::AddedToPixel;
  Workspace& work = SharedWorkspace();
  uint8_t* planes[3];

  Engine(const ConvKernel& kernel, double amp, ConvolutionLevel lev, int32_t width_, int32_t height, CpuForm cpu)
      : w(width_), h(height), stride(width_ + 2 * kPad), width(ConvolutionSumWidth(kernel)), form(cpu),
        amplitude(amp), level(lev) {
    for (int32_t r = 1; r <= KernelSide; ++r)
      for (int32_t c = 1; c <= KernelSide; ++c)
        if (const int32_t k = kernel[CellNumber(c, r) - 1]) taps[tapCount++] = {(r - 1) * stride + (c - 1), k};
    const size_t size = size_t(stride) * size_t(height + 2 * kPad) + kSlack;
    const size_t row = size_t(width_) + kSlack;
    for (int ch = 0; ch < 3; ++ch) {
      Reserve(work.planes[ch], size);
      planes[ch] = work.planes[ch].data();
      // The zero rows above and below; the zero columns go in with each row.
      std::memset(planes[ch], 0, size_t(kPad) * size_t(stride));
      std::memset(planes[ch] + size_t(height + kPad) * size_t(stride), 0, size_t(kPad) * size_t(stride) + kSlack);
      Reserve(work.sums.t[ch], row);
      Reserve(work.sums.hi[ch], row);
      Reserve(work.sums.lo[ch], row);
      Reserve(work.out[ch], row);
      if (width == SumWidth::k64) Reserve(work.wide[ch], 3 * size_t(width_));
    }
    Reserve(work.narrow, 3 * row);
    Reserve(work.colours, row);
    Reserve(work.hh, row);
    Reserve(work.ss, row);
    Reserve(work.ll, row);
  }

  // Row y of MemImage into the planes, one record per column.
  void FillPlaneRow(int32_t y) {
    const PixelRec* in = &At(MemImage, 0, y);
    const size_t at = size_t(y + kPad) * size_t(stride) + kPad;
    uint8_t* r = planes[0] + at;
    uint8_t* g = planes[1] + at;
    uint8_t* b = planes[2] + at;
    for (uint8_t* p : {r, g, b}) p[-2] = p[-1] = p[w] = p[w + 1] = 0;
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec& p = in[x * MaxSide];
      __builtin_prefetch(&p + kAhead);
      r[x] = p.r;
      g[x] = p.g;
      b[x] = p.b;
    }
  }

  void ChannelSums(int ch, const uint8_t* base) {
    int32_t* t = work.sums.t[ch].data();
    int32_t* hi = work.sums.hi[ch].data();
    int32_t* lo = work.sums.lo[ch].data();
#if defined(__x86_64__)
    if (form >= CpuForm::kAvx512) {
      if (width == SumWidth::k16) return RowSums16Avx512(base, taps, tapCount, w, t, hi, lo);
      if (width == SumWidth::k32) return RowSums32Avx512(base, taps, tapCount, w, t, hi, lo);
    } else if (form >= CpuForm::kAvx2) {
      if (width == SumWidth::k16) return RowSums16Avx2(base, taps, tapCount, w, t, hi, lo);
      if (width == SumWidth::k32) return RowSums32Avx2(base, taps, tapCount, w, t, hi, lo);
    }
#endif
    if (width == SumWidth::k16) {
      // Sixteen-bit lanes here too: twice the lanes of the plain vector unit.
      int16_t* t16 = work.narrow.data();
      int16_t* hi16 = t16 + w;
      int16_t* lo16 = hi16 + w;
      RowSumsPlain<int16_t>(base, taps, tapCount, w, t16, hi16, lo16);
      const int32_t n = w;
      for (int32_t x = 0; x < n; ++x) {
        t[x] = t16[x];
        hi[x] = hi16[x];
        lo[x] = lo16[x];
      }
      return;
    }
    RowSumsPlain<int32_t>(base, taps, tapCount, w, t, hi, lo);
  }

  void ChannelBytes(int ch, const uint8_t* own, const PixelRec* ahead) {
    const int32_t* t = work.sums.t[ch].data();
    const int32_t* hi = work.sums.hi[ch].data();
    const int32_t* lo = work.sums.lo[ch].data();
    uint8_t* o = work.out[ch].data();
#if defined(__x86_64__)
    if (form >= CpuForm::kAvx512) return OutputBytesAvx512(t, hi, lo, own, amplitude, level, w, o, ahead);
    if (form >= CpuForm::kAvx2) return OutputBytesAvx2(t, hi, lo, own, amplitude, level, w, o);
#endif
    OutputBytesPlain(t, hi, lo, own, amplitude, level, w, o);
  }

  void Row(int32_t y) {
    if (w <= 0 || y >= h) return;
    // Row y's window reads padded rows y .. y + 4, that is image rows up to y + 2.
    if (y == 0)
      for (int32_t r = 0; r < std::min(2, h); ++r) FillPlaneRow(r);
    if (y + 2 < h) FillPlaneRow(y + 2);
    for (int ch = 0; ch < 3; ++ch) {
      const uint8_t* base = planes[ch] + size_t(y) * size_t(stride);
      const uint8_t* own = planes[ch] + size_t(y + kPad) * size_t(stride) + kPad;
      if (width == SumWidth::k64) {
        int64_t* t = work.wide[ch].data();
        RowSumsPlain<int64_t>(base, taps, tapCount, w, t, t + w, t + 2 * w);
        for (int32_t x = 0; x < w; ++x)
          work.out[ch][size_t(x)] = ConvolvedByte({double(t[x]), double(t[2 * w + x]), double(t[w + x])}, own[x],
                                             amplitude, level);
      } else {
        ChannelSums(ch, base);
        // The records the row after next reads, and those the next row writes.
        const PixelRec* ahead = nullptr;
        if (ch == 0 && y + 4 < h) ahead = &At(MemImage, 0, y + 4);
        if (ch == 1 && y + 1 < h) ahead = &At(WorkImage, 0, y + 1);
        ChannelBytes(ch, own, ahead);
      }
    }
    const uint8_t *r = work.out[0].data(), *g = work.out[1].data(), *b = work.out[2].data();
    uint32_t* colours = work.colours.data();
    // A local count: the colour stores could otherwise alias the member.
    const int32_t n = w;
    for (int32_t x = 0; x < n; ++x) colours[x] = ColourWord(r[x], g[x], b[x]);
    RgbToHslRow(colours, w, work.hh.data(), work.ss.data(), work.ll.data());
    StoreColourRecords(&At(WorkImage, 0, y), colours, work.hh.data(), work.ss.data(), work.ll.data(), w);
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
