// The convolution engine over zero-padded integer planes.
#include "filters/convolve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "colour/cpu_form.h"
#include "colour/round.h"
#include "image/pixel.h"

WindowSumsRgb WindowSums(const ConvKernel& kernel, int32_t x, int32_t y, int32_t w, int32_t h) {
  WindowSumsRgb s{};
  for (int32_t r = 1; r <= KernelSide; ++r)
    for (int32_t c = 1; c <= KernelSide; ++c) {
      const int32_t xs = x + c - 3, ys = y + r - 3;
      if (xs < 0 || xs > w - 1 || ys < 0 || ys > h - 1) continue;
      const PixelRec& p = At(MemImage, xs, ys);
      const int64_t k = kernel[CellNumber(c, r) - 1];
      for (auto [sum, byte] : {std::pair{&s.r, p.r}, std::pair{&s.g, p.g}, std::pair{&s.b, p.b}}) {
        sum->t += double(k * byte);
        if (sum->t > sum->pmax) sum->pmax = sum->t;
        if (sum->t < sum->pmin) sum->pmin = sum->t;
      }
    }
  return s;
}

uint8_t ConvolvedByte(const WindowSum& sum, int32_t c0, double amplitude, int32_t level) {
  double out;
  if (level == 1) {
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

namespace {

constexpr int32_t kPad = 2;

struct Tap {
  int32_t offset;  // from the row's first padded sample
  int32_t k;
};

// One tap over a row: the running sums and their extremes. Integer work
// only, so the wider vector form, where the processor has it, gives the
// same sums.
template <typename Sum>
inline __attribute__((always_inline)) void AddTapBody(Sum* __restrict tt, Sum* __restrict hi,
                                                      Sum* __restrict lo, const int32_t* __restrict src,
                                                      Sum k, int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    const Sum s = tt[x] + k * Sum(src[x]);
    tt[x] = s;
    hi[x] = std::max(hi[x], s);
    lo[x] = std::min(lo[x], s);
  }
}

template <typename Sum>
void AddTapPlain(Sum* __restrict tt, Sum* __restrict hi, Sum* __restrict lo,
                 const int32_t* __restrict src, Sum k, int32_t w) {
  AddTapBody(tt, hi, lo, src, k, w);
}

#if defined(__x86_64__)
template <typename Sum>
__attribute__((target("avx2"))) void AddTapAvx2(Sum* __restrict tt, Sum* __restrict hi,
                                                Sum* __restrict lo, const int32_t* __restrict src,
                                                Sum k, int32_t w) {
  AddTapBody(tt, hi, lo, src, k, w);
}
#endif

template <typename Sum>
void AddTap(Sum* __restrict tt, Sum* __restrict hi, Sum* __restrict lo, const int32_t* __restrict src,
            Sum k, int32_t w) {
#if defined(__x86_64__)
  if (CpuFormAtLeast(CpuForm::kAvx2)) return AddTapAvx2(tt, hi, lo, src, k, w);
#endif
  AddTapPlain(tt, hi, lo, src, k, w);
}

// The run's planes and the row's sums; Sum is int32_t when every partial
// sum of the kernel fits, else int64_t.
template <typename Sum>
struct Engine {
  int32_t w = 0, h = 0, stride = 0;
  std::vector<int32_t> planes[3];
  std::vector<Tap> taps;
  std::vector<Sum> t[3], mx[3], mn[3];
  double amplitude = 1.0;
  int32_t level = 1;

  Engine(const ConvKernel& kernel, double amp, int32_t lev, int32_t width, int32_t height)
      : w(width), h(height), stride(width + 2 * kPad), amplitude(amp), level(lev) {
    for (int32_t r = 1; r <= KernelSide; ++r)
      for (int32_t c = 1; c <= KernelSide; ++c)
        if (const int32_t k = kernel[CellNumber(c, r) - 1])
          taps.push_back({(r - 1) * stride + (c - 1), k});
    const size_t size = size_t(stride) * size_t(height + 2 * kPad);
    for (int ch = 0; ch < 3; ++ch) {
      planes[ch].assign(size, 0);
      t[ch].resize(size_t(width));
      mx[ch].resize(size_t(width));
      mn[ch].resize(size_t(width));
    }
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < height; ++y) {
        const PixelRec& p = At(MemImage, x, y);
        const size_t i = size_t(y + kPad) * size_t(stride) + size_t(x + kPad);
        planes[0][i] = p.r;
        planes[1][i] = p.g;
        planes[2][i] = p.b;
      }
  }

  void Row(int32_t y) {
    for (int ch = 0; ch < 3; ++ch) {
      Sum* __restrict tt = t[ch].data();
      Sum* __restrict hi = mx[ch].data();
      Sum* __restrict lo = mn[ch].data();
      std::fill_n(tt, w, Sum(0));
      std::fill_n(hi, w, Sum(0));
      std::fill_n(lo, w, Sum(0));
      // Row y's window starts at padded row y, padded column 0.
      const int32_t* base = planes[ch].data() + size_t(y) * size_t(stride);
      for (const Tap& tap : taps) AddTap(tt, hi, lo, base + tap.offset, Sum(tap.k), w);
    }
    const int32_t* own[3];
    for (int ch = 0; ch < 3; ++ch)
      own[ch] = planes[ch].data() + size_t(y + kPad) * size_t(stride) + kPad;
    for (int32_t x = 0; x < w; ++x) {
      uint8_t out[3];
      for (int ch = 0; ch < 3; ++ch)
        out[ch] = ConvolvedByte({double(t[ch][x]), double(mn[ch][x]), double(mx[ch][x])},
                                own[ch][x], amplitude, level);
      SetPixel(At(WorkImage, x, y), out[0], out[1], out[2]);
    }
  }
};

template <typename Sum>
void Run(FrameHost& host, const ConvKernel& kernel, double amplitude, int32_t level) {
  Engine<Sum> engine(kernel, amplitude, level, std::max(host.ImageWidth(), 0),
                     std::max(host.ImageHeight(), 0));
  RunFrame(host, [&engine](int32_t y, int32_t) { engine.Row(y); });
}

}  // namespace

void Convolve(FrameHost& host, const ConvKernel& kernel, double amplitude, int32_t level) {
  // Every partial sum is bounded by 255 times the sum of the magnitudes.
  int64_t bound = 0;
  for (const int32_t k : kernel) bound += std::llabs(int64_t(k)) * 255;
  if (bound <= INT32_MAX)
    Run<int32_t>(host, kernel, amplitude, level);
  else
    Run<int64_t>(host, kernel, amplitude, level);
}
