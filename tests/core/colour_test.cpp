// RGB <-> HSL and the luminance sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <cmath>
#include <vector>

#include "colour/chromaticity.h"
#include "colour/cie.h"
#include "colour/converter.h"
#include "colour/converter_state.h"
#include "colour/cpu_form.h"
#include "colour/fixed_text.h"
#include "colour/hsl.h"
#include "colour/round.h"
#include "colour/working_spaces.h"
#include "synth/chromaticity_planes.h"

namespace {

// One colour in both notations, so the same row layout serves either direction: the RgbToHsl tests
// feed r, g, b and expect h, s, l, and the HslToRgb test does the reverse. Hue is in degrees,
// saturation and lightness in whole percent.
struct RgbHslCase {
  int r, g, b, h, s, l;
};

// A tie goes to the even neighbour, so 2.5 gives 2 and 8.5 gives 8, where rounding halves up would
// give 3 and 9. The last value lies just above a tie and must go up as usual. The byte and percent
// results expected further down depend on this rule.
TEST(Round, TiesGoToEven) {
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(3.5), 4);
  EXPECT_EQ(Round(127.5), 128);
  EXPECT_EQ(Round(8.5), 8);
  EXPECT_EQ(Round(-0.5), 0);
  EXPECT_EQ(Round(2.5000001), 3);
}

// Compile-time rounding must agree with std::rint on ties, near ties and signs.
TEST(Round, SameAtCompileTime) {
  // The last value is the largest double below 0.5: a Round that added 0.5 and cut off the
  // fraction would return 1 for it. The two values near 1e9 are exact ties of a size that still
  // fits int32_t. The array is static so that the lambda below can read it without a capture.
  static constexpr double values[] = {0.0,    0.5,       1.5,        2.5,       -0.5,  -1.5,
                                      -2.5,   127.5,     8.5,        359.5,     -359.5, 360.4999,
                                      0.1,    -0.1,      2.5000001,  1e9 + 0.5, -1e9 - 0.5,
                                      0.49999999999999994};
  // Storing the result in a constexpr array forces the compiler to run Round itself, so the test
  // stops building if Round can no longer be used in a constant expression.
  static constexpr auto atCompileTime = [] {
    std::array<int32_t, std::size(values)> out{};
    for (size_t i = 0; i < std::size(values); ++i) out[i] = Round(values[i]);
    return out;
  }();
  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    // std::rint follows the floating-point environment, whose default mode is nearest with ties to
    // even, so this also ties the compile-time results to run-time rounding.
    EXPECT_EQ(atCompileTime[i], int32_t(std::rint(values[i])));
  }
}

