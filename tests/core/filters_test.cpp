// The neighbourhood filters: the preset table and the cell texts, then the
// convolution, the median and the isolated-pixel removal, each checked on the
// cases that show their rules and against a deliberately naive loop on random
// pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "colour/hsl.h"
#include "filters/convolve.h"
#include "filters/isolated_pixels.h"
#include "filters/kernel.h"
#include "filters/median.h"
#include "image/frame.h"
#include "image/pixel.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

void Put(ImageBuffer& buffer, int x, int y, Rgb c) {
  PixelRec& p = At(buffer, x, y);
  p.spare = 0;
  SetPixel(p, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
}

Rgb Get(const ImageBuffer& buffer, int x, int y) {
  const PixelRec& p = At(buffer, x, y);
  return {p.r, p.g, p.b};
}

void Fill(int w, int h, const std::function<Rgb(int x, int y)>& colour) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put(MemImage, x, y, colour(x, y));
}

// Random pictures of three kinds: noise, a few colours in patches (many
// equal neighbours and ties), and smooth ramps with a little noise.
void FillRandom(int w, int h, int kind, std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  if (kind == 0) {
    Fill(w, h, [&](int, int) { return Rgb{byte(rng), byte(rng), byte(rng)}; });
  } else if (kind == 1) {
    const Rgb palette[4] = {{0, 0, 0}, {byte(rng), byte(rng), byte(rng)}, {255, 255, 255},
                            {byte(rng), 0, byte(rng)}};
    std::uniform_int_distribution<int> pick(0, 3), keep(0, 5);
    Rgb last = palette[0];
    Fill(w, h, [&](int, int) {
      if (keep(rng) == 0) last = palette[pick(rng)];
      return last;
    });
  } else {
    std::uniform_int_distribution<int> jitter(-3, 3);
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    Fill(w, h, [&](int x, int y) {
      return Rgb{clamp(x * 3 + jitter(rng)), clamp(y * 2 + jitter(rng)), clamp((x + y) + jitter(rng))};
    });
  }
}

// The whole WorkImage record at (x, y) is complete for its bytes.
void ExpectRecord(int x, int y, Rgb want) {
  const PixelRec& p = At(WorkImage, x, y);
  int hh, s, l;
  RgbToHslLiteral(want.r, want.g, want.b, hh, s, l);
  ASSERT_EQ(Get(WorkImage, x, y), want) << x << "," << y;
  ASSERT_EQ(p.colour, uint32_t(want.r | want.g << 8 | want.b << 16)) << x << "," << y;
  ASSERT_EQ(p.h, hh) << x << "," << y;
  ASSERT_EQ(p.s, s) << x << "," << y;
  ASSERT_EQ(p.l, l) << x << "," << y;
}

ConvKernel Preset(int index) { return PresetKernels[size_t(index - 1)]; }

class Filters : public testing::Test {
 protected:
  void SetUp() override {
    std::memset(MemImage, 0xA5, sizeof(ImageBuffer));
    std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
  }
};

// ---- the preset table and the cell texts ----

TEST(Presets, TableAsAWhole) {
  ASSERT_EQ(PresetItems.size(), 28u);
  EXPECT_STREQ(PresetItems[0], "  00  Création");
  EXPECT_STREQ(PresetItems[6], "  06  Bords V2");
  EXPECT_STREQ(PresetItems[15], "  15  Sobel V7 Nég.");
  EXPECT_STREQ(PresetItems[19], "  19  laplacien  3");
  EXPECT_STREQ(PresetItems[27], "  27  Moyenne");
  for (int k = 1; k <= 27; ++k) {
    SCOPED_TRACE(k);
    const std::string item = PresetItems[size_t(k)];
    const std::string number = (k < 10 ? "0" : "") + std::to_string(k);
    EXPECT_EQ(item.substr(0, 6), "  " + number + "  ");
  }
  // Sums of the coefficients, and of their magnitudes, entry by entry.
  const int sums[27] = {1, 2, 0, 0, 8, 0, 0, 16, 0, 0, 0, 0, 0, 0,
                        0, 0, 0, 0, 0, 0, -12, 0, 1, 17, 25, 32, 9};
  const int magnitudes[27] = {9, 16, 96, 64, 72, 2, 16, 24, 6, 6, 8, 8, 96, 96,
                              96, 36, 8, 112, 88, 6, 12, 6, 9, 25, 25, 32, 9};
  for (int k = 1; k <= 27; ++k) {
    SCOPED_TRACE(k);
    int sum = 0, magnitude = 0;
    for (int v : Preset(k)) sum += v, magnitude += std::abs(v);
    EXPECT_EQ(sum, sums[k - 1]);
    EXPECT_EQ(magnitude, magnitudes[k - 1]);
  }
  EXPECT_EQ(Preset(13), Preset(15));
  for (int n = 0; n < 25; ++n) EXPECT_EQ(Preset(14)[size_t(n)], -Preset(13)[size_t(n)]);
  EXPECT_EQ(Preset(2)[size_t(CellNumber(4, 4) - 1)], 1);
  EXPECT_EQ(Preset(5)[size_t(CellNumber(4, 4) - 1)], 8);
  // "Bords V2": -1 at column 2 and 1 at column 3 of the middle row.
  const ConvKernel bords = Preset(6);
  for (int n = 1; n <= 25; ++n)
    EXPECT_EQ(bords[size_t(n - 1)], n == CellNumber(2, 3) ? -1 : n == CellNumber(3, 3) ? 1 : 0);
}

TEST(Cells, CheckCellText) {
  const struct {
    const char* text;
    bool passes;
  } cases[] = {
      {"0", true},    {"12", true},  {"-5", true},  {"-", true},  {"5-", true},
      {"1-2", true},  {"1000", true}, {"", false},  {"12a", false}, {"+3", false},
      {" 7", false},  {"--1", false}, {"-1-", false}, {"1.5", false}, {"7 ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CheckCellText(c.text), c.passes);
  }
}

TEST(Cells, ParseCellInteger) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"0", 0},          {"-0", 0},         {"007", 7},
      {"-12", -12},      {"999", 999},      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},           {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},        {"99999999999999999999", std::nullopt},
      {"-", std::nullopt}, {"5-", std::nullopt}, {"1-2", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseCellInteger(c.text), c.value);
  }
  EXPECT_EQ(InvalidIntegerMessage("-"), "\"-\" is an invalid integer");
  // The lead line names the cell by its column and row, in reading order.
  EXPECT_EQ(RefusedCellLead(1), "Coefficient refusé dans la case de la colonne 1, ligne 1");
  EXPECT_EQ(RefusedCellLead(3), "Coefficient refusé dans la case de la colonne 3, ligne 1");
  EXPECT_EQ(RefusedCellLead(12), "Coefficient refusé dans la case de la colonne 2, ligne 3");
  EXPECT_EQ(RefusedCellLead(25), "Coefficient refusé dans la case de la colonne 5, ligne 5");
}

