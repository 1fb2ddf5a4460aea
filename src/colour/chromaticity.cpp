#include "colour/chromaticity.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "colour/crew.h"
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

// The plane's loop over B = b0 .. b1 - 1, written once and compiled for each
// form below: the same products in the same order (no contraction into
// fused steps, see the build's flags), so every form plots the same
// pixels. Keyed, it writes each triple's place in the plotting order, plus
// one, instead of its colour (see PlotChromaticity).
__attribute__((always_inline)) inline void PlanePixels(const double (&m)[3][3], int32_t g, int32_t b0, int32_t b1,
                                                       bool keyed, uint32_t* words, int32_t wd, int32_t hd) {
  ColumnProducts p;
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) {
      p.byR[c][v] = m[c][0] * v;
      p.byB[c][v] = m[c][2] * v;
    }
  const double gx = m[0][1] * g, gy = m[1][1] * g, gz = m[2][1] * g;
  const double sx = wd, sy = hd;
  int32_t index[256];
  for (int32_t b = b0; b < b1; ++b) {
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
    const uint32_t base = keyed ? ((uint32_t(g) << 16) | (uint32_t(b) << 8)) + 1 : (uint32_t(b) << 16) | (uint32_t(g) << 8);
    for (int32_t r = 0; r < 256; ++r)
      if (index[r] >= 0) words[index[r]] = base + uint32_t(r);
  }
}

using PlaneFn = void (*)(const double (&)[3][3], int32_t, int32_t, int32_t, bool, uint32_t*, int32_t, int32_t);

void PlanePixelsPlain(const double (&m)[3][3], int32_t g, int32_t b0, int32_t b1, bool keyed, uint32_t* words,
                      int32_t wd, int32_t hd) {
  PlanePixels(m, g, b0, b1, keyed, words, wd, hd);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void PlanePixelsAvx2(const double (&m)[3][3], int32_t g, int32_t b0, int32_t b1,
                                                     bool keyed, uint32_t* words, int32_t wd, int32_t hd) {
  PlanePixels(m, g, b0, b1, keyed, words, wd, hd);
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) void PlanePixelsAvx512(
    const double (&m)[3][3], int32_t g, int32_t b0, int32_t b1, bool keyed, uint32_t* words, int32_t wd,
    int32_t hd) {
  PlanePixels(m, g, b0, b1, keyed, words, wd, hd);
}
#endif

PlaneFn PlaneForm(CpuForm form) {
  form = std::min(form, MachineCpuForm());
#if defined(__x86_64__)
  if (form >= CpuForm::kAvx512) return PlanePixelsAvx512;
  if (form >= CpuForm::kAvx2) return PlanePixelsAvx2;
#endif
  return PlanePixelsPlain;
}

}  // namespace

void PlotChromaticityPlane(int32_t kind, int32_t g, uint32_t* words, int32_t wd, int32_t hd, CpuForm form) {
  const ChromaticityKind* row = KindRow(kind);
  if (!row || wd <= 0 || hd <= 0 || g < 0 || g > 255) return;
  PlaneForm(form)(row->m, g, 0, 256, false, words, wd, hd);
}

void PlotChromaticityPlane(int32_t kind, int32_t g, uint32_t* words, int32_t wd, int32_t hd) {
  PlotChromaticityPlane(kind, g, words, wd, hd, ActiveCpuForm());
}

namespace {

// The per-pixel merge of the threads' keys into the surface, written once
// and compiled for each form: integer steps only, so every form writes the
// same words. A key is the triple's place in the plotting order plus one
// (G << 16 | B << 8 | R, plus one); the largest over the threads is the
// single loop's last writer, 0 leaves the surface's word.
__attribute__((always_inline)) inline void MergeKeys(const uint32_t* const* keys, int32_t threads, uint32_t* words,
                                                     size_t from, size_t to) {
  constexpr size_t kBlock = 1024;
  uint32_t latest[kBlock];
  for (size_t at = from; at < to; at += kBlock) {
    const size_t n = std::min(kBlock, to - at);
    const uint32_t* first = keys[0] + at;
    for (size_t i = 0; i < n; ++i) latest[i] = first[i];
    for (int32_t t = 1; t < threads; ++t) {
      const uint32_t* own = keys[t] + at;
      for (size_t i = 0; i < n; ++i) latest[i] = std::max(latest[i], own[i]);
    }
    uint32_t* out = words + at;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t key = latest[i] - 1u;  // G << 16 | B << 8 | R when latest is not 0
      const uint32_t colour = (key & 0xFFu) | (key >> 16 & 0xFFu) << 8 | (key >> 8 & 0xFFu) << 16;
      out[i] = latest[i] == 0 ? out[i] : colour;
    }
  }
}

using MergeFn = void (*)(const uint32_t* const*, int32_t, uint32_t*, size_t, size_t);

