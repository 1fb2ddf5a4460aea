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
#include "colour/lanes.h"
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

// One row's running sums and their extremes over N lanes of Sum, Blocks
// blocks of N columns at a time: the blocks go through the taps together, so
// that each block's chain of additions waits less on the other's. The sums
// are stored as 32-bit values. Loads and stores run up to Blocks N - 1
// columns past w, within kSlack.
template <typename Sum, int N, int Blocks>
inline void SumBlocks(const uint8_t* base, const Tap* taps, int32_t n, int32_t x, const Lanes<Sum, N>* k,
                      int32_t* tt, int32_t* hi, int32_t* lo) {
  using S = Lanes<Sum, N>;
  S t[Blocks] = {}, mx[Blocks] = {}, mn[Blocks] = {};
  for (int32_t i = 0; i < n; ++i)
    for (int32_t b = 0; b < Blocks; ++b) {
      Lanes<uint8_t, N> v;
      LoadLanes(v, base + taps[i].offset + x + b * N);
      t[b] += __builtin_convertvector(v, S) * k[i];  // within Sum: the kernel was measured for it
      mx[b] = mx[b] > t[b] ? mx[b] : t[b];
      mn[b] = mn[b] < t[b] ? mn[b] : t[b];
    }
  for (int32_t b = 0; b < Blocks; ++b) {
    using Wide = Lanes<int32_t, N>;
    StoreLanes(tt + x + b * N, __builtin_convertvector(t[b], Wide));
    StoreLanes(hi + x + b * N, __builtin_convertvector(mx[b], Wide));
    StoreLanes(lo + x + b * N, __builtin_convertvector(mn[b], Wide));
  }
}

// Sixteen-bit sums where the kernel keeps every partial sum within 16 bits
// (twice the lanes), 32-bit ones otherwise; pairs of blocks while two fit.
template <typename Sum, int N>
inline void RowSumsLanes(const uint8_t* base, const Tap* taps, int32_t n, int32_t w, int32_t* tt, int32_t* hi,
                         int32_t* lo) {
  Lanes<Sum, N> k[KernelCells];
  for (int32_t i = 0; i < n; ++i) k[i] = Lanes<Sum, N>{} + Sum(taps[i].k);
  int32_t x = 0;
  for (; x + N < w; x += 2 * N) SumBlocks<Sum, N, 2>(base, taps, n, x, k, tt, hi, lo);
  for (; x < w; x += N) SumBlocks<Sum, N, 1>(base, taps, n, x, k, tt, hi, lo);
}

// N output bytes at a time; the lanes take the scalar steps of
// ConvolvedByte in order. The loop waits on the divider, so it also asks
// for the buffer records of a coming row, `ahead` being its column 0 (or
// none): asked for here, they arrive while the row computes instead of while
// it reads or stores.
template <int N>
inline void OutputBytesLanes(const int32_t* t, const int32_t* hi, const int32_t* lo, const uint8_t* own,
                             double amplitude, ConvolutionLevel level, int32_t w, uint8_t* out, const PixelRec* ahead) {
  using I = Lanes<int32_t, N>;
  using D = Lanes<double, N>;
  using Mask = Lanes<int64_t, N>;
  const double factor = level == ConvolutionLevel::AddedToPixel ? 0.5 : 3.0;
  for (int32_t x = 0; x < w; x += N) {
    if (ahead && x + N <= w)
      for (int32_t j = 0; j < N; ++j) __builtin_prefetch(ahead + size_t(x + j) * MaxSide, 0, 2);
    I ti, hii, loi;
    LoadLanes(ti, t + x);
    LoadLanes(hii, hi + x);
    LoadLanes(loi, lo + x);
    // |P|: Pmax above zero, -Pmin below it; at T = 0 the response is 0 either way.
    const I above = ti > 0, nonzero = ti != 0;
    const I p = above ? hii : -loi;
    const Mask aboveWide = __builtin_convertvector(above, Mask), nonzeroWide = __builtin_convertvector(nonzero, Mask);
    // Where the last tap left the sum at its extreme, 255 T / |T| is exactly
    // 255 or -255; a block made only of such lanes (every window of a kernel
    // without negative taps) needs no division.
    const I extreme = ti == (above ? hii : loi);
    D v;
    if (LaneBits(Lanes<uint32_t, N>(nonzero & ~extreme)) == 0)
      v = nonzeroWide ? (aboveWide ? D{} + 255.0 : D{} - 255.0) : D{};
    else  // 0 / 0 where T = 0 and Pmin = 0, cleared with the other T = 0 lanes.
      v = nonzeroWide ? 255.0 * __builtin_convertvector(ti, D) / __builtin_convertvector(p, D) : D{};
    D o = v * amplitude * factor;
    if (level == ConvolutionLevel::AddedToPixel) {
      Lanes<uint8_t, N> c0;
      LoadLanes(c0, own + x);
      o = o + __builtin_convertvector(c0, D);
    }
    D r;
    RoundLanes(o, r);
    // Not above 0, NaN included, is 0.
    r = r > 0.0 ? r : D{};
    r = r > 255.0 ? D{} + 255.0 : r;
    StoreLowBytes(out + x, __builtin_convertvector(r, I));
  }
}

#if defined(QUORVEL_LANES)
QUORVEL_LANES_AVX512 void RowSums16Avx512(const uint8_t* base, const Tap* taps, int32_t n, int32_t w,
                                          int32_t* tt, int32_t* hi, int32_t* lo) {
  RowSumsLanes<int16_t, 32>(base, taps, n, w, tt, hi, lo);
}
QUORVEL_LANES_AVX512 void RowSums32Avx512(const uint8_t* base, const Tap* taps, int32_t n, int32_t w,
                                          int32_t* tt, int32_t* hi, int32_t* lo) {
  RowSumsLanes<int32_t, 16>(base, taps, n, w, tt, hi, lo);
}
QUORVEL_LANES_AVX512 void OutputBytesAvx512(const int32_t* t, const int32_t* hi, const int32_t* lo,
                                            const uint8_t* own, double amplitude, ConvolutionLevel level, int32_t w,
                                            uint8_t* out, const PixelRec* ahead) {
  OutputBytesLanes<8>(t, hi, lo, own, amplitude, level, w, out, ahead);
}
QUORVEL_LANES_AVX2 void RowSums16Avx2(const uint8_t* base, const Tap* taps, int32_t n, int32_t w, int32_t* tt,
                                      int32_t* hi, int32_t* lo) {
  RowSumsLanes<int16_t, 16>(base, taps, n, w, tt, hi, lo);
}
QUORVEL_LANES_AVX2 void RowSums32Avx2(const uint8_t* base, const Tap* taps, int32_t n, int32_t w, int32_t* tt,
                                      int32_t* hi, int32_t* lo) {
  RowSumsLanes<int32_t, 8>(base, taps, n, w, tt, hi, lo);
}
QUORVEL_LANES_AVX2 void OutputBytesAvx2(const int32_t* t, const int32_t* hi, const int32_t* lo,
                                        const uint8_t* own, double amplitude, ConvolutionLevel level, int32_t w,
                                        uint8_t* out, const PixelRec* ahead) {
  OutputBytesLanes<4>(t, hi, lo, own, amplitude, level, w, out, ahead);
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
#if defined(QUORVEL_LANES)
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
#if defined(QUORVEL_LANES)
    if (form >= CpuForm::kAvx512) return OutputBytesAvx512(t, hi, lo, own, amplitude, level, w, o, ahead);
    if (form >= CpuForm::kAvx2) return OutputBytesAvx2(t, hi, lo, own, amplitude, level, w, o, ahead);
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