TEST(Cells, StepCellText) {
  EXPECT_EQ(StepCellText("999", +1), "1000");
  EXPECT_EQ(StepCellText("0", -1), "-1");
  EXPECT_EQ(StepCellText("-1", +1), "0");
  EXPECT_EQ(StepCellText("2147483647", +1), "2147483648");  // a later read refuses it
  EXPECT_EQ(StepCellText("-2147483648", -1), "-2147483649");
  EXPECT_EQ(StepCellText("-", +1), std::nullopt);
  EXPECT_EQ(StepCellText("5-", -1), std::nullopt);
}

CellTexts Cells(std::initializer_list<const char*> first) {
  CellTexts cells;
  cells.fill("0");
  size_t i = 0;
  for (const char* t : first) cells[i++] = t;
  return cells;
}

TEST(Cells, LoadKernel) {
  KernelTool tool;
  int32_t bad = -1;
  // A preset: zeros, then the entry; the cells are not read.
  tool.presetIndex = 6;
  EXPECT_EQ(LoadKernel(tool, Cells({"-"}), bad), LoadOutcome::Preset);
  EXPECT_EQ(tool.kernel, Preset(6));
  EXPECT_EQ(bad, 0);
  // From the cells, in reading order.
  tool.presetIndex = 0;
  EXPECT_EQ(LoadKernel(tool, Cells({"1", "-2", "3"}), bad), LoadOutcome::FromCells);
  EXPECT_EQ(tool.kernel[0], 1);
  EXPECT_EQ(tool.kernel[1], -2);
  EXPECT_EQ(tool.kernel[2], 3);
  EXPECT_EQ(tool.kernel[24], 0);
  // A bad cell stops the read there; the cells before it are stored.
  tool.kernel = Preset(25);
  EXPECT_EQ(LoadKernel(tool, Cells({"7", "8", "5-", "9"}), bad), LoadOutcome::BadCell);
  EXPECT_EQ(bad, 3);
  EXPECT_EQ(tool.kernel[0], 7);
  EXPECT_EQ(tool.kernel[1], 8);
  EXPECT_EQ(tool.kernel[2], 1);
  EXPECT_EQ(tool.kernel[3], 1);
  // A value too large for 32 bits is refused the same way.
  EXPECT_EQ(LoadKernel(tool, Cells({"2147483648"}), bad), LoadOutcome::BadCell);
  EXPECT_EQ(bad, 1);
  // No selection: the kernel stays.
  tool.kernel = Preset(17);
  tool.presetIndex = -1;
  EXPECT_EQ(LoadKernel(tool, Cells({"-"}), bad), LoadOutcome::Kept);
  EXPECT_EQ(tool.kernel, Preset(17));
}

TEST(Cells, ResetKeepsTheKernel) {
  KernelTool tool;
  tool.kernel = Preset(3);
  tool.presetIndex = 12;
  tool.amplitude = -3.5;
  tool.convLevel = ConvolutionLevel::ResponseAlone;
  tool.selectedCell = 17;
  ResetKernelTool(tool);
  EXPECT_EQ(tool.presetIndex, 0);
  EXPECT_EQ(tool.amplitude, 1.0);
  EXPECT_EQ(tool.convLevel, ConvolutionLevel::AddedToPixel);
  EXPECT_EQ(tool.selectedCell, 1);
  EXPECT_EQ(tool.kernel, Preset(3));
}

TEST(Amplitude, ListAndDisplayAfterSteps) {
  EXPECT_EQ(AmplitudeItem(0), "-30");
  EXPECT_EQ(AmplitudeItem(30), "0");
  EXPECT_EQ(AmplitudeItem(31), "1");
  EXPECT_EQ(AmplitudeItem(60), "30");
  EXPECT_EQ(AmplitudeFromIndex(0), -30.0);
  EXPECT_EQ(AmplitudeFromIndex(-1), -31.0);
  EXPECT_EQ(FormatAmplitude(-30.0), "-30.0");
  double a = 1.0;
  std::vector<std::string> shown;
  for (int i = 0; i < 10; ++i) shown.push_back(FormatAmplitude(a += 0.1));
  EXPECT_EQ(shown[0], "1.1");
  EXPECT_EQ(shown[1], "1.2");
  EXPECT_EQ(shown[9], "2.0");
  EXPECT_EQ(a, 2.000000000000001);  // the steps accumulate, only the display rounds
  a = 1.0;
  for (int i = 0; i < 10; ++i) a -= 0.1;
  EXPECT_NE(a, 0.0);
  EXPECT_EQ(FormatAmplitude(a), "0.0");
  EXPECT_EQ(FormatAmplitude(a - 0.1), "-0.1");
}

// ---- the convolution ----

// A deliberately plain reference for the engine: every tap visited one by
// one, skipped outside the image, the running sum in doubles, so that the
// engine's integer planes, padding and lanes are checked against the rule
// itself.
Rgb NaiveConvolved(const ConvKernel& kernel, double amplitude, int level, int x, int y, int w, int h) {
  int out[3];
  for (int ch = 0; ch < 3; ++ch) {
    double t = 0, pmax = 0, pmin = 0;
    for (int r = 1; r <= 5; ++r)
      for (int c = 1; c <= 5; ++c) {
        const int xs = x + c - 3, ys = y + r - 3;
        if (xs < 0 || xs > w - 1 || ys < 0 || ys > h - 1) continue;
        const PixelRec& p = At(MemImage, xs, ys);
        const int byte = ch == 0 ? p.r : ch == 1 ? p.g : p.b;
        t += double(int64_t(kernel[size_t((r - 1) * 5 + c - 1)]) * byte);
        if (t > pmax) pmax = t;
        if (t < pmin) pmin = t;
      }
    const PixelRec& own = At(MemImage, x, y);
    const int c0 = ch == 0 ? own.r : ch == 1 ? own.g : own.b;
    double v, o;
    if (level == 1) {
      if (t > 0)
        v = pmax == 0 ? 0 : 255 * t / std::abs(pmax);
      else
        v = pmin == 0 ? 0 : 255 * t / std::abs(pmin);
      o = std::nearbyint(v * amplitude * 0.5 + c0);
    } else {
      if (t < 0)
        v = pmin == 0 ? 0 : 255 * t / std::abs(pmin);
      else
        v = pmax == 0 ? 0 : 255 * t / std::abs(pmax);
      o = std::nearbyint(v * amplitude * 3.0);
    }
    out[ch] = o < 0 ? 0 : o > 255 ? 255 : int(o);
  }
  return {out[0], out[1], out[2]};
}

