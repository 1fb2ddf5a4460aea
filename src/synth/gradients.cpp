// HSL gradients and hue bands by lightness.
#include "synth/gradients.h"

#include "colour/hsl.h"
#include "colour/round.h"
#include "image/pixel.h"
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

// The running values of one image. A value that does not move across (or
// down) has a step of 0 there, and adding 0.0 leaves it exactly as it is.
class GradientJob final : public SyntheticJob {
 public:
  GradientJob(const Recipe& recipe, DrawnSize size) : SyntheticJob(size), recipe_(recipe) {}

  void Start(int32_t w, int32_t h) override {
    const double columnSteps = w - 1, rowSteps = h - 1;
    for (int i = 0; i < 3; ++i) {
      const Ramp& r = Ramps(i);
      across_[i] = r.along == Along::Across ? r.change / columnSteps : 0.0;
      down_[i] = r.along == Along::Down ? r.change / rowSteps : 0.0;
      value_[i] = r.start;
    }
  }

  void Row(int32_t y) override {
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = Ramps(i).along == Along::Across ? Ramps(i).start : value_[i];
    for (int32_t x = 0; x < columns; ++x) {
      const int32_t h = Round(v[0]), s = Round(v[1]), l = Round(v[2]);
      uint8_t r, g, b;
      HslToRgb(h, s, l, r, g, b);
      PixelRec& p = At(WorkImage, x, y);
      p.colour = ColourWord(r, g, b);
      p.r = r;
      p.g = g;
      p.b = b;
      p.h = h;
      p.s = s;
      p.l = l;
      for (int i = 0; i < 3; ++i) v[i] += across_[i];
    }
    for (int i = 0; i < 3; ++i) value_[i] += down_[i];
  }

 private:
  const Ramp& Ramps(int i) const { return i == 0 ? recipe_.h : i == 1 ? recipe_.s : recipe_.l; }

  Recipe recipe_;
  double across_[3] = {}, down_[3] = {}, value_[3] = {};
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
