// HSL gradients and hue bands by lightness.
#include "synth/gradients.h"

#include <algorithm>

#include "colour/hsl.h"
#include "colour/round.h"
#include "image/pixel.h"
#include "image/record_rows.h"
#include "synth/synthetic.h"

namespace {

enum class Along { Fixed, Across, Down };

// One of h, s, l: where it starts and how much it changes over the steps of
// its direction.
struct Ramp {
  double start;
  double change;
  Along along;
};

constexpr Ramp Fixed(double v) { return {v, 0.0, Along::Fixed}; }
constexpr Ramp Across(double a, double b) { return {a, b - a, Along::Across}; }
constexpr Ramp Down(double a, double b) { return {a, b - a, Along::Down}; }

struct Recipe {
  Ramp h, s, l;
};

// Kinds 1 .. 12. Hue 156 is a green-cyan, (0, 255, 153) at S 100, L 50.
constexpr Recipe kKinds[12] = {
    {Across(0, 360), Fixed(100), Fixed(50)},
    {Fixed(156), Across(100, 0), Fixed(50)},
    {Fixed(156), Fixed(100), Across(100, 0)},
    {Across(0, 360), Down(100, 0), Fixed(50)},
    {Across(0, 360), Fixed(100), Down(100, 0)},
    {Fixed(156), Down(100, 0), Across(100, 0)},
    {Across(0, 60), Fixed(50), Fixed(50)},
    {Across(60, 120), Fixed(50), Fixed(50)},
    {Across(120, 180), Fixed(50), Fixed(50)},
    {Across(180, 240), Fixed(50), Fixed(50)},
    {Across(240, 300), Fixed(50), Fixed(50)},
    {Across(300, 360), Fixed(50), Fixed(50)},
};

// The band stops 59 degrees on, short of the next sextant, so it never
// reaches hue 360.
constexpr Recipe Band(int32_t base) {
  return {Across(base, base + 59), Fixed(100), Down(100, 0)};
}

// The running values of one image. A value that moves across restarts at
// the same start on every row and takes the same steps, so its rounded
// values along a row are the same on every row: they are worked out once.
// A value that does not move across is the same along its row (adding a
// step of 0.0 leaves it as it is), and one that moves down steps once a row.
// Each row is then one HSL -> RGB row and one pass of record stores; an
// image with no value moving down has the same row throughout, made once.
class GradientJob final : public SyntheticJob {
 public:
  GradientJob(const Recipe& recipe, DrawnSize size) : SyntheticJob(size), recipe_(recipe) {}

  void Start(int32_t w, int32_t h) override {
    const double columnSteps = w - 1, rowSteps = h - 1;
    width_ = std::min(columns, MaxSide);
    moveDown_ = false;
    for (int i = 0; i < 3; ++i) {
      const Ramp& r = Ramps(i);
      down_[i] = r.along == Along::Down ? r.change / rowSteps : 0.0;
      value_[i] = r.start;
      moveDown_ = moveDown_ || r.along == Along::Down;
      if (r.along != Along::Across) continue;
      const double across = r.change / columnSteps;
      double v = r.start;
      for (int32_t x = 0; x < width_; ++x) {
        acrossValues_[i][x] = Round(v);
        v += across;
      }
    }
    if (!moveDown_) MakeRow();
  }

  void Row(int32_t y) override {
    if (moveDown_) MakeRow();
    StoreColourRecords(&At(WorkImage, 0, y), colours_, values_[0], values_[1], values_[2], width_);
    for (int i = 0; i < 3; ++i) value_[i] += down_[i];
  }

 private:
  const Ramp& Ramps(int i) const { return i == 0 ? recipe_.h : i == 1 ? recipe_.s : recipe_.l; }

  // H, S, L and the colours of the row the running values stand at.
  void MakeRow() {
    for (int i = 0; i < 3; ++i) {
      if (Ramps(i).along == Along::Across) {
        std::copy_n(acrossValues_[i], width_, values_[i]);
      } else {
        std::fill_n(values_[i], width_, Round(value_[i]));
      }
    }
    HslToRgbRow(values_[0], values_[1], values_[2], width_, colours_);
  }

  Recipe recipe_;
  int32_t width_ = 0;
  bool moveDown_ = false;
  double down_[3] = {}, value_[3] = {};
  int32_t acrossValues_[3][MaxSide] = {}, values_[3][MaxSide] = {};
  uint32_t colours_[MaxSide] = {};
};

}  // namespace

bool HslGradient(FrameHost& host, int32_t kind) {
  if (kind < 1 || kind > 12) return false;
  GradientJob job(kKinds[kind - 1], DrawnSize::ColumnAndRowShort);
  return DrawSynthetic(host, job, SyntheticRows);
}

bool HueLightnessBand(FrameHost& host, int32_t baseHue) {
  if (baseHue < 0 || baseHue > 300) return false;
  GradientJob job(Band(baseHue), DrawnSize::ColumnShort);
  return DrawSynthetic(host, job, SyntheticRows);
}

bool GradientEntry(FrameHost& host, int32_t entry) {
  // Menu order: three ramps, six bands, three spectra, then the six 60-degree
  // hue ramps of "Dégradés &H".
  constexpr int32_t kFirstKinds[3] = {3, 2, 6};
  constexpr int32_t kSpectra[3] = {1, 4, 5};
  if (entry < 0 || entry >= GradientEntryCount) return false;
  if (entry < 3) return HslGradient(host, kFirstKinds[entry]);
  if (entry < 9) return HueLightnessBand(host, (entry - 3) * 60);
  if (entry < 12) return HslGradient(host, kSpectra[entry - 9]);
  return HslGradient(host, entry - 12 + 7);
}