// Every form the processor runs: the plain one, eight and sixteen lanes.
std::vector<CpuForm> FormsHere() {
  std::vector<CpuForm> forms;
  for (const CpuForm f : {CpuForm::kScalar, CpuForm::kAvx2, CpuForm::kAvx512})
    if (MachineCpuForm() >= f) forms.push_back(f);
  return forms;
}

// Also that the spare bytes inside the extent and every record past its
// last row and column are left as they were.
void ExpectConvolution(const ConvKernel& kernel, double amplitude, int level, int w, int h) {
  NullHost host(w, h);
  const auto mark = [](int x, int y) { return uint8_t(x * 7 + y * 3 + 1); };
  const int right = std::min(w + 1, MaxSide), below = std::min(h + 1, MaxSide);
  for (const CpuForm form : FormsHere()) {
    SCOPED_TRACE(CpuFormName(form));
    for (int x = 0; x < right; ++x)
      for (int y = 0; y < below; ++y) {
        PixelRec& p = At(WorkImage, x, y);
        if (x == w || y == h) SetPixel(p, 1, 2, 3);
        p.spare = mark(x, y);
      }
    Convolve(host, kernel, amplitude, ConvolutionLevel(level), form);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ASSERT_NO_FATAL_FAILURE(ExpectRecord(x, y, NaiveConvolved(kernel, amplitude, level, x, y, w, h)));
        ASSERT_EQ(At(WorkImage, x, y).spare, mark(x, y)) << x << "," << y;
      }
    for (int x = 0; x < right; ++x)
      for (int y = 0; y < below; ++y)
        if (x == w || y == h) {
          const PixelRec& p = At(WorkImage, x, y);
          ASSERT_EQ(Get(WorkImage, x, y), (Rgb{1, 2, 3})) << x << "," << y;
          ASSERT_EQ(p.spare, mark(x, y)) << x << "," << y;
        }
  }
}

TEST_F(Filters, ConvolutionEqualsTheNaiveLoop) {
  std::mt19937 rng(12);
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 1}, {1, 2}, {3, 3}, {4, 7}, {6, 5}, {23, 17}};
  const double amplitudes[] = {1.0, -1.0, 0.0, 2.000000000000001, -30.0, 0.30000000000000004};
  for (const auto& s : sizes)
    for (int kind = 0; kind < 3; ++kind) {
      FillRandom(s.w, s.h, kind, rng);
      for (int preset = 1; preset <= 27; ++preset)
        for (const int level : {1, 2})
          for (const double amplitude : amplitudes) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " kind " << kind << " preset "
                                            << preset << " level " << level << " amp " << amplitude);
            ASSERT_NO_FATAL_FAILURE(ExpectConvolution(Preset(preset), amplitude, level, s.w, s.h));
          }
    }
}

// Kernels typed into the cells: any 32-bit coefficients, the largest ones
// taking the 64-bit sums.
TEST_F(Filters, ConvolutionWithTypedKernels) {
  std::mt19937 rng(7);
  FillRandom(19, 13, 0, rng);
  std::uniform_int_distribution<int> small(-999, 999), coin(0, 2);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  for (int trial = 0; trial < 12; ++trial) {
    ConvKernel k;
    for (int32_t& v : k) v = coin(rng) == 0 ? 0 : trial < 6 ? small(rng) : any(rng);
    if (trial == 11) k.fill(INT32_MIN);
    for (const int level : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " level " << level);
      ASSERT_NO_FATAL_FAILURE(ExpectConvolution(k, 1.7, level, 19, 13));
    }
  }
}

// The sums run in 16 bits while the running sum cannot leave them, whatever
// the picture: at the edges of that range, bright and dark pictures push the
// sums and their extremes to the limit.
TEST_F(Filters, ConvolutionAtTheEdgesOfTheSumWidths) {
  const auto centre = [](int32_t k) {
    ConvKernel kernel{};
    kernel[12] = k;
    return kernel;
  };
  ConvKernel up128{}, down128{}, both{}, fives{};
  fives.fill(5);                                   // 125 x 255 up
  for (int i = 0; i < 16; ++i) up128[size_t(i)] = 8;  // 128 x 255 = 32640 up
  for (int i = 0; i < 16; ++i) down128[size_t(i)] = -8;
  for (int i = 0; i < 25; ++i) both[size_t(i)] = i % 2 == 0 ? 10 : -10;  // 130 up, 120 down
  const struct {
    const char* what;
    ConvKernel kernel;
    SumWidth width;
  } cases[] = {
      {"128 up", up128, SumWidth::k16},       {"128 down", down128, SumWidth::k16},
      {"125 up", fives, SumWidth::k16},       {"centre 128", centre(128), SumWidth::k16},
      {"centre 129", centre(129), SumWidth::k32}, {"centre -129", centre(-129), SumWidth::k32},
      {"130 up, 120 down", both, SumWidth::k32},
      {"centre 8421504", centre(8421504), SumWidth::k32},  // 255 x 8421504 = 2^31 - 128
      {"centre 8421505", centre(8421505), SumWidth::k64},
  };
  std::mt19937 rng(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConvolutionSumWidth(c.kernel), c.width);
    for (int kind = 0; kind < 3; ++kind) {
      FillRandom(37, 9, kind, rng);
      for (const int level : {1, 2}) ASSERT_NO_FATAL_FAILURE(ExpectConvolution(c.kernel, 1.0, level, 37, 9));
    }
    Fill(37, 9, [](int, int) { return Rgb{255, 255, 255}; });
    for (const int level : {1, 2}) ASSERT_NO_FATAL_FAILURE(ExpectConvolution(c.kernel, -0.5, level, 37, 9));
  }
}

TEST_F(Filters, ConvolutionOfAWholePicture) {
  std::mt19937 rng(3);
  FillRandom(650, 650, 2, rng);
  ASSERT_NO_FATAL_FAILURE(ExpectConvolution(Preset(26), 1.0, 1, 650, 650));
  ASSERT_NO_FATAL_FAILURE(ExpectConvolution(Preset(19), -2.0, 2, 650, 650));
}

// Amplitudes just off the round ones put many outputs a hair's breadth
// from a half-integer, where a form that computes in narrower numbers must
// fall back to the full steps; the round ones put them exactly on it. With
// a whole amplitude whose odd part is not 1 (3, 5, -15, ...) some of those
// half-integers come out of inexact double steps, and the doubles, not the
// rule of ties, decide them.
TEST_F(Filters, ConvolutionNextToTheRoundingTies) {
  std::mt19937 rng(11);
  const double amplitudes[] = {1.0 - 0x1p-24, 1.0 + 0x1p-23, 3.0 - 0x1p-22, 0.5, 1.5, 0x1p-20, -0x1p20, 0x1p-21,
                               3.0, -3.0, 5.0, 7.0, -15.0, 29.0, 30.0, -30.0, 2.0, 4.0, -1.0};
  for (int kind = 0; kind < 3; ++kind) {
    FillRandom(41, 35, kind, rng);
    for (const int preset : {6, 8, 17, 19, 23})
      for (const int level : {1, 2})
        for (const double amplitude : amplitudes) {
          SCOPED_TRACE(testing::Message() << "kind " << kind << " preset " << preset << " level " << level
                                          << " amp " << amplitude);
          ASSERT_NO_FATAL_FAILURE(ExpectConvolution(Preset(preset), amplitude, level, 41, 35));
        }
  }
}