void MergeKeysPlain(const uint32_t* const* keys, int32_t threads, uint32_t* words, size_t from, size_t to) {
  MergeKeys(keys, threads, words, from, to);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void MergeKeysAvx2(const uint32_t* const* keys, int32_t threads, uint32_t* words,
                                                   size_t from, size_t to) {
  MergeKeys(keys, threads, words, from, to);
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) void MergeKeysAvx512(const uint32_t* const* keys,
                                                                                  int32_t threads, uint32_t* words,
                                                                                  size_t from, size_t to) {
  MergeKeys(keys, threads, words, from, to);
}
#endif

MergeFn MergeForm(CpuForm form) {
  form = std::min(form, MachineCpuForm());
#if defined(__x86_64__)
  if (form >= CpuForm::kAvx512) return MergeKeysAvx512;
  if (form >= CpuForm::kAvx2) return MergeKeysAvx2;
#endif
  return MergeKeysPlain;
}

// The threads' surfaces of keys, kept from one diagram to the next: their
// pages stay mapped, and each thread clears its own as it starts.
std::vector<std::vector<uint32_t>>& KeySurfaces() {
  static std::vector<std::vector<uint32_t>> keys;
  return keys;
}

}  // namespace

// The planes shared out in slices of B values, taken in the plotting order
// from one counter by whichever thread is free, so that a thread the
// processor holds back delays no other. Every thread writes into its own
// surface the key of each triple it plots (see MergeKeys); the slices a
// thread takes come in the plotting order, so its surface keeps the latest
// of its own, and the latest of all is the largest over the surfaces. Once
// the window thread has seen the last plane, it and the threads merge the
// surfaces into the diagram, in bands of rows.
SharedPlanes::SharedPlanes(int32_t kind, int32_t wd, int32_t hd, int32_t threads)
    : kind_(kind), wd_(wd), hd_(hd), threads_(std::clamp(threads, 1, 256)), planeSlices_(256) {
  const ChromaticityKind* row = KindRow(kind);
  if (!row || wd <= 0 || hd <= 0) {
    threads_ = 0;
    return;
  }
  std::vector<std::vector<uint32_t>>& keys = KeySurfaces();
  if (keys.size() < size_t(threads_)) keys.resize(size_t(threads_));
  keys_.resize(size_t(threads_));
  for (int32_t t = 0; t < threads_; ++t) keys_[size_t(t)] = &keys[size_t(t)];
  const size_t size = size_t(wd) * size_t(hd);
  bands_ = int32_t((size + kBandWords - 1) / kBandWords);
  const PlaneFn plane = PlaneForm(ActiveCpuForm());
  auto work = [this, row, plane, size](int32_t t) {
      std::vector<uint32_t>& own = *keys_[size_t(t)];
      own.assign(size, 0);
      cleared_.Add(1);
      for (;;) {
        if (cancel_.load(std::memory_order_relaxed)) return;
        const int32_t slice = nextSlice_.fetch_add(1, std::memory_order_relaxed);
        if (slice >= 256 * kSlicesPerPlane) break;
        const int32_t g = slice / kSlicesPerPlane, part = slice % kSlicesPerPlane;
        plane(row->m, g, 256 * part / kSlicesPerPlane, 256 * (part + 1) / kSlicesPerPlane, true, own.data(), wd_,
              hd_);
        planeSlices_[size_t(g)].Add(1);
      }
      merge_.WaitWhile(kMergeWaiting);
      if (merge_.Load() == kMergeGo) MergeBands();
  };
  workers_.Start(threads_, work);
}

SharedPlanes::~SharedPlanes() { Stop(); }

void SharedPlanes::Stop() {
  cancel_ = true;
  if (merge_.Load() == kMergeWaiting) merge_.Store(kMergeCancelled);
  workers_.Finish();
}

void SharedPlanes::WaitForPlane(int32_t g) {
  if (threads_ == 0) return;
  planeSlices_[size_t(g)].WaitUntilAtLeast(kSlicesPerPlane);
}

void SharedPlanes::MergeBands() {
  const MergeFn merge = MergeForm(ActiveCpuForm());
  std::vector<const uint32_t*> keys(keys_.size());
  for (size_t t = 0; t < keys_.size(); ++t) keys[t] = keys_[t]->data();
  const size_t size = size_t(wd_) * size_t(hd_);
  for (;;) {
    const int32_t band = nextBand_.fetch_add(1, std::memory_order_relaxed);
    if (band >= bands_) return;
    const size_t from = size_t(band) * kBandWords;
    merge(keys.data(), threads_, mergeInto_, from, std::min(size, from + kBandWords));
    bandsDone_.Add(1);
  }
}

void SharedPlanes::Finish(int32_t planes, uint32_t* words) {
  if (threads_ == 0) {
    Stop();
    return;
  }
  // A diagram stopped early (the window closing) must show planes
  // 0 .. planes - 1 only, which the threads' surfaces, further on by then,
  // no longer tell: those planes are drawn again on this thread.
  if (planes < 256) {
    Stop();
    for (int32_t p = 0; p < planes; ++p) PlotChromaticityPlane(kind_, p, words, wd_, hd_);
    return;
  }
  for (int32_t g = 0; g < 256; ++g) WaitForPlane(g);
  // Every surface must be cleared before it is read, even one whose
  // thread started too late to take a slice.
  cleared_.WaitUntilAtLeast(threads_);
  mergeInto_ = words;
  merge_.Store(kMergeGo);
  MergeBands();
  bandsDone_.WaitUntilAtLeast(bands_);
  Stop();
}

int32_t DiagramThreads() { return CrewSize(); }