TEST(RgbToHsl, Cases) {
  // Some rows pin the edges. For 255, 0, 1 the hue is 360 - 60/255 = 359.76, which rounds to 360
  // and is not wrapped to 0. For 1, 0, 0 the lightness is 0.2 percent and rounds to 0, yet the
  // saturation stays 100. For 200, 100, 50 the spread is 150 and the sum of the extremes 250: s =
  // 60, l = 250/510 = 49 percent, h = 60 * 50/150 = 20.
  const RgbHslCase cases[] = {
      {255, 0, 0, 0, 100, 50},   {0, 255, 0, 120, 100, 50}, {0, 0, 255, 240, 100, 50},
      {0, 0, 128, 240, 100, 25}, {128, 128, 128, 0, 0, 50}, {0, 0, 0, 0, 0, 0},
      {255, 255, 255, 0, 0, 100}, {127, 127, 126, 60, 0, 50}, {255, 0, 1, 360, 100, 50},
      {1, 0, 0, 0, 100, 0},      {200, 100, 50, 20, 60, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    int h, s, l;
    RgbToHsl(c.r, c.g, c.b, h, s, l);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(l, c.l);
  }
}

TEST(HslToRgb, Cases) {
  // Hue 2 puts green on 255 * 2/60 = 8.5, which must give 8, and hue 6 on 25.5, which must give
  // 26. The row for 30, 50, 75 expects 224, 192, 160, where rounding the exact formula once would
  // give 223, 191, 159, so a more precise formula would fail here. If one of h, s, l is out of
  // range the result is black, while hue 360 is still valid and equals hue 0.
  const RgbHslCase cases[] = {
      // r, g, b here are the expected outputs of h, s, l
      {255, 0, 0, 0, 100, 50},     {0, 255, 0, 120, 100, 50},   {0, 0, 128, 240, 100, 25},
      {128, 128, 128, 0, 0, 50},   {255, 8, 0, 2, 100, 50},     {255, 26, 0, 6, 100, 50},
      {224, 192, 160, 30, 50, 75}, {255, 0, 4, 359, 100, 50},   {255, 0, 0, 360, 100, 50},
      {255, 255, 255, 0, 100, 100}, {0, 0, 0, 77, 33, 0},       {0, 0, 0, 361, 100, 50},
      {0, 0, 0, 0, 101, 50},       {0, 0, 0, 0, 100, -1},       {0, 0, 0, -1, 100, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.l);
    uint8_t r, g, b;
    HslToRgb(c.h, c.s, c.l, r, g, b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
}

TEST(HslToRgb, RoundTripsAreCloseNotExact) {
  const RgbHslCase cases[] = {
      // input r, g, b -> h, s, l -> output in the next row's r, g, b
      {0, 231, 237, 182, 100, 46},
      {100, 150, 200, 210, 48, 59},
      {6, 6, 6, 0, 0, 2},
  };
  // Expected result of the way back for the case with the same index. Grey 6 shows the loss: its
  // lightness of 2.35 percent is stored as 2, and 2 percent of 255 is 5.1, so 5 comes back.
  const int back[][3] = {{0, 226, 235}, {101, 151, 201}, {5, 5, 5}};
  for (int i = 0; i < 3; ++i) {
    const auto& c = cases[i];
    int h, s, l;
    RgbToHsl(c.r, c.g, c.b, h, s, l);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(l, c.l);
    uint8_t r, g, b;
    HslToRgb(h, s, l, r, g, b);
    EXPECT_EQ(r, back[i][0]);
    EXPECT_EQ(g, back[i][1]);
    EXPECT_EQ(b, back[i][2]);
  }
  // Colours that do survive the round trip: the fully saturated primaries and their pair mixtures,
  // whose hues are multiples of 60, and one ordinary colour whose rounded h, s, l happen to lead
  // back to it.
  const int exact[][3] = {{200, 100, 50}, {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                          {0, 255, 255},  {0, 0, 255},   {255, 0, 255}};
  for (const auto& e : exact) {
    int h, s, l;
    RgbToHsl(e[0], e[1], e[2], h, s, l);
    uint8_t r, g, b;
    HslToRgb(h, s, l, r, g, b);
    EXPECT_EQ(r, e[0]);
    EXPECT_EQ(g, e[1]);
    EXPECT_EQ(b, e[2]);
  }
}

// The fast form against the step-by-step one on every colour.
TEST(RgbToHsl, EqualsLiteralOnAllColours) {
  int mismatches = 0;
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        int32_t h, s, l, hl, sl, ll;
        RgbToHsl(r, g, b, h, s, l);
        RgbToHslLiteral(r, g, b, hl, sl, ll);
        // The counter is only raised when a value differs, and the comparison with 10 limits the
        // printed failures while the counting goes on. Without that limit a broken form could
        // print millions of lines.
        if ((h != hl || s != sl || l != ll) && ++mismatches <= 10)
          ADD_FAILURE() << r << "," << g << "," << b << ": " << h << "," << s << "," << l
                        << " instead of " << hl << "," << sl << "," << ll;
      }
  EXPECT_EQ(mismatches, 0);
}

// The row forms against the step-by-step form on every colour, each colour
// in the lanes (the rows are whole numbers of blocks), and a set top byte
// must be ignored; then rows of every short length, which end in the tail
// loop, from colours rich in exact halves.
TEST(RgbToHsl, RowFormsEqualLiteralOnAllColours) {
  // Pairs a name for the failure trace with a row function, so that the dispatched entry point and
  // each explicitly chosen form go through the same checks.
  struct Form {
    const char* what;
    std::function<void(const uint32_t*, int32_t, int32_t*, int32_t*, int32_t*)> row;
  };
  std::vector<Form> forms = {{"dispatched", RgbToHslRow}};
  // A form is added only if this machine can run it, since calling one with unsupported
  // instructions would end the whole test program. The lambda captures the form by value because
  // the loop variable is gone by the time it is called.
  for (const CpuForm form : {CpuForm::kScalar, CpuForm::kAvx2, CpuForm::kAvx512})
    if (CpuFormAtLeast(form))
      forms.push_back({CpuFormName(form), [form](const uint32_t* c, int32_t n, int32_t* h, int32_t* s,
                                                 int32_t* l) { RgbToHslRowAs(form, c, n, h, s, l); }});
  // 2^24 colours divide into exactly 256 rows of this length, so every row in the first sweep is
  // full. The std::min below matters only if the length is changed to one that does not divide
  // 2^24.
  constexpr int32_t kRow = 65536;
  std::vector<uint32_t> colours(65536);
  std::vector<int32_t> h(65536), s(65536), l(65536);
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    // One counter covers both the full sweep and the short rows, so the limit of ten printed
    // failures holds per form, not per part.
    int mismatches = 0;
    for (uint32_t start = 0; start < (1u << 24); start += kRow) {
      const int32_t n = int32_t(std::min<uint32_t>(kRow, (1u << 24) - start));
      // Red is in the lowest byte, then green, then blue. The shift keeps the low eight bits of i,
      // so the ignored top byte changes from pixel to pixel and a form that lets it leak into blue
      // is caught.
      for (int32_t i = 0; i < n; ++i) colours[i] = (start + i) | (uint32_t(i) << 24);
      form.row(colours.data(), n, h.data(), s.data(), l.data());
      for (int32_t i = 0; i < n; ++i) {
        // The colour is rebuilt without the top byte, which is why blue can be taken below with a
        // shift and no mask.
        const uint32_t c = start + i;
        int32_t hl, sl, ll;
        RgbToHslLiteral(c & 255, (c >> 8) & 255, c >> 16, hl, sl, ll);
        if ((h[i] != hl || s[i] != sl || l[i] != ll) && ++mismatches <= 10)
          ADD_FAILURE() << c << ": " << h[i] << "," << s[i] << "," << l[i] << " instead of " << hl
                        << "," << sl << "," << ll;
      }
    }
    // d = 8, 16, ... with every mid - min: many halves of H and S.
    for (int32_t i = 0; i < 2048; ++i) colours[i] = uint32_t(8 * (i % 32) + 7) | uint32_t(i / 32) << 8 | 7u << 16;
    // Length 0 is included: the call must cope with an empty row, though there is nothing to
    // compare afterwards. Starting points 97 apart are odd and even in turn, so the rows begin at
    // varying alignments and with different colours.
    for (int32_t n = 0; n <= 40; ++n)
      for (int32_t at = 0; at + n <= 2048; at += 97) {
        form.row(colours.data() + at, n, h.data(), s.data(), l.data());
        for (int32_t i = 0; i < n; ++i) {
          const uint32_t c = colours[size_t(at + i)];
          int32_t hl, sl, ll;
          RgbToHslLiteral(c & 255, (c >> 8) & 255, c >> 16, hl, sl, ll);
          if ((h[i] != hl || s[i] != sl || l[i] != ll) && ++mismatches <= 10)
            ADD_FAILURE() << c << " in a row of " << n << ": " << h[i] << "," << s[i] << "," << l[i];
        }
      }
    EXPECT_EQ(mismatches, 0);
  }
}

// Callers pass bytes, but any other integer must still give the literal result.
TEST(RgbToHsl, EqualsLiteralOutsideBytes) {
  // In -255, 255, 0 and 1000, -1000, 7 the largest and smallest channel add up to 0 although the
  // colour is not grey, which no byte triple can do. 255, 255, 256 has a sum of 511, one above the
  // 510 of white. A shortcut that relies on byte ranges would show up on such rows.
  const int cases[][3] = {{-1, 0, 0},     {256, 0, 0},      {0, 300, 5},     {0, 0, -255},
                          {-255, 255, 0}, {1000, -1000, 7}, {511, 256, 256}, {255, 255, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << "," << c[2]);
    int32_t h, s, l, hl, sl, ll;
    RgbToHsl(c[0], c[1], c[2], h, s, l);
    RgbToHslLiteral(c[0], c[1], c[2], hl, sl, ll);
    EXPECT_EQ(h, hl);
    EXPECT_EQ(s, sl);
    EXPECT_EQ(l, ll);
  }
}

// from .. to and values far outside, down to the extremes of the integer type.
std::vector<int32_t> DomainSpan(int from, int to) {
  // The four far values come first and the range follows, so DomainSpan(-1, 361) has 4 + 363 = 367
  // entries and DomainSpan(-1, 101) has 107. The order does not matter to the callers, which
  // combine every entry with every other.
  std::vector<int32_t> v{INT32_MIN, -1000, 1000, INT32_MAX};
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// The whole domain and a margin of invalid values on every side, down to the
// extremes of the integer type.
TEST(HslToRgb, EqualsLiteralOnWholeDomain) {
  // Together these give 367 * 107 * 107 = 4,201,783 triples. The extremes of int32_t matter
  // because a range check that first adds to or multiplies the input could overflow on them.
  const std::vector<int32_t> hues = DomainSpan(-1, 361), percents = DomainSpan(-1, 101);
  int mismatches = 0;
  for (int32_t h : hues)
    for (int32_t s : percents)
      for (int32_t l : percents) {
        uint8_t r, g, b, rl, gl, bl;
        HslToRgb(h, s, l, r, g, b);
        HslToRgbLiteral(h, s, l, rl, gl, bl);
        if ((r != rl || g != gl || b != bl) && ++mismatches <= 10)
          ADD_FAILURE() << h << "," << s << "," << l << ": " << int(r) << "," << int(g) << ","
                        << int(b) << " instead of " << int(rl) << "," << int(gl) << "," << int(bl);
      }
  EXPECT_EQ(mismatches, 0);
}

// The row forms over the same domain, in rows of several lengths, so that
// every lane and the tail loop see every kind of triple.
TEST(HslToRgb, RowFormsEqualLiteralOnWholeDomain) {
  const std::vector<int32_t> hues = DomainSpan(-1, 361), percents = DomainSpan(-1, 101);
  std::vector<int32_t> h, s, l;
  // The triples are laid out as three parallel arrays, the shape the row functions read. Lightness
  // changes fastest, so valid and invalid triples stand next to each other in a row and a form
  // must decide validity per lane, not per block.
  for (int32_t hv : hues)
    for (int32_t sv : percents)
      for (int32_t lv : percents) {
        h.push_back(hv);
        s.push_back(sv);
        l.push_back(lv);
      }
  // The same pairing of name and function as in the RGB test, for the opposite direction: three
  // input arrays, a length and one array of packed colours.
  struct Form {
    const char* what;
    std::function<void(const int32_t*, const int32_t*, const int32_t*, int32_t, uint32_t*)> row;
  };
  std::vector<Form> forms = {{"dispatched", HslToRgbRow}};
  // As in the RGB test, forms the machine cannot run are left out.
  for (const CpuForm form : {CpuForm::kScalar, CpuForm::kAvx2, CpuForm::kAvx512})
    if (CpuFormAtLeast(form))
      forms.push_back({CpuFormName(form), [form](const int32_t* hv, const int32_t* sv, const int32_t* lv,
                                                 int32_t n, uint32_t* c) { HslToRgbRowAs(form, hv, sv, lv, n, c); }});
  std::vector<uint32_t> colours(h.size());
  // The lengths exercise different endings. 656 is a multiple of both 8 and 16 and leaves no tail,
  // 650 leaves 2 after eights and 10 after sixteens, and 13 never fills a block of sixteen and
  // leaves 5 after one of eight.
  for (const Form& form : forms)
  for (const int32_t chunk : {650, 656, 13}) {
    SCOPED_TRACE(form.what);
    for (size_t at = 0; at < h.size(); at += chunk) {
      // The last row is cut to what is left, for example 183 triples with a length of 650, so
      // neither the inputs nor the output are overrun.
      const int32_t n = int32_t(std::min<size_t>(chunk, h.size() - at));
      form.row(&h[at], &s[at], &l[at], n, &colours[at]);
    }
    int mismatches = 0;
    for (size_t i = 0; i < h.size(); ++i) {
      uint8_t r, g, b;
      HslToRgbLiteral(h[i], s[i], l[i], r, g, b);
      // The whole word is compared, so a row form must also leave the top byte zero, not just get
      // the three channels right.
      const uint32_t want = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
      if (colours[i] != want && ++mismatches <= 10)
        ADD_FAILURE() << h[i] << "," << s[i] << "," << l[i] << ": " << colours[i] << " instead of "
                      << want << " in rows of " << chunk;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// The expected bytes follow from the weights: 0.299 * 255 = 76.2, 0.587 * 255 = 149.7 and 0.114 *
// 255 = 29.07. The casts make the arguments bytes, while the last check passes doubles.
TEST(Luminance, WeightsAndOrder) {
  EXPECT_DOUBLE_EQ(LumSRGB(255, 0, 0), 0.2126 * 255);
  EXPECT_EQ(Round(LumY(uint8_t(255), uint8_t(0), uint8_t(0))), 76);
  EXPECT_EQ(Round(LumY(uint8_t(0), uint8_t(255), uint8_t(0))), 150);
  EXPECT_EQ(Round(LumY(uint8_t(0), uint8_t(0), uint8_t(255))), 29);
  // White falls just short of 255 in double arithmetic.
  EXPECT_LT(LumSRGB(255, 255, 255), 255.0);
  // An exact comparison with the additions in a fixed order: red and green first, then blue.
  // Floating-point sums depend on their order, so regrouping them in LumY could change the last
  // bit.
  EXPECT_EQ(LumY(1.0, 1.0, 1.0), (0.299 + 0.587) + 0.114);
}

}  // namespace

TEST(FixedText, DecimalsPointAndNoNegativeZero) {
  // -0.004 with two decimals rounds to zero and must lose its sign, while -0.005001 rounds to
  // -0.01 and keeps it. The sign can therefore be judged only after rounding. 0.5 and 2.5 are
  // exact ties and go to the even digit.
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {19.00234051, 6, "19.002341"}, {-97.9641514, 6, "-97.964151"}, {0.0, 2, "0.00"},
      {-0.0, 2, "0.00"},            {-0.004, 2, "0.00"},            {-0.005001, 2, "-0.01"},
      {0.5, 0, "0"},                {1.5, 0, "2"},                  {2.5, 0, "2"},
      {-1e-9, 7, "0.0000000"},      {-0.4, 0, "0"},                 {1234.5678, 1, "1234.6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FixedText(c.value, c.decimals), c.text);
  }
  // 1e300 has 301 digits before the point; with the point and one decimal that makes 303
  // characters. A small fixed buffer inside FixedText would cut this short.
  EXPECT_EQ(FixedText(1e300, 1).size(), 303u);
}

namespace {

// The whole chain of the converter for one 8-bit triple.
struct CieValues {
  // Yc is the Y that XyzToXyY hands on and Lu the L that XyzToLuv computes. They are kept apart
  // from Y and L so that the tests can check that both routes agree.
  double X, Y, Z, x, y, Yc, L, a, b, Lu, u, v;
};

// Each byte is scaled to 0..1, put through the gamma curve and only then multiplied by 100,
// because the curve is defined on 0..1. The matrix turns the three into XYZ, and xyY, Lab and Luv
// are each derived from that same XYZ, not from one another.
CieValues Chain(int r, int g, int b, int space, int gamma) {
  // Starts from zeros because the conversions write nothing for a space outside the table; such a
  // call would otherwise return indeterminate values.
  CieValues c{};
  const double lr = LinearizeChannel(gamma, ChannelToUnit(r)) * 100;
  const double lg = LinearizeChannel(gamma, ChannelToUnit(g)) * 100;
  const double lb = LinearizeChannel(gamma, ChannelToUnit(b)) * 100;
  RgbToXyz(space, lr, lg, lb, c.X, c.Y, c.Z);
  XyzToXyY(c.X, c.Y, c.Z, c.x, c.y, c.Yc);
  XyzToLab(c.X, c.Y, c.Z, space, c.L, c.a, c.b);
  XyzToLuv(c.X, c.Y, c.Z, space, c.Lu, c.u, c.v);
  return c;
}

// Marks an expected value that is not to be checked. It must be tested with std::isnan, since NaN
// compares unequal even to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Cie, ChainCases) {
  struct Case {
    const char* what;
    int r, g, b, space, gamma;
    // NaN: not checked.
    double X, Y, Z, x, y, L, a, bb, u, v;
  } cases[] = {
      {"blue-ish", 11, 111, 222, 13, 0, 19.0023, 16.7114, 71.3171, 0.1775, 0.1561, 47.8943, 16.9612, -63.5227,
       -25.3203, -97.9642},
      {"red", 255, 0, 0, 13, 0, 41.2456, 21.2673, 1.9334, 0.6400, 0.3300, 53.2408, 80.0952, 67.2046, kNaN, kNaN},
      {"white sRGB", 255, 255, 255, 13, 0, 95.0470, 100.0, 108.8830, 0.3127, 0.3290, 100.0, 0.0036, 0.0053, kNaN,
       kNaN},
      {"black", 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"white Adobe", 255, 255, 255, 0, 0, kNaN, kNaN, kNaN, kNaN, kNaN, 100.0, 0.0036, 0.0053, kNaN, kNaN},
      {"white Best", 255, 255, 255, 1, 0, 96.4220, 100.0, 82.5210, kNaN, kNaN, 100.0, 0.0014, -0.0018, kNaN, kNaN},
      {"white ProPhoto 2.0", 255, 255, 255, 11, 2, 96.4220, 100.0, 82.5210, kNaN, kNaN, 100.0, 0.0014, -0.0018,
       kNaN, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CieValues v = Chain(c.r, c.g, c.b, c.space, c.gamma);
    const std::pair<double, double> pairs[] = {{v.X, c.X}, {v.Y, c.Y},  {v.Z, c.Z},   {v.x, c.x},  {v.y, c.y},
                                               {v.L, c.L}, {v.a, c.a},  {v.b, c.bb},  {v.u, c.u},  {v.v, c.v}};
    for (size_t i = 0; i < std::size(pairs); ++i) {
      // The index tells which quantity failed, in the order X, Y, Z, x, y, L, a, b, u, v, the
      // order of the pairs above.
      SCOPED_TRACE(i);
      if (!std::isnan(pairs[i].second)) {
        // Half a unit of the fourth decimal, the precision in which the expected values are
        // written.
        EXPECT_NEAR(pairs[i].first, pairs[i].second, 0.00005);
      }
    }
    // Exact equality is intended: Y must pass through xyY unchanged, and Lab and Luv must compute
    // L in the same way from the same Y.
    EXPECT_EQ(v.Yc, v.Y);
    EXPECT_EQ(v.Lu, v.L);
  }
}

// The texts of 11, 111, 222 to the last of six decimals.
TEST(Cie, SixDecimalTexts) {
  const CieValues v = Chain(11, 111, 222, 13, 0);
  const std::pair<double, const char*> texts[] = {
      {v.X, "19.002341"},  {v.Y, "16.711391"}, {v.Z, "71.317140"},   {v.x, "0.177541"},
      {v.y, "0.156136"},   {v.Yc, "16.711391"}, {v.L, "47.894311"},  {v.a, "16.961191"},
      {v.b, "-63.522705"}, {v.Lu, "47.894311"}, {v.u, "-25.320339"}, {v.v, "-97.964151"},
  };
  for (const auto& [value, text] : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FixedText(value, 6), text);
  }
}

TEST(Cie, SrgbCurveBranches) {
  // A negative input gives exactly 0, where the straight part of the curve would give -0.5/12.92.
  EXPECT_EQ(SrgbToLinear(0.0), 0.0);
  EXPECT_EQ(SrgbToLinear(-0.5), 0.0);
  const double ten = ChannelToUnit(10);
  // Makes sure that 10 really tests the straight part: 10/255 is 0.0392, while 11/255 = 0.0431
  // already lies on the power part. The limit 0.04045 itself still belongs to the straight part.
  EXPECT_LT(ten, 0.04045);
  EXPECT_EQ(SrgbToLinear(ten), ten / 12.92);
  EXPECT_EQ(SrgbToLinear(0.04045), 0.04045 / 12.92);
  EXPECT_EQ(SrgbToLinear(1.0), 1.0);
  EXPECT_EQ(SrgbToLinear(0.5), std::pow((0.5 + 0.055) / 1.055, 2.4));
}

// The comparisons are exact, so the expected side repeats the same operation: choice 2 is v * v
// and not a call of std::pow. An index outside the table leaves the channel as it is, which gives
// the same result as choice 4.
TEST(Cie, GammaChoices) {
  const double v = ChannelToUnit(77);
  EXPECT_EQ(LinearizeChannel(0, v), SrgbToLinear(v));
  EXPECT_EQ(LinearizeChannel(1, v), std::pow(v, 2.2));
  EXPECT_EQ(LinearizeChannel(2, v), v * v);
  EXPECT_EQ(LinearizeChannel(3, v), std::pow(v, 1.8));
  EXPECT_EQ(LinearizeChannel(4, v), v);
  EXPECT_EQ(LinearizeChannel(-1, v), v);  // no gamma selected
  EXPECT_EQ(LinearizeChannel(5, v), v);
  // With every choice, black and white are fixed points, and exactly so, not merely within a
  // tolerance. The converter tests for white in several gammas build on this.
  for (int g = 0; g < GammaChoiceCount; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(LinearizeChannel(g, 0.0), 0.0);
    EXPECT_EQ(LinearizeChannel(g, 1.0), 1.0);
  }
  EXPECT_EQ(ChannelToUnit(0), 0.0);
  EXPECT_EQ(ChannelToUnit(255), 1.0);
}

TEST(Cie, SpaceOutsideTableWritesNothing) {
  // Three distinct values that pass through all four calls. The table has rows 0 to 13, so 14 and
  // -1 are the nearest invalid indices on either side, and a write by any of the calls would show
  // at the end.
  double x = 7, y = 8, z = 9;
  RgbToXyz(14, 1, 2, 3, x, y, z);
  RgbToXyz(-1, 1, 2, 3, x, y, z);
  XyzToLab(1, 2, 3, 14, x, y, z);
  XyzToLuv(1, 2, 3, -1, x, y, z);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(z, 9);
}

TEST(Cie, WhitePointAndZeroGuards) {
  double xw, yw, zw;
  // A chromaticity with y = 0 cannot be divided through; the agreed answer is 0, 1, 0 instead of
  // infinities. In the normal case X is x/y, Z is (1 - x - y)/y and Y is 1.
  WhitePointXyz(0.3, 0.0, xw, yw, zw);
  EXPECT_EQ(xw, 0);
  EXPECT_EQ(yw, 1);
  EXPECT_EQ(zw, 0);
  WhitePointXyz(IlluminantD65.x, IlluminantD65.y, xw, yw, zw);
  // From the chromaticity, not from the matrix: 1.08892, not 1.08883.
  EXPECT_NEAR(xw, 0.950449, 1e-6);
  EXPECT_NEAR(zw, 1.088917, 1e-6);
}

TEST(Cie, PixelToXyzUsesSrgbD65) {
  double x, y, z;
  // Red is the lowest byte, and the set top byte must not influence the result. The exact
  // comparisons below require the same operations in the same order as Chain with space 13 and
  // gamma 0.
  PixelToXyz(11u + 111u * 256u + 222u * 65536u + 0xFF000000u, x, y, z);
  EXPECT_EQ(FixedText(x, 6), "19.002341");
  EXPECT_EQ(FixedText(y, 6), "16.711391");
  EXPECT_EQ(FixedText(z, 6), "71.317140");
  const CieValues v = Chain(11, 111, 222, 13, 0);
  EXPECT_EQ(x, v.X);
  EXPECT_EQ(y, v.Y);
  EXPECT_EQ(z, v.Z);
}

// The whole table: names, whites, M of white = the stated white, Inv x M = I.
TEST(WorkingSpaceTable, EveryRow) {
  // The position in this list is the space number that the conversions and the selection use, so
  // reordering the table would change the meaning of those numbers.
  const char* const names[] = {"Adobe RGB 1998 D65", "Best RGB D50",       "Beta RGB D50",     "Bruce RGB D65",
                               "CIE RGB E",          "ColorMatch RGB D50", "Don RGB 4 D50",    "ECI RGB v2 D50",
                               "Ekta Space PS5 D50", "NTSC RGB C",         "PAL/SECAM RGB D65", "ProPhoto RGB D50",
                               "SMPTE-C RGB D65",    "sRGB D65"};
  // Must stop the test on failure, since the loop below uses the table index for the names too.
  ASSERT_EQ(std::size(WorkingSpaceTable), std::size(names));
  for (int s = 0; s < WorkingSpaceCount; ++s) {
    const WorkingSpace& w = WorkingSpaceTable[s];
    SCOPED_TRACE(w.name);
    EXPECT_STREQ(w.name, names[s]);
    const std::string name = w.name;
    // The last word of the name states the white: "sRGB D65" gives D65. Whatever is not D65, D50
    // or C is taken as E, so a new row with another illuminant needs its own branch here.
    const std::string last = name.substr(name.rfind(' ') + 1);
    const Illuminant expected = last == "D65"   ? IlluminantD65
                                : last == "D50" ? IlluminantD50
                                : last == "C"   ? IlluminantC
                                                : IlluminantE;
    EXPECT_EQ(w.white.x, expected.x);
    EXPECT_EQ(w.white.y, expected.y);
    double xw, yw, zw;
    WhitePointXyz(w.white.x, w.white.y, xw, yw, zw);
    // White is 1, 1, 1 in RGB, so the sum of a matrix row is one coordinate of white. The
    // tolerance of 1e-4 is needed: for sRGB the matrix gives Z = 1.08883 and the chromaticity
    // 1.088917, already 0.000087 apart.
    const double white[3] = {xw, yw, zw};
    for (int row = 0; row < 3; ++row)
      EXPECT_NEAR((w.m[row][0] + w.m[row][1]) + w.m[row][2], white[row], 1e-4) << "row " << row;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) sum += w.inv[i][k] * w.m[k][j];
        EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-4) << i << "," << j;
        // Tighter than the seven printed digits allow for a wrong digit.
        EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
      }
  }
  EXPECT_EQ(WorkingSpaceTable[3].inv[2][2], 1.0132541);
  EXPECT_EQ(WorkingSpaceTable[13].m[0][0], 0.4124564);
  EXPECT_EQ(WorkingSpaceTable[SrgbD65Space].inv[1][0], -0.969266);
}

TEST(GammaChoiceTable, EveryRow) {
  const char* const texts[] = {"sRGB", "2.2", "2.0", "1.8", "1"};
  const double exponents[] = {0, 2.2, 2.0, 1.8, 1.0};
  ASSERT_EQ(std::size(GammaChoiceTable), std::size(texts));
  for (int g = 0; g < GammaChoiceCount; ++g) {
    SCOPED_TRACE(g);
    EXPECT_STREQ(GammaChoiceTable[g].text, texts[g]);
    EXPECT_EQ(GammaChoiceTable[g].srgbCurve, g == 0);
    // The exponent of entry 0 is left unchecked, because that entry is marked as using the sRGB
    // curve.
    if (g > 0) {
      EXPECT_EQ(GammaChoiceTable[g].exponent, exponents[g]);
    }
  }
}

// The selection is shared state that outlives the test. The first check needs it untouched by
// earlier tests in the same process, and the last line puts it back for later ones. Invalid
// indices are ignored and keep the previous choice, here 1.
TEST(SelectedWorkingSpace, StartsAtSrgbAndKeepsTableIndices) {
  EXPECT_EQ(SelectedWorkingSpace(), SrgbD65Space);
  SetSelectedWorkingSpace(1);
  EXPECT_EQ(SelectedWorkingSpace(), 1);
  SetSelectedWorkingSpace(-1);
  SetSelectedWorkingSpace(14);
  EXPECT_EQ(SelectedWorkingSpace(), 1);
  SetSelectedWorkingSpace(SrgbD65Space);
}

}  // namespace

namespace {

constexpr uint32_t kWhite = 0xFFFFFFu;

// A host that counts the planes' event pumps (those after the progress
// window is shown) and the cells they colour, and can close the program at
// a given one, as the main window's close does.
class PlaneHost final : public FrameHost {
 public:
  // Counting starts at 1, so the default of -1 is never reached and the host keeps the program
  // open.
  explicit PlaneHost(int stopAfter = -1) : stopAfter_(stopAfter) {}
  bool ProcessEvents() override {
    // Event calls made before the progress window is shown are answered but not counted, so the
    // counter holds one entry per plane and stopAfter refers to planes alone.
    if (!shown_) return true;
    ++pumps;
    // False means that the program is closing. It is returned on exactly one call, the one whose
    // number equals stopAfter_.
    return pumps != stopAfter_;
  }
  void SetControlsEnabled(bool) override {}
  int32_t ImageWidth() override { return w; }
  int32_t ImageHeight() override { return h; }
  void ShowProgress() override { shown_ = true; }
  void SetProgressCell(int32_t cell, uint32_t) override {
    if (shown_) cells.push_back(cell);
  }
  void HideProgress() override {}
  void PaintWorkImage(int32_t, int32_t) override {}
  int32_t w = 650, h = 650;
  int pumps = 0;
  std::vector<int32_t> cells;

 private:
  int stopAfter_;
  bool shown_ = false;
};

// The diagram's job over a (wd + 1) x (hd + 1) picture, from the given
// surface and back into it.
void PlotChromaticity(PlaneHost& host, int kind, uint32_t* words, int wd, int hd, int threads = DiagramThreads()) {
  // Connects the diagram's job to a plain array. StartSurface copies the caller's words in as the
  // starting picture and Show copies the finished ones back, so spectral boxes drawn beforehand
  // survive where no colour is plotted over them.
  class Job final : public ChromaticityPlanes {
   public:
    Job(int k, int t, uint32_t* w) : ChromaticityPlanes(k, t), words_(w) {}
    void StartSurface(std::vector<uint32_t>& words, int32_t wd, int32_t hd) override {
      words.assign(words_, words_ + size_t(wd) * size_t(hd));
    }
    void Show(const std::vector<uint32_t>& words, int32_t, int32_t) override {
      std::copy(words.begin(), words.end(), words_);
    }
    // Borrowed from the caller, who must keep at least wd * hd words alive until the job has run.
    uint32_t* words_;
  } job(kind, threads, words);
  // The image is reported one larger in each direction than the surface to be plotted.
  // StartSurface reads wd * hd words, so these sizes must match the array the caller passes.
  host.w = wd + 1;
  host.h = hd + 1;
  RunChromaticityDiagram(host, job);
}

// The order matters: white background first, then the boxes of the spectral locus, then the
// colours, which may cover the boxes. NaiveDiagram builds its picture in the same order.
std::vector<uint32_t> Diagram(int kind, int wd, int hd) {
  std::vector<uint32_t> words(size_t(wd) * hd, kWhite);
  DrawSpectralLocus(words.data(), wd, hd);
  PlaneHost host;
  PlotChromaticity(host, kind, words.data(), wd, hd);
  return words;
}

// A plain reference for the plot: one triple at a time, std::rint, pixels checked one by one.
std::vector<uint32_t> NaiveDiagram(int kind, int wd, int hd) {
  std::vector<uint32_t> words(size_t(wd) * hd, kWhite);
  for (int j = 0; j < 36; ++j) {
    // The locus uses a fixed scale of 750 and a left margin of 40, whatever the picture size,
    // whereas the colours below scale with wd and hd and start at column 48. Rows count downwards,
    // so y is subtracted from the height.
    const int px = int(std::rint(750 * SpectralLocusTable[j].x)) + 40;
    const int py = hd - int(std::rint(750 * SpectralLocusTable[j].y)) - 10;
    for (int y = py - 2; y <= py + 1; ++y)
      for (int x = px - 2; x <= px + 1; ++x)
        if (x >= 0 && x < wd && y >= 0 && y < hd)
          words[size_t(y) * wd + x] = (x == px - 2 || x == px + 1 || y == py - 2 || y == py + 1) ? 0 : kWhite;
  }
  // Kinds count from 1, the table from 0.
  const auto& m = ChromaticityKindTable[kind - 1].m;
  // The nesting is part of the expected result: many triples share a pixel and the last one
  // written stays. Green is outermost and red innermost, so (2, 2, 2) replaces (1, 1, 1), and
  // white ends up on the pixel of the greys.
  for (int g = 0; g < 256; ++g)
    for (int b = 0; b < 256; ++b)
      for (int r = 0; r < 256; ++r) {
        const double X = (m[0][0] * r + m[0][1] * g) + m[0][2] * b;
        const double Y = (m[1][0] * r + m[1][1] * g) + m[1][2] * b;
        const double Z = (m[2][0] * r + m[2][1] * g) + m[2][2] * b;
        const double s = (X + Y) + Z;
        double x = 0, y = 0;
        // Only black has a sum of zero here. It keeps x = y = 0 and lands at column 48, row hd -
        // 10, instead of dividing by zero.
        if (s != 0) {
          x = X / s;
          y = Y / s;
        }
        // For red in kind 3 at 649 x 649, x = 0.64 gives 649 * 0.64 * 1.14 = 473.5, rounded to
        // 474, plus 48 = column 522. With y = 0.33 the row is 649 - 244 - 10 = 395.
        const int px = int(std::rint(wd * x * 1.14)) + 48;
        const int py = hd - int(std::rint(hd * y * 1.14)) - 10;
        if (px >= 0 && px < wd && py >= 0 && py < hd) words[size_t(py) * wd + px] = uint32_t(r + 256 * g + 65536 * b);
      }
  return words;
}

TEST(ChromaticityDiagram, KindTable) {
  EXPECT_STREQ(ChromaticityKindTable[0].menuItem, "&CIE 1931");
  EXPECT_STREQ(ChromaticityKindTable[1].menuItem, "C&IE sRGB D50");
  EXPECT_STREQ(ChromaticityKindTable[2].menuItem, "CI&E sRGB D65");
  EXPECT_STREQ(ChromaticityKindTable[0].title, "CIE 1931");
  // The trailing space belongs to the expected title.
  EXPECT_STREQ(ChromaticityKindTable[1].title, "CIE sRGB D50 ");
  EXPECT_STREQ(ChromaticityKindTable[2].title, "CIE sRGB D65");
  EXPECT_EQ(ChromaticityKindTable[0].m[1][0], 0.17696);
  EXPECT_EQ(ChromaticityKindTable[1].m[2][2], 0.7141733);
  // Kind 3 is the sRGB D65 matrix of the working spaces.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(ChromaticityKindTable[2].m[i][j], WorkingSpaceTable[SrgbD65Space].m[i][j]);
  EXPECT_EQ(std::size(SpectralLocusTable), 36u);
  EXPECT_EQ(SpectralLocusTable[0].x, 0.1738);
  EXPECT_EQ(SpectralLocusTable[17].y, 0.8338);
  EXPECT_EQ(SpectralLocusTable[35].x, 0.73769);
}

TEST(ChromaticityDiagram, PrimariesOfSrgbD65OnTheFullPicture) {
  const std::vector<uint32_t> d = Diagram(3, 649, 649);
  struct Case {
    const char* what;
    int r, g, b, x, y;
    uint32_t shown;
  } cases[] = {
      {"red", 255, 0, 0, 522, 395, 0x0000FF}, {"green", 0, 255, 0, 270, 195, 0x00FF00},
      {"blue", 0, 0, 255, 159, 595, 0xFF0000}, {"white", 255, 255, 255, 279, 396, kWhite},
      {"black", 0, 0, 0, 48, 639, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t px, py;
    // Stops on failure, because px and py are used as an index into the picture afterwards.
    ASSERT_TRUE(ChromaticityPixel(3, c.r, c.g, c.b, 649, 649, px, py));
    EXPECT_EQ(px, c.x);
    EXPECT_EQ(py, c.y);
    // Each primary is the last triple of its chromaticity.
    EXPECT_EQ(d[size_t(py) * 649 + px], c.shown);
  }
}

TEST(ChromaticityDiagram, LocusBoxes) {
  // The filler is neither black nor white, so an untouched pixel can be told from both the border
  // and the inside of a box. The loop also covers a ring of one pixel around the box to catch a
  // box that is too large.
  std::vector<uint32_t> words(649 * 649, 0x123456u);
  DrawSpectralLocus(words.data(), 649, 649);
  // Point 18 (0.0743, 0.8338): box of 4 x 4 from (94, 12), white 2 x 2 inside.
  for (int y = 11; y <= 16; ++y)
    for (int x = 93; x <= 98; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const uint32_t w = words[size_t(y) * 649 + x];
      if (x < 94 || x > 97 || y < 12 || y > 15)
        EXPECT_EQ(w, 0x123456u);
      else if (x == 94 || x == 97 || y == 12 || y == 15)
        EXPECT_EQ(w, 0u);
      else
        EXPECT_EQ(w, kWhite);
    }
}

TEST(ChromaticityDiagram, LowPictureLosesTheUpperBoxes) {
  const int wd = 649, hd = 299;
  std::vector<uint32_t> words(size_t(wd) * hd, 0x123456u);
  DrawSpectralLocus(words.data(), wd, hd);
  int drawn = 0;
  for (const LocusPoint& p : SpectralLocusTable) {
    SCOPED_TRACE(p.y);
    const int py = hd - int(std::rint(750 * p.y)) - 10;
    // A box counts as soon as its lowest row lies in the picture. With a height of 299 this needs
    // a rounded 750 * y of at most 290, so points above about 0.387 vanish completely. They must
    // be clipped, not wrapped to other rows.
    const bool inside = py + 1 >= 0;  // the box's bottom row
    drawn += inside;
    if (p.y > 0.39) {
      EXPECT_FALSE(inside);
    }
  }
  EXPECT_EQ(drawn, 24);
  // Point 13 (0.04539, 0.29498) keeps its whole box, from (72, 66).
  EXPECT_EQ(words[size_t(66) * wd + 72], 0u);
  EXPECT_EQ(words[size_t(67) * wd + 73], kWhite);
  EXPECT_EQ(words[size_t(69) * wd + 75], 0u);
  // Point 14 (0.02346, 0.4127) would sit at rows -23 .. -20: nothing of it.
  EXPECT_EQ(words[size_t(0) * wd + 58], 0x123456u);
}

// The fast plot against the literal loop, pixel by pixel, at several sizes.
TEST(ChromaticityDiagram, EqualsTheLiteralLoop) {
  // The narrow sizes test clipping. At 120 columns the red corner falls off the right side. At 49
  // x 11 black still fits, in the last column, number 48, and at 1 x 1 no colour has a place.
  struct Size {
    int kind, wd, hd;
  } sizes[] = {{1, 649, 649}, {2, 649, 649}, {3, 649, 649}, {3, 599, 299}, {1, 120, 649}, {2, 1, 1}, {3, 49, 11}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(testing::Message() << "kind " << s.kind << " " << s.wd << " x " << s.hd);
    const std::vector<uint32_t> fast = Diagram(s.kind, s.wd, s.hd);
    const std::vector<uint32_t> naive = NaiveDiagram(s.kind, s.wd, s.hd);
    size_t differ = 0;
    // Differences are summed up and reported once, so a shifted plot gives one number and not
    // hundreds of thousands of failures.
    for (size_t i = 0; i < fast.size(); ++i) differ += fast[i] != naive[i];
    EXPECT_EQ(differ, 0u);
  }
}

// Each form the processor runs (plain, eight and sixteen lanes) plots the
// literal loop's pixels.
TEST(ChromaticityDiagram, EveryFormEqualsTheLiteralLoop) {
  struct Size {
    int kind, wd, hd;
  } sizes[] = {{3, 649, 649}, {1, 120, 649}, {2, 49, 11}};
  for (const Size& s : sizes) {
    // The reference walks through all 16.7 million triples, so it is built once per size and
    // shared by the forms.
    const std::vector<uint32_t> naive = NaiveDiagram(s.kind, s.wd, s.hd);
    for (const CpuForm form : {CpuForm::kScalar, CpuForm::kAvx2, CpuForm::kAvx512}) {
      if (MachineCpuForm() < form) continue;
      SCOPED_TRACE(testing::Message() << CpuFormName(form) << " kind " << s.kind << " " << s.wd << " x "
                                      << s.hd);
      std::vector<uint32_t> words(size_t(s.wd) * s.hd, kWhite);
      DrawSpectralLocus(words.data(), s.wd, s.hd);
      // Calls the plane function directly, without host or threads, so that the form can be
      // chosen. The planes must go in rising order of green, since a later plane overwrites an
      // earlier one.
      for (int g = 0; g < 256; ++g) PlotChromaticityPlane(s.kind, g, words.data(), s.wd, s.hd, form);
      size_t differ = 0;
      for (size_t i = 0; i < words.size(); ++i) differ += words[i] != naive[i];
      EXPECT_EQ(differ, 0u);
    }
  }
}

// The planes shared among threads plot the single loop's pixels, also when
// the window closes part way: the same planes, the same last writer.
TEST(ChromaticityDiagram, SharedPlanesEqualTheSingleLoop) {
  struct Case {
    int kind, wd, hd, stopAfter;
  } cases[] = {{3, 649, 649, -1}, {1, 300, 200, -1}, {2, 649, 649, 40}, {3, 17, 5, -1}};
  for (const Case& c : cases) {
    std::vector<uint32_t> single(size_t(c.wd) * c.hd, kWhite);
    DrawSpectralLocus(single.data(), c.wd, c.hd);
    // The run on one thread is the reference for picture, pump count and progress cells. Each run
    // needs a new host, because the counters and the shown flag are not reset.
    PlaneHost one(c.stopAfter);
    PlotChromaticity(one, c.kind, single.data(), c.wd, c.hd, 1);
    for (const int threads : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << c.wd << " x " << c.hd << " stop "
                                      << c.stopAfter << ", " << threads << " threads");
      std::vector<uint32_t> shared(size_t(c.wd) * c.hd, kWhite);
      DrawSpectralLocus(shared.data(), c.wd, c.hd);
      PlaneHost host(c.stopAfter);
      PlotChromaticity(host, c.kind, shared.data(), c.wd, c.hd, threads);
      // Not only the pixels but also the host's view must be independent of the thread count: the
      // same number of event pumps and the same cells in the same order.
      EXPECT_EQ(host.pumps, one.pumps);
      EXPECT_EQ(host.cells, one.cells);
      size_t differ = 0;
      for (size_t i = 0; i < shared.size(); ++i) differ += shared[i] != single[i];
      EXPECT_EQ(differ, 0u);
    }
  }
}

TEST(ChromaticityDiagram, PlaneLoopProgressAndStop) {
  std::vector<uint32_t> words(100 * 100, kWhite);
  {
    PlaneHost host;
    PlotChromaticity(host, 3, words.data(), 100, 100);
    // One pump for each of the 256 green planes.
    EXPECT_EQ(host.pumps, 256);
    // Round(G * 42 / 255) for G = 0 .. 255: cells 1 .. 42 appear.
    EXPECT_EQ(host.cells.front(), 1);
    EXPECT_EQ(host.cells.back(), 42);
  }
  {
    // Closed while plane 5 is handled: plane 5 is the last one drawn.
    std::vector<uint32_t> stopped(649 * 649, kWhite);
    // Planes count from 0, so the sixth pump belongs to plane 5.
    PlaneHost host(6);
    PlotChromaticity(host, 3, stopped.data(), 649, 649);
    EXPECT_EQ(host.pumps, 6);
    uint32_t maxG = 0;
    for (uint32_t w : stopped)
      if (w != kWhite) maxG = std::max(maxG, (w >> 8) & 255);
    EXPECT_EQ(maxG, 5u);
  }
}

}  // namespace

namespace {

// In the order X, Y, Z, x, y, Yc, L, a, b, Lu, u, v, the same as the members of CieValues. Y and L
// appear twice because the xyY and Luv groups repeat them.
const std::array<std::string, 12> kStartTexts = {
    "19.002341", "16.711391", "71.317140",  "0.177541",  "0.156136",   "16.711391",
    "47.894311", "16.961191", "-63.522705", "47.894311", "-25.320339", "-97.964151"};

TEST(RecalculateConverter, Inputs) {
  struct Case {
    const char *what, *r, *g, *b;
    int gamma, space;
    ConverterOutcome outcome;
    // Index of the field to be emptied, 0 for R to 2 for B, or -1 for none. With several bad
    // fields only the first is reported, as in the case with " 1" and "x".
    int emptied;
  } cases[] = {
      {"start triple", "11", "111", "222", 0, 13, ConverterOutcome::Converted, -1},
      {"leading zeros", "0011", "00111", "222", 0, 13, ConverterOutcome::Converted, -1},
      {"256 in G", "11", "256", "222", 0, 13, ConverterOutcome::OutOfRange, -1},
      {"minus sign", "-5", "111", "222", 0, 13, ConverterOutcome::FieldEmptied, 0},
      {"plus sign", "11", "+5", "222", 0, 13, ConverterOutcome::FieldEmptied, 1},
      {"exponent", "11", "111", "1e2", 0, 13, ConverterOutcome::FieldEmptied, 2},
      {"space", "11", " 1", "x", 0, 13, ConverterOutcome::FieldEmptied, 1},
      {"empty", "", "", "", 0, 13, ConverterOutcome::FieldEmptied, 0},
      {"non-ASCII digit", "11", "\xd9\xa1", "222", 0, 13, ConverterOutcome::FieldEmptied, 1},
      {"too long for 32 bits", "11", "111", "99999999999", 0, 13, ConverterOutcome::Unchanged, -1},
      {"2^31", "2147483648", "1", "1", 0, 13, ConverterOutcome::Unchanged, -1},
      {"2^31 - 1", "2147483647", "1", "1", 0, 13, ConverterOutcome::OutOfRange, -1},
      {"bad text before a long one", "99999999999", "a", "1", 0, 13, ConverterOutcome::FieldEmptied, 1},
      {"no space selected", "11", "111", "222", 0, -1, ConverterOutcome::Unchanged, -1},
      {"no gamma selected", "11", "111", "222", -1, 13, ConverterOutcome::Converted, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConverterTexts t;
    // A text that no conversion produces, so the checks below can tell values left alone from
    // values rewritten.
    t.values.fill("kept");
    t.matrices.fill("kept");
    RecalculateConverter(c.r, c.g, c.b, c.gamma, c.space, t);
    EXPECT_EQ(t.outcome, c.outcome);
    EXPECT_EQ(t.emptiedField, c.emptied);
    // Out of range sets the twelve values to a plain "0" but leaves the matrices; an emptied field
    // or an unchanged result touches neither.
    if (c.outcome == ConverterOutcome::OutOfRange) {
      for (const std::string& v : t.values) EXPECT_EQ(v, "0");
    }
    if (c.outcome != ConverterOutcome::Converted) {
      for (const std::string& m : t.matrices) EXPECT_EQ(m, "kept");
    }
    if (c.outcome == ConverterOutcome::FieldEmptied || c.outcome == ConverterOutcome::Unchanged) {
      for (const std::string& v : t.values) EXPECT_EQ(v, "kept");
    }
  }
}

TEST(RecalculateConverter, StartTripleTextsAndMatrices) {
  ConverterTexts t;
  RecalculateConverter("11", "111", "222", 0, 13, t);
  ASSERT_EQ(t.outcome, ConverterOutcome::Converted);
  EXPECT_EQ(t.values, kStartTexts);
  // The first nine texts are the matrix and the next nine its inverse, both row by row: index 12
  // is 9 + 3, the start of the inverse's second row, and 17 its last entry. They have seven
  // decimals, the values six.
  EXPECT_EQ(t.matrices[0], "0.4124564");   // PnMa1
  EXPECT_EQ(t.matrices[9], "3.2404542");   // PnMa11
  EXPECT_EQ(t.matrices[12], "-0.9692660");  // PnMa14
  EXPECT_EQ(t.matrices[17], "1.0572252");  // PnMa19
  // Black in another space, into the same object: the matrix texts must be replaced, not kept from
  // the call before.
  RecalculateConverter("0", "0", "0", 0, 3, t);
  EXPECT_EQ(t.matrices[17], "1.0132541");  // Bruce RGB D65, Inv row B
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.values[i], "0.000000");  // black, never "-0.000000"
  }
  // No gamma selected: the channels stay v = c / 255.
  ConverterTexts linear, one;
  RecalculateConverter("11", "111", "222", -1, 13, linear);
  RecalculateConverter("11", "111", "222", 4, 13, one);
  EXPECT_EQ(linear.values, one.values);
}

TEST(RecalculateConverter, WhiteInSeveralSpacesAndGammas) {
  struct Case {
    int gamma, space;
    // A null a means that neither a nor b is checked for that row.
    const char *X, *Y, *Z, *L, *a, *b;
  } cases[] = {
      {0, 13, "95.047000", "100.000010", "108.883000", "100.000004", "0.003628", "0.005312"},
      {0, 1, "96.422000", "100.000000", "82.521000", "100.000000", nullptr, nullptr},
      {2, 11, "96.422000", "100.000000", "82.521000", "100.000000", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << " space " << c.space);
    ConverterTexts t;
    RecalculateConverter("255", "255", "255", c.gamma, c.space, t);
    EXPECT_EQ(t.values[0], c.X);
    EXPECT_EQ(t.values[1], c.Y);
    EXPECT_EQ(t.values[2], c.Z);
    EXPECT_EQ(t.values[6], c.L);
    if (c.a) {
      EXPECT_EQ(t.values[7], c.a);
      EXPECT_EQ(t.values[8], c.b);
    }
  }
}

// A plain reference for the chart: the running sums one pixel at a time, with the literal HSL form.
std::vector<uint32_t> NaiveChart() {
  std::vector<uint32_t> words(HueChartWidth * HueChartHeight);
  // Lightness runs from 100 at the top downwards, hue from 0 at the left in each row. Both are
  // running sums and not products with x or y, because the small errors of repeated addition can
  // decide which way a value near a half is rounded.
  double l = 100.0;
  for (int y = 0; y < HueChartHeight; ++y) {
    double h = 0.0;
    for (int x = 0; x < HueChartWidth; ++x) {
      uint8_t r, g, b;
      HslToRgbLiteral(int32_t(std::rint(h)), 100, int32_t(std::rint(l)), r, g, b);
      words[y * HueChartWidth + x] = r | g << 8 | b << 16;
      h = h + 360.0 / HueChartWidth;
    }
    l = l - 100.0 / HueChartHeight;
  }
  return words;
}

TEST(HueLightnessChart, PicksAndWholeChart) {
  // The filler makes a pixel that the chart leaves unpainted differ from the reference.
  std::vector<uint32_t> chart(HueChartWidth * HueChartHeight, 0xABCDEFu);
  DrawHueLightnessChart(chart.data(), HueChartWidth, HueChartHeight);
  EXPECT_EQ(chart, NaiveChart());
  // Row 189 is half of the 378 rows, so the lightness there is 50 and hue 120 gives pure green. In
  // the last row it is 100/378 = 0.26, which rounds to 0 and gives black. The points outside lie
  // just beyond each tested edge and must be refused.
  struct Pick {
    int x, y;
    bool inside;
    int r, g, b;
  } picks[] = {{0, 0, true, 255, 255, 255}, {120, 189, true, 0, 255, 0},  {0, 189, true, 255, 0, 0},
               {359, 377, true, 0, 0, 0},  {360, 0, false, 0, 0, 0},     {0, 378, false, 0, 0, 0},
               {-1, 5, false, 0, 0, 0}};
  for (const Pick& p : picks) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    int32_t r = -1, g = -1, b = -1;
    EXPECT_EQ(PickFromChart(chart.data(), HueChartWidth, HueChartHeight, p.x, p.y, r, g, b), p.inside);
    if (p.inside) {
      EXPECT_EQ(r, p.r);
      EXPECT_EQ(g, p.g);
      EXPECT_EQ(b, p.b);
    }
  }
}