// Windows built to end on a half-integer: the row taps 2, -1, -1 over 255,
// 255, 254 leave T = 1 with Pmax = 510, the taps 6, -5, -1 T = 1 with Pmax =
// 1530. At level 2, 765 T / P is then 1.5 or 0.5 times the amplitude: a tie
// that the double steps reach exactly for 255 / 510 = 0.5 and only nearly
// for 255 / 1530, where amplitude 7 gives 3.4999999999999996, hence 3 and
// not the 4 of ties to even.
TEST_F(Filters, ConvolutionTiesReachedExactlyOrNot) {
  ConvKernel exact{}, inexact{};
  exact[10] = 2, exact[11] = -1, exact[12] = -1;
  inexact[10] = 6, inexact[11] = -5, inexact[12] = -1;
  // Rows differ in G and B only, so that a column's lanes mix ties with
  // other windows.
  const auto picture = [](int x, int y) {
    return x < 2 ? Rgb{255, 255, 255} : Rgb{254, 254 - y % 3, 250 - y % 7};
  };
  for (const ConvKernel& kernel : {exact, inexact})
    for (const double amplitude : {1.0, 3.0, 5.0, 7.0, -1.0, 2.0, 15.0, 30.0, -7.0})
      for (const int level : {1, 2}) {
        SCOPED_TRACE(testing::Message() << (&kernel == &exact ? "exact" : "inexact") << " amp " << amplitude
                                        << " level " << level);
        Fill(3, 20, picture);
        ASSERT_NO_FATAL_FAILURE(ExpectConvolution(kernel, amplitude, level, 3, 20));
      }
  const struct {
    const ConvKernel& kernel;
    double amplitude;
    int r;
  } known[] = {{exact, 1.0, 2}, {exact, 3.0, 4}, {inexact, 1.0, 0}, {inexact, 3.0, 2}, {inexact, 5.0, 2},
               {inexact, 7.0, 3}};
  for (const auto& k : known) {
    SCOPED_TRACE(testing::Message() << "amp " << k.amplitude);
    Fill(3, 20, picture);
    NullHost host(3, 20);
    Convolve(host, k.kernel, k.amplitude, ConvolutionLevel::ResponseAlone);
    EXPECT_EQ(Get(WorkImage, 2, 0).r, k.r);
  }
}

TEST_F(Filters, ConvolutionCases) {
  struct Case {
    const char* what;
    ConvKernel kernel;
    double amplitude;
    int level;
    std::function<Rgb(int x, int y)> picture;
    std::function<void()> check;
  };
  const int w = 12, h = 9;
  const auto flat = [](int, int) { return Rgb{90, 140, 200}; };
  const ConvKernel zeros{};
  const Case cases[] = {
      {"Bords V2, level 2: brighter than the left neighbour goes to 255", Preset(6), 1.0, 2,
       [](int x, int) { return x == 5 ? Rgb{160, 10, 0} : Rgb{100, 10, 0}; },
       [] {
         EXPECT_EQ(Get(WorkImage, 5, 4).r, 255);  // -100 then +60: T = Pmax = 60
         EXPECT_EQ(Get(WorkImage, 6, 4).r, 0);    // darker than its left neighbour
         EXPECT_EQ(Get(WorkImage, 3, 4).r, 0);    // T = 0
       }},
      {"Bords V2, level 1, flat: unchanged", Preset(6), 1.0, 1, flat,
       [] {
         for (int y = 0; y < 9; ++y)
           for (int x = 1; x < 12; ++x) ASSERT_EQ(Get(WorkImage, x, y), (Rgb{90, 140, 200}));
       }},
      {"Laplacien 1 at x = 0 in a flat picture: v = 85", Preset(17), 1.0, 1,
       [](int, int) { return Rgb{60, 60, 60}; },
       [] {
         // T = p, Pmax = 3p: v = 85, out = Round(42.5 + 60) = 102 (ties to even).
         EXPECT_EQ(Get(WorkImage, 0, 4).r, 102);
         EXPECT_EQ(Get(WorkImage, 5, 4).r, 60);
       }},
      {"All zeros, level 1: the input", zeros, 1.0, 1,
       [](int x, int y) { return Rgb{x * 20, y * 25, 7}; },
       [] {
         for (int y = 0; y < 9; ++y)
           for (int x = 0; x < 12; ++x) ASSERT_EQ(Get(WorkImage, x, y), Get(MemImage, x, y));
       }},
      {"All zeros, level 2: black", zeros, 1.0, 2, flat,
       [] {
         for (int y = 0; y < 9; ++y)
           for (int x = 0; x < 12; ++x) ASSERT_EQ(Get(WorkImage, x, y), (Rgb{0, 0, 0}));
       }},
      {"Amplitude 0, level 1: the input", Preset(8), 0.0, 1,
       [](int x, int y) { return Rgb{x * 20, y * 25, 7}; },
       [] {
         for (int y = 0; y < 9; ++y)
           for (int x = 0; x < 12; ++x) ASSERT_EQ(Get(WorkImage, x, y), Get(MemImage, x, y));
       }},
      {"Amplitude 0, level 2: black", Preset(8), 0.0, 2, flat,
       [] {
         for (int y = 0; y < 9; ++y)
           for (int x = 0; x < 12; ++x) ASSERT_EQ(Get(WorkImage, x, y), (Rgb{0, 0, 0}));
       }},
      {"Lissage fort, level 2: every non-black pixel white", Preset(25), 1.0, 2,
       [](int x, int y) { return (x + y) % 4 == 0 ? Rgb{0, 0, 0} : Rgb{1, 2, 3}; },
       [] {
         for (int y = 0; y < 9; ++y)
           for (int x = 0; x < 12; ++x) ASSERT_EQ(Get(WorkImage, x, y), (Rgb{255, 255, 255}));
       }},
      {"Amplitude -1, Bords V2, level 2: darker becomes bright, brighter black", Preset(6), -1.0, 2,
       [](int x, int) { return x == 5 ? Rgb{160, 0, 0} : x == 8 ? Rgb{40, 0, 0} : Rgb{100, 0, 0}; },
       [] {
         EXPECT_EQ(Get(WorkImage, 5, 4).r, 0);
         EXPECT_EQ(Get(WorkImage, 8, 4).r, 255);  // -100 then +40: T = -60, Pmin = -100
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(w, h, c.picture);
    NullHost host(w, h);
    Convolve(host, c.kernel, c.amplitude, ConvolutionLevel(c.level));
    c.check();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_NO_FATAL_FAILURE(ExpectRecord(x, y, Get(WorkImage, x, y)));
  }
}

TEST_F(Filters, ResponseScaledByTheRunningSumsPeak) {
  Fill(3, 3, [](int x, int y) { return Rgb{x == 1 && y == 1 ? 50 : 10, 0, 255}; });
  // Laplacien 1 at the centre, R: -10, -10, +200, -10, -10, so T = 160 with
  // Pmax 180 (not T) and v = 255 * 160 / 180; 0.1 * 3 * v gives 68, where a
  // scale by T would give 76. G and B are flat: T = 0, black at level 2.
  // At the corner the taps outside are skipped: +40, -10 right, -10 below,
  // so T = 20, Pmax 40, v = 127.5 and 38.25 rounds to 38; B, flat but cut
  // the same way (+1020, -255, -255), gives the same.
  NullHost host(3, 3);
  Convolve(host, Preset(17), 0.1, ConvolutionLevel::ResponseAlone);
  ASSERT_NO_FATAL_FAILURE(ExpectRecord(1, 1, {68, 0, 0}));
  ASSERT_NO_FATAL_FAILURE(ExpectRecord(0, 0, {38, 0, 38}));
  // At level 1 a flat channel keeps its own byte.
  Convolve(host, Preset(17), 0.1, ConvolutionLevel::AddedToPixel);
  EXPECT_EQ(At(WorkImage, 1, 1).b, 255);
  EXPECT_EQ(At(WorkImage, 1, 1).g, 0);
}

// ---- the median ----

// A deliberately plain reference for the median: the window read from
// WorkImage as the in-place scan leaves it, black outside, sorted whole, so
// that the rank counts the filter keeps are checked against the rule itself.
void NaiveMedian(int n, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) CopyPixel(At(WorkImage, x, y), At(MemImage, x, y));
  const int half = (n + 1) / 2;
  std::vector<int32_t> a;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      a.clear();
      for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
          const int xs = x + c - half, ys = y + r - half;
          const bool inside = xs >= 0 && xs <= w - 1 && ys >= 0 && ys <= h - 1;
          a.push_back(inside ? int32_t(At(WorkImage, xs, ys).colour) : 0);
        }
      std::sort(a.begin(), a.end());
      const uint32_t word = uint32_t(a[size_t(n * n / 2)]);
      SetPixel(At(WorkImage, x, y), uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16));
    }
}

