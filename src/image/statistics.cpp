// One pass over the image for the six means and the three count tables.
#include "image/statistics.h"

#include <array>
#include <cstddef>

#include "colour/round.h"
#include "image/record_rows.h"

const ImageBuffer& BufferOf(StatisticsOf buffer) {
  switch (buffer) {
    case StatisticsOf::Memorised: return MemImage;
    case StatisticsOf::Work: return WorkImage;
    case StatisticsOf::Original: break;
  }
  return OrigImage;
}

namespace {

// 0.2126 R, 0.7152 G and 0.0722 B for every byte value: the very products
// LumSRGB forms, so that the sums are those of the formula.
struct LuminanceProducts {
  std::array<double, 256> r, g, b;
  constexpr LuminanceProducts() : r(), g(), b() {
    for (int v = 0; v < 256; ++v) {
      r[size_t(v)] = 0.2126 * double(v);
      g[size_t(v)] = 0.7152 * double(v);
      b[size_t(v)] = 0.0722 * double(v);
    }
  }
};
constexpr LuminanceProducts kLuminance;

// The counts are kept in four interleaved copies, merged at the end: in a
// picture of few colours, neighbours fall in the same bin, and one copy
// would make each count wait for the one before it.
constexpr int32_t kCopies = 4;

class MeasureJob final : public FrameJob {
 public:
  MeasureJob(const ImageBuffer& buffer, Statistics& out) : buffer_(buffer), out_(out) {}

  JobExtent Begin(int32_t w, int32_t h) override {
    w_ = w;
    out_ = Statistics{};
    return {w, h};
  }
  void Row(int32_t y) override {
    const PixelRec* row = &At(buffer_, 0, y);
    // Four columns a step, each into its own copy of the counts, so that the
    // copy is known where the code is built and not worked out per pixel.
    int32_t x = 0;
    for (; x + kCopies <= w_; x += kCopies) {
      Count(row[size_t(x) * MaxSide], counts_[0]);
      Count(row[size_t(x + 1) * MaxSide], counts_[1]);
      Count(row[size_t(x + 2) * MaxSide], counts_[2]);
      Count(row[size_t(x + 3) * MaxSide], counts_[3]);
    }
    for (; x < w_; ++x) Count(row[size_t(x) * MaxSide], counts_[x & (kCopies - 1)]);
    n_ += w_;
  }
  void End(int32_t) override {
    for (const Counts& c : counts_) {
      for (size_t i = 0; i < c.hue.size(); ++i) out_.hueCounts[i] += c.hue[i];
      for (size_t i = 0; i < c.sat.size(); ++i) out_.satCounts[i] += c.sat[i];
      for (size_t i = 0; i < c.light.size(); ++i) out_.lightCounts[i] += c.light[i];
    }
    out_.n = n_;
    if (n_ == 0) return;
    out_.lumRgb = Round(lumSum_ / n_);
    // A sum of integers below 2^53 is the same in a 64-bit integer as in a
    // double added one by one.
    out_.lumHsl = Round(double(lSum_) / n_);
    out_.moyR = uint8_t(Round(double(rSum_) / n_));
    out_.moyG = uint8_t(Round(double(gSum_) / n_));
    out_.moyB = uint8_t(Round(double(bSum_) / n_));
    out_.moyY = Round(LumSRGB(out_.moyR, out_.moyG, out_.moyB));
  }

 private:
  struct Counts {
    std::array<uint32_t, 361> hue{};
    std::array<uint32_t, 101> sat{};
    std::array<uint32_t, 101> light{};
  };

  void Count(const PixelRec& p, Counts& c) {
    // Each record of a row lies in its own column: the column's record a
    // few rows on is asked for now, so that it is in the cache when its row
    // comes, as the per-pixel operations do.
    __builtin_prefetch(&p + kAhead);
    // The luminance sum is the one sum of doubles, in the pixels' order.
    lumSum_ += (kLuminance.r[p.r] + kLuminance.g[p.g]) + kLuminance.b[p.b];
    if (uint32_t(p.h) <= 360) ++c.hue[size_t(p.h)];
    if (uint32_t(p.s) <= 100) ++c.sat[size_t(p.s)];
    if (uint32_t(p.l) <= 100) ++c.light[size_t(p.l)];
    lSum_ += p.l;
    rSum_ += p.r;
    gSum_ += p.g;
    bSum_ += p.b;
  }

  const ImageBuffer& buffer_;
  Statistics& out_;
  int32_t w_ = 0, n_ = 0;
  double lumSum_ = 0.0;
  int64_t lSum_ = 0;
  uint32_t rSum_ = 0, gSum_ = 0, bSum_ = 0;
  Counts counts_[kCopies];
};

}  // namespace

JobEnd MeasureImage(const ImageBuffer& buffer, int32_t w, int32_t h, EventPump& pump, Statistics& out) {
  PumpHost host(&pump, w, h);
  MeasureJob job(buffer, out);
  return RunJob(host, job, QuietPass);
}
