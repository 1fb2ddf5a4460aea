// One pass over the image for the six means and the three count tables.
#include "image/statistics.h"

#include "colour/round.h"

const ImageBuffer& BufferOf(StatisticsOf buffer) {
  switch (buffer) {
    case StatisticsOf::Memorised: return MemImage;
    case StatisticsOf::Work: return WorkImage;
    case StatisticsOf::Original: break;
  }
  return OrigImage;
}

namespace {

class MeasureJob final : public FrameJob {
 public:
  MeasureJob(const ImageBuffer& buffer, Statistics& out) : buffer_(buffer), out_(out) {}

  JobExtent Begin(int32_t w, int32_t h) override {
    w_ = w;
    out_ = Statistics{};
    return {w, h};
  }
  void Row(int32_t y) override {
    for (int32_t x = 0; x < w_; ++x) {
      const PixelRec& p = At(buffer_, x, y);
      lumSum_ += LumSRGB(p.r, p.g, p.b);
      lSum_ += p.l;
      if (p.h >= 0 && p.h <= 360) ++out_.hueCounts[p.h];
      if (p.s >= 0 && p.s <= 100) ++out_.satCounts[p.s];
      if (p.l >= 0 && p.l <= 100) ++out_.lightCounts[p.l];
      rSum_ += p.r;
      gSum_ += p.g;
      bSum_ += p.b;
      ++n_;
    }
  }
  void End(int32_t) override {
    out_.n = n_;
    if (n_ == 0) return;
    out_.lumRgb = Round(lumSum_ / n_);
    out_.lumHsl = Round(lSum_ / n_);
    out_.moyR = uint8_t(Round(double(rSum_) / n_));
    out_.moyG = uint8_t(Round(double(gSum_) / n_));
    out_.moyB = uint8_t(Round(double(bSum_) / n_));
    out_.moyY = Round(LumSRGB(out_.moyR, out_.moyG, out_.moyB));
  }

 private:
  const ImageBuffer& buffer_;
  Statistics& out_;
  int32_t w_ = 0, n_ = 0;
  double lumSum_ = 0.0, lSum_ = 0.0;
  uint32_t rSum_ = 0, gSum_ = 0, bSum_ = 0;
};

}  // namespace

JobEnd MeasureImage(const ImageBuffer& buffer, int32_t w, int32_t h, EventPump& pump, Statistics& out) {
  PumpHost host(&pump, w, h);
  MeasureJob job(buffer, out);
  return RunJob(host, job, QuietPass);
}