// WorkImage over w x h, field by field.
std::vector<PixelRec> Records(int w, int h) {
  std::vector<PixelRec> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(At(WorkImage, x, y));
  return out;
}

void ExpectSameRecords(const std::vector<PixelRec>& want, int w, int h) {
  const std::vector<PixelRec> got = Records(w, h);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    const PixelRec& a = got[i];
    const PixelRec& b = want[i];
    ASSERT_TRUE(a.colour == b.colour && a.r == b.r && a.g == b.g && a.b == b.b && a.h == b.h &&
                a.s == b.s && a.l == b.l)
        << "x " << i % size_t(w) << " y " << i / size_t(w) << ": " << a.colour << " want " << b.colour;
  }
}

TEST_F(Filters, MedianEqualsTheNaiveLoop) {
  std::mt19937 rng(5);
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 1}, {1, 2}, {2, 3}, {5, 4}, {12, 12}, {31, 7}, {9, 40}, {64, 33}, {97, 13}};
  for (const auto& s : sizes)
    for (int kind = 0; kind < 3; ++kind) {
      FillRandom(s.w, s.h, kind, rng);
      for (const int n : {3, 5, 7, 9, 11}) {
        NaiveMedian(n, s.w, s.h);
        const std::vector<PixelRec> want = Records(s.w, s.h);
        for (int threads = 1; threads <= kMaxMedianThreads; ++threads) {
          SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " kind " << kind << " N " << n << " threads "
                                          << threads);
          std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
          NullHost host(s.w, s.h);
          MedianFilter(host, n, threads);
          ASSERT_NO_FATAL_FAILURE(ExpectSameRecords(want, s.w, s.h));
        }
      }
    }
}

TEST_F(Filters, MedianOfAWholePicture) {
  std::mt19937 rng(9);
  FillRandom(650, 650, 2, rng);
  for (const int n : {3, 11}) {
    SCOPED_TRACE(n);
    NaiveMedian(n, 650, 650);
    const std::vector<PixelRec> want = Records(650, 650);
    for (int threads = 1; threads <= kMaxMedianThreads; ++threads) {
      SCOPED_TRACE(threads);
      std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
      NullHost host(650, 650);
      MedianFilter(host, n, threads);
      ASSERT_NO_FATAL_FAILURE(ExpectSameRecords(want, 650, 650));
    }
  }
}

// The counts find the next and previous counted rank across groups of
// ranks that hold none: the top rows give the picture some 60,000 colours,
// while the windows of the bottom rows see three colours ranked far apart
// (and black beyond the edges), with every rank between them empty there.
TEST_F(Filters, MedianAcrossEmptyRanks) {
  const int w = 400, h = 300;
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> pick(0, 2), keep(0, 3);
  int last = 0;
  Fill(w, h, [&](int x, int y) {
    if (y < h / 2) {
      const int i = y * w + x;  // distinct, spread over the middle words
      return Rgb{i & 255, (i >> 8) & 255, 64 + (i >> 16)};
    }
    if (keep(rng) == 0) last = pick(rng);
    const Rgb three[3] = {{1, 0, 0}, {200, 100, 128}, {255, 255, 255}};
    return three[last];
  });
  for (const int n : {5, 11}) {
    NaiveMedian(n, w, h);
    const std::vector<PixelRec> want = Records(w, h);
    for (int threads = 1; threads <= kMaxMedianThreads; ++threads) {
      SCOPED_TRACE(testing::Message() << "N " << n << " threads " << threads);
      std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
      NullHost host(w, h);
      MedianFilter(host, n, threads);
      ASSERT_NO_FATAL_FAILURE(ExpectSameRecords(want, w, h));
    }
  }
}

// Runs after runs on the same store, with the rows shared out, give the
// same pixels: no thread is left waiting for a row that has ended, and no
// set of counts keeps anything from a run before.
TEST_F(Filters, MedianRunsAgain) {
  std::mt19937 rng(17);
  const int w = 97, h = 61;
  FillRandom(w, h, 2, rng);
  for (const int n : {3, 11}) {
    NaiveMedian(n, w, h);
    const std::vector<PixelRec> want = Records(w, h);
    for (int threads = 2; threads <= kMaxMedianThreads; ++threads)
      for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(testing::Message() << "N " << n << " threads " << threads << " run " << run);
        NullHost host(w, h);
        MedianFilter(host, n, threads);
        ASSERT_NO_FATAL_FAILURE(ExpectSameRecords(want, w, h));
      }
  }
}