TEST(LightnessBar, HueOfThePickedColourFromWhiteToBlack) {
  int32_t h, s, l;
  // Blue is largest and the spread is 70, so the hue is 240 + 60 * (130 - 183)/70 = 194.6, rounded
  // to 195. The bar takes only this hue from the colour; the expected rows use saturation 100
  // whatever s is.
  RgbToHsl(130, 183, 200, h, s, l);
  EXPECT_EQ(h, 195);
  std::vector<uint32_t> bar(LightnessBarWidth * LightnessBarHeight);
  DrawLightnessBar(bar.data(), LightnessBarWidth, LightnessBarHeight, 130, 183, 200);
  double light = 100.0;
  for (int y = 0; y < LightnessBarHeight; ++y) {
    SCOPED_TRACE(y);
    uint8_t r, g, b;
    HslToRgbLiteral(195, 100, int32_t(std::rint(light)), r, g, b);
    // Ends the test at the first wrong pixel, since one wrong hue would otherwise report nearly
    // the whole bar.
    for (int x = 0; x < LightnessBarWidth; ++x) ASSERT_EQ(bar[y * LightnessBarWidth + x], uint32_t(r | g << 8 | b << 16));
    light = light - 100.0 / LightnessBarHeight;
  }
  // The ends are checked apart from the loop: the top row has lightness 100, and the last one a
  // remainder that must still round to 0.
  EXPECT_EQ(bar[0], kWhite);
  EXPECT_EQ(bar[LightnessBarWidth * LightnessBarHeight - 1], 0u);
}

}  // namespace