// In a picture of one colour the black outside wins at the corners only,
// and the pixels already blackened take part in the later windows.
TEST_F(Filters, MedianBlackensTheCorners) {
  const struct {
    int n;
    std::vector<std::pair<int, int>> black;
  } cases[] = {
      {3, {{0, 0}, {649, 0}, {0, 649}, {649, 649}}},
      {5,
       {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {648, 0}, {649, 0}, {649, 1}, {649, 2}, {0, 648}, {0, 649},
        {1, 649}, {2, 649}, {649, 648}, {648, 649}, {649, 649}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    Fill(650, 650, [](int, int) { return Rgb{30, 160, 90}; });
    NullHost host(650, 650);
    MedianFilter(host, c.n);
    std::vector<std::pair<int, int>> black;
    for (int y = 0; y < 650; ++y)
      for (int x = 0; x < 650; ++x)
        if (At(WorkImage, x, y).colour == 0) black.push_back({x, y});
    std::sort(black.begin(), black.end());
    std::vector<std::pair<int, int>> want = c.black;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(black, want);
    ASSERT_NO_FATAL_FAILURE(ExpectRecord(0, 0, {0, 0, 0}));
    ASSERT_NO_FATAL_FAILURE(ExpectRecord(300, 300, {30, 160, 90}));
  }
}

TEST_F(Filters, MedianCases) {
  // A lone pixel among eight of one colour disappears with N = 3.
  Fill(7, 7, [](int x, int y) { return x == 3 && y == 3 ? Rgb{255, 0, 0} : Rgb{10, 200, 40}; });
  NullHost host(7, 7);
  MedianFilter(host, 3);
  ASSERT_NO_FATAL_FAILURE(ExpectRecord(3, 3, {10, 200, 40}));
  // Colour words order B first: red 0x0000FF sorts below (0, 0, 1), whose
  // word is 0x010000. One red pixel in a 3 x 3 of (0, 0, 1) then wins the
  // four edge centres, which an order by R first would give to (0, 0, 1);
  // the corners see five black cells outside and turn black.
  Fill(3, 3, [](int x, int y) { return x == 1 && y == 0 ? Rgb{255, 0, 0} : Rgb{0, 0, 1}; });
  NullHost small(3, 3);
  MedianFilter(small, 3);
  for (const auto& [x, y] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}}) {
    SCOPED_TRACE(testing::Message() << "edge " << x << "," << y);
    ASSERT_NO_FATAL_FAILURE(ExpectRecord(x, y, {255, 0, 0}));
  }
  ASSERT_NO_FATAL_FAILURE(ExpectRecord(1, 1, {0, 0, 1}));
  for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) {
    SCOPED_TRACE(testing::Message() << "corner " << x << "," << y);
    ASSERT_NO_FATAL_FAILURE(ExpectRecord(x, y, {0, 0, 0}));
  }
  // A band of (255, 0, 0) and (0, 0, 1) in turn between rows of (128, 0, 0):
  // the band takes the rows' colour, as the plain reference gives it.
  Fill(5, 3, [](int x, int y) {
    if (y != 1) return Rgb{128, 0, 0};
    return x % 2 ? Rgb{0, 0, 1} : Rgb{255, 0, 0};
  });
  NaiveMedian(3, 5, 3);
  const std::vector<PixelRec> want = Records(5, 3);
  NullHost band(5, 3);
  MedianFilter(band, 3);
  ASSERT_NO_FATAL_FAILURE(ExpectSameRecords(want, 5, 3));
  ASSERT_NO_FATAL_FAILURE(ExpectRecord(2, 1, {128, 0, 0}));
  // Sizes that are not buttons do nothing.
  std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
  NullHost other(7, 7);
  MedianFilter(other, 4);
  EXPECT_EQ(At(WorkImage, 0, 0).r, 0x5A);
}

// A run stopped by the program closing leaves every row either filtered
// whole, as the full run filters it, or as MemImage holds it: the rows that
// ran come first, and the threads may have finished a few more.
TEST_F(Filters, MedianStoppedLeavesWholeRows) {
  class StoppingHost final : public FrameHost {
   public:
    StoppingHost(int32_t w, int32_t h, int32_t rows) : w_(w), h_(h), rows_(rows) {}
    bool ProcessEvents() override { return ++pumps_ != ProgressCells + rows_; }
    void SetControlsEnabled(bool) override {}
    int32_t ImageWidth() override { return w_; }
    int32_t ImageHeight() override { return h_; }
    void ShowProgress() override {}
    void SetProgressCell(int32_t, uint32_t) override {}
    void HideProgress() override {}
    void PaintWorkImage(int32_t, int32_t) override { painted = true; }
    bool painted = false;

   private:
    int32_t w_, h_, rows_, pumps_ = 0;
  };
  std::mt19937 rng(11);
  const int w = 61, h = 47;
  FillRandom(w, h, 2, rng);
  for (const int n : {3, 11}) {
    NaiveMedian(n, w, h);
    const std::vector<PixelRec> filtered = Records(w, h);
    for (int threads = 1; threads <= kMaxMedianThreads; ++threads)
      for (const int rows : {1, 20}) {
        SCOPED_TRACE(testing::Message() << "N " << n << " threads " << threads << " rows " << rows);
        std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
        StoppingHost host(w, h, rows);
        MedianFilter(host, n, threads);
        EXPECT_FALSE(host.painted);
        bool unfiltered = false;
        for (int y = 0; y < h; ++y) {
          bool same = true, original = true;
          for (int x = 0; x < w; ++x) {
            const PixelRec& p = At(WorkImage, x, y);
            const PixelRec& m = At(MemImage, x, y);
            const PixelRec& f = filtered[size_t(y * w + x)];
            same = same && p.colour == f.colour && p.h == f.h && p.s == f.s && p.l == f.l;
            original = original && p.colour == m.colour && p.h == m.h && p.s == m.s && p.l == m.l;
          }
          if (y < rows) {
            ASSERT_TRUE(same) << "row " << y;
          }
          // Past the first unfiltered row every row is unfiltered (a row
          // that equals both counts as either).
          if (!same) unfiltered = true;
          if (unfiltered) {
            ASSERT_TRUE(original) << "row " << y;
          }
        }
      }
  }
}

// ---- the isolated-pixel removal ----

// A deliberately plain reference for the removal: squares visited row by row, the contour read from
// WorkImage as the scan leaves it, the visit stopped at the first cell out.
void NaiveIsolated(int n, int delta, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) CopyPixel(At(WorkImage, x, y), At(MemImage, x, y));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int64_t ref = At(WorkImage, x, y).colour;
      const int64_t lo = std::max<int64_t>(0, ref - delta), hi = std::min<int64_t>(16777215, ref + delta);
      bool fails = false;
      for (int r = 1; r <= n && !fails; ++r)
        for (int c = 1; c <= n && !fails; ++c) {
          const int xs = x + c - 1, ys = y + r - 1;
          if (xs > w - 1 || ys > h - 1) continue;
          if (!(c == 1 || c == n || r == 1 || r == n)) continue;
          const int64_t word = At(WorkImage, xs, ys).colour;
          if (word < lo || word > hi) fails = true;
        }
      if (fails) continue;
      for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
          const int xs = x + c - 1, ys = y + r - 1;
          if (xs > w - 1 || ys > h - 1) continue;
          SetPixel(At(WorkImage, xs, ys), uint8_t(ref), uint8_t(ref >> 8), uint8_t(ref >> 16));
        }
    }
}

// A host that lends a job its threads, as the window does under a command.
class ThreadsHost final : public PumpHost {
 public:
  ThreadsHost(int32_t w, int32_t h, int32_t threads) : PumpHost(nullptr, w, h), threads_(threads) {}
  int32_t RowThreads() override { return threads_; }

 private:
  int32_t threads_;
};

void Isolated(int n, int delta, int w, int h, int threads = 1) {
  ThreadsHost host(w, h, threads);
  RemoveIsolatedPixels(host, n, delta);
}

// Pictures with isolated flecks: patches of near colours, flecks of others.
void FillFlecked(int w, int h, std::mt19937& rng) {
  std::uniform_int_distribution<int> small(0, 4), fleck(0, 12), byte(0, 255);
  Fill(w, h, [&](int x, int y) {
    if (fleck(rng) == 0) return Rgb{byte(rng), byte(rng), byte(rng)};
    const int patch = (x / 7 + y / 5) % 3;
    return Rgb{40 + small(rng), 80 + patch * 2 + (small(rng) == 0), 120 + (patch == 2)};
  });
}

// One flat field with rare flecks, near ones (within Delta 1000, not 500)
// and far ones: squares pass in long runs along a row and the runs break.
void FillFlatFlecked(int w, int h, std::mt19937& rng) {
  std::uniform_int_distribution<int> fleck(0, 60), byte(0, 255);
  Fill(w, h, [&](int, int) {
    const int f = fleck(rng);
    if (f == 0) return Rgb{byte(rng), byte(rng), byte(rng)};
    if (f == 1) return Rgb{90, 123, 30};
    return Rgb{90, 120, 30};
  });
}

TEST_F(Filters, IsolatedPixelsEqualsTheNaiveLoop) {
  std::mt19937 rng(21);
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 1}, {1, 2}, {3, 2}, {5, 5}, {17, 16}, {40, 23}, {33, 35}};
  for (const auto& s : sizes)
    for (int kind = 0; kind < 5; ++kind) {
      if (kind < 3)
        FillRandom(s.w, s.h, kind, rng);
      else if (kind == 3)
        FillFlecked(s.w, s.h, rng);
      else
        FillFlatFlecked(s.w, s.h, rng);
      for (int n = 2; n <= 16; ++n)
        for (const int delta : DeltaItems) {
          SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " kind " << kind << " N " << n
                                          << " Delta " << delta);
          NaiveIsolated(n, delta, s.w, s.h);
          const std::vector<PixelRec> want = Records(s.w, s.h);
          std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
          Isolated(n, delta, s.w, s.h);
          ASSERT_NO_FATAL_FAILURE(ExpectSameRecords(want, s.w, s.h));
        }
    }
}

TEST_F(Filters, IsolatedPixelsOfAWholePicture) {
  std::mt19937 rng(4);
  for (int flat = 0; flat < 2; ++flat) {
    if (flat)
      FillFlatFlecked(650, 650, rng);
    else
      FillFlecked(650, 650, rng);
    for (const int n : {3, 16}) {
      NaiveIsolated(n, 1000, 650, 650);
      const std::vector<PixelRec> want = Records(650, 650);
      // The planes and the records shared out by bands of columns, the
      // last band narrower on 3 threads.
      for (const int threads : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "flat " << flat << " N " << n << " threads " << threads);
        std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
        Isolated(n, 1000, 650, 650, threads);
        ASSERT_NO_FATAL_FAILURE(ExpectSameRecords(want, 650, 650));
      }
    }
  }
}

TEST_F(Filters, IsolatedPixelsCases) {
  const Rgb field{10, 20, 30};
  // Delta 0, N = 2: a square is painted only when its four pixels already
  // equal ref, so nothing changes.
  Fill(6, 6, [](int x, int y) { return Rgb{x, y, 0}; });
  Isolated(2, 0, 6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(Get(WorkImage, x, y), (Rgb{x, y, 0}));
  // Delta 0, N = 3: a pixel whose eight neighbours all have the colour of
  // the top-left one takes it.
  Fill(3, 3, [&](int x, int y) { return x == 1 && y == 1 ? Rgb{200, 0, 0} : field; });
  Isolated(3, 0, 3, 3);
  ASSERT_NO_FATAL_FAILURE(ExpectRecord(1, 1, field));
  // A 2 x 2 fleck goes with N = 4 and stays with N = 3.
  for (const int n : {3, 4}) {
    SCOPED_TRACE(n);
    Fill(10, 10, [&](int x, int y) {
      return x >= 4 && x <= 5 && y >= 4 && y <= 5 ? Rgb{250, 250, 250} : field;
    });
    Isolated(n, 1000, 10, 10);
    const Rgb fleck{250, 250, 250};
    EXPECT_EQ(Get(WorkImage, 4, 4), n == 4 ? field : fleck);
    EXPECT_EQ(Get(WorkImage, 5, 5), n == 4 ? field : fleck);
  }
  // Distances on the colour word, Delta 1000, from ref (10, 20, 30).
  const struct {
    Rgb contour;
    bool passes;
  } distances[] = {{{10, 23, 30}, true}, {{10, 24, 30}, false}, {{255, 20, 30}, true}};
  for (const auto& d : distances) {
    SCOPED_TRACE(testing::Message() << d.contour);
    Fill(2, 2, [&](int x, int y) { return x == 0 && y == 0 ? field : d.contour; });
    Isolated(2, 1000, 2, 2);
    EXPECT_EQ(Get(WorkImage, 1, 1), d.passes ? field : d.contour);
  }
  // (0, 0, 1) and (255, 255, 0) are 1 apart.
  Fill(2, 2, [](int x, int y) { return x == 0 && y == 0 ? Rgb{0, 0, 1} : Rgb{255, 255, 0}; });
  Isolated(2, 1, 2, 2);
  ASSERT_NO_FATAL_FAILURE(ExpectRecord(1, 1, {0, 0, 1}));
  // The last column: only cells with c = 1 are inside, all on the contour.
  Fill(4, 8, [](int x, int y) { return x == 3 ? Rgb{y == 0 ? 7 : 9, 0, 0} : Rgb{0, 200, 0}; });
  Isolated(3, 5, 4, 8);
  for (int y = 0; y < 8; ++y) ASSERT_NO_FATAL_FAILURE(ExpectRecord(3, y, {7, 0, 0}));
  // The last row across.
  Fill(8, 4, [](int x, int y) { return y == 3 ? Rgb{x == 0 ? 7 : 9, 0, 0} : Rgb{0, 200, 0}; });
  Isolated(3, 5, 8, 4);
  for (int x = 0; x < 8; ++x) ASSERT_NO_FATAL_FAILURE(ExpectRecord(x, 3, {7, 0, 0}));
}

// A pixel that is painted takes a record made for its colour; one that is
// never painted keeps its record from MemImage, whatever H, S, L that holds.
TEST_F(Filters, IsolatedPixelsKeepsUnpaintedRecords) {
  Fill(3, 1, [](int x, int) { return Rgb{x * 100, 0, 0}; });
  for (int x = 0; x < 3; ++x) At(MemImage, x, 0).h = 77;
  Isolated(2, 0, 3, 1);
  for (int x = 0; x < 2; ++x) EXPECT_EQ(At(WorkImage, x, 0).h, 77);
  // x = 2: its square holds itself alone, so it is painted with its colour.
  ASSERT_NO_FATAL_FAILURE(ExpectRecord(2, 0, {200, 0, 0}));
}

// Its frame: the panels stay enabled, the progress runs over H - 1 (the last
// row reaching cell 42), and a single row colours no cell.
class FrameLog final : public FrameHost {
 public:
  FrameLog(int w, int h) : w_(w), h_(h) {}
  bool ProcessEvents() override { return ++pumps, true; }
  void SetControlsEnabled(bool) override { ++locks; }
  int32_t ImageWidth() override { return w_; }
  int32_t ImageHeight() override { return h_; }
  void ShowProgress() override {}
  void SetProgressCell(int32_t cell, uint32_t colour) override {
    if (colour != ProgressCream) last = cell;
  }
  void HideProgress() override {}
  void PaintWorkImage(int32_t w, int32_t h) override { painted = w * 1000 + h; }
  int pumps = 0, locks = 0, last = 0, painted = -1;

 private:
  int w_, h_;
};

TEST_F(Filters, IsolatedPixelsFrame) {
  const struct {
    int w, h, lastCell;
  } cases[] = {{5, 10, 42}, {3, 2, 42}, {4, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    Fill(c.w, c.h, [](int x, int y) { return Rgb{x, y, 3}; });
    FrameLog host(c.w, c.h);
    RemoveIsolatedPixels(host, 4, 1000);
    EXPECT_EQ(host.locks, 0);
    EXPECT_EQ(host.last, c.lastCell);
    EXPECT_EQ(host.painted, c.w * 1000 + c.h);
    EXPECT_EQ(host.pumps, 42 + c.h);  // progress reset, then one per row (the copy has none)
  }
  // The median locks them.
  Fill(5, 10, [](int x, int y) { return Rgb{x, y, 3}; });
  FrameLog host(5, 10);
  MedianFilter(host, 5);
  EXPECT_EQ(host.locks, 2);
  EXPECT_EQ(host.pumps, 42 + 10);
}

// Delta is read at every row: a change while the removal runs (its panels
// stay usable) takes effect from the next row.
TEST_F(Filters, IsolatedPixelsReadsDeltaAtEveryRow) {
  class ChangingHost final : public FrameHost {
   public:
    explicit ChangingHost(int32_t& delta) : delta_(delta) {}
    bool ProcessEvents() override {
      if (++pumps == 42 + 1) delta_ = 0;  // after row 0
      return true;
    }
    void SetControlsEnabled(bool) override {}
    int32_t ImageWidth() override { return 4; }
    int32_t ImageHeight() override { return 4; }
    void ShowProgress() override {}
    void SetProgressCell(int32_t, uint32_t) override {}
    void HideProgress() override {}
    void PaintWorkImage(int32_t, int32_t) override {}
    int pumps = 0;

   private:
    int32_t& delta_;
  };
  Fill(4, 4, [](int x, int y) { return Rgb{(x + y) % 2 ? 1 : 0, 0, 0}; });
  int32_t delta = 1;
  ChangingHost host(delta);
  RemoveIsolatedPixels(host, 2, delta);
  EXPECT_EQ(Get(WorkImage, 1, 1), (Rgb{0, 0, 0}));  // painted by the square at (0, 0)
  EXPECT_EQ(Get(WorkImage, 1, 2), (Rgb{1, 0, 0}));  // row 1 ran with Delta 0
}

// Stopped part way (the program closing), the rows that ran keep their
// squares, the squares they painted below included, and the rows after
// them MemImage's records.
TEST_F(Filters, IsolatedPixelsStoppedPartWay) {
  // 200 columns: three bands of columns on three threads.
  class ClosingHost final : public PumpHost {
   public:
    ClosingHost(int afterRow, int threads) : PumpHost(nullptr, 200, 40), at_(42 + afterRow + 1), threads_(threads) {}
    bool ProcessEvents() override { return ++pumps < at_; }
    int32_t RowThreads() override { return threads_; }
    int pumps = 0;

   private:
    int at_, threads_;
  };
  for (const int threads : {1, 3})
    for (const int afterRow : {0, 7, 38}) {
      SCOPED_TRACE(testing::Message() << "after row " << afterRow << " threads " << threads);
      Fill(200, 40, [](int x, int y) { return (x == 5 || x == 150) && y == 20 ? Rgb{200, 0, 0} : Rgb{10, 20, 30}; });
      for (int x = 0; x < 200; ++x) At(MemImage, x, 39).h = 77;
      ClosingHost host(afterRow, threads);
      RemoveIsolatedPixels(host, 16, 1000);
      for (const int x : {5, 150})
        for (int y = 0; y < 40; ++y) {
          SCOPED_TRACE(testing::Message() << x << ", " << y);
          if (y <= afterRow) {
            ASSERT_NO_FATAL_FAILURE(ExpectRecord(x, y, {10, 20, 30}));
          } else {
            EXPECT_EQ(Get(WorkImage, x, y), Get(MemImage, x, y));
            EXPECT_EQ(At(WorkImage, x, y).h, At(MemImage, x, y).h);
          }
        }
    }
}

}  // namespace
