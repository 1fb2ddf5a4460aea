// RGB <-> HSL and the luminance sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "colour/fixed_text.h"
#include "colour/hsl.h"
#include "colour/round.h"

namespace {

struct RgbHslCase {
  int r, g, b, h, s, l;
};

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
  static constexpr double values[] = {0.0,    0.5,       1.5,        2.5,       -0.5,  -1.5,
                                      -2.5,   127.5,     8.5,        359.5,     -359.5, 360.4999,
                                      0.1,    -0.1,      2.5000001,  1e9 + 0.5, -1e9 - 0.5,
                                      0.49999999999999994};
  static constexpr auto atCompileTime = [] {
    std::array<int32_t, std::size(values)> out{};
    for (size_t i = 0; i < std::size(values); ++i) out[i] = Round(values[i]);
    return out;
  }();
  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_EQ(atCompileTime[i], int32_t(std::rint(values[i])));
  }
}

TEST(RgbToHsl, Cases) {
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
        if ((h != hl || s != sl || l != ll) && ++mismatches <= 10)
          ADD_FAILURE() << r << "," << g << "," << b << ": " << h << "," << s << "," << l
                        << " instead of " << hl << "," << sl << "," << ll;
      }
  EXPECT_EQ(mismatches, 0);
}

// The row forms, eight lanes at a time and one by one, against the
// step-by-step form on every colour; rows of odd lengths reach the tail
// loop, and a set top byte must be ignored.
TEST(RgbToHsl, RowFormsEqualLiteralOnAllColours) {
  struct Form {
    const char* what;
    void (*row)(const uint32_t*, int32_t, int32_t*, int32_t*, int32_t*);
  };
  std::vector<Form> forms = {{"scalar", RgbToHslRowScalar}, {"dispatched", RgbToHslRow}};
  if (RgbToHslRowVectorAvailable()) forms.push_back({"vector", RgbToHslRowVector});
  constexpr int32_t kRow = 65536 - 3;
  std::vector<uint32_t> colours(65536);
  std::vector<int32_t> h(65536), s(65536), l(65536);
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    int mismatches = 0;
    for (uint32_t start = 0; start < (1u << 24); start += kRow) {
      const int32_t n = int32_t(std::min<uint32_t>(kRow, (1u << 24) - start));
      for (int32_t i = 0; i < n; ++i) colours[i] = (start + i) | (uint32_t(i) << 24);
      form.row(colours.data(), n, h.data(), s.data(), l.data());
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = start + i;
        int32_t hl, sl, ll;
        RgbToHslLiteral(c & 255, (c >> 8) & 255, c >> 16, hl, sl, ll);
        if ((h[i] != hl || s[i] != sl || l[i] != ll) && ++mismatches <= 10)
          ADD_FAILURE() << c << ": " << h[i] << "," << s[i] << "," << l[i] << " instead of " << hl
                        << "," << sl << "," << ll;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// Callers pass bytes, but any other integer must still give the literal result.
TEST(RgbToHsl, EqualsLiteralOutsideBytes) {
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

// The whole domain and a margin of invalid values on every side, down to the
// extremes of the integer type.
TEST(HslToRgb, EqualsLiteralOnWholeDomain) {
  auto span = [](int from, int to) {
    std::vector<int32_t> v{INT32_MIN, -1000, 1000, INT32_MAX};
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  };
  const std::vector<int32_t> hues = span(-1, 361), percents = span(-1, 101);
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

TEST(Luminance, WeightsAndOrder) {
  EXPECT_DOUBLE_EQ(LumSRGB(255, 0, 0), 0.2126 * 255);
  EXPECT_EQ(Round(LumY(uint8_t(255), uint8_t(0), uint8_t(0))), 76);
  EXPECT_EQ(Round(LumY(uint8_t(0), uint8_t(255), uint8_t(0))), 150);
  EXPECT_EQ(Round(LumY(uint8_t(0), uint8_t(0), uint8_t(255))), 29);
  // White falls just short of 255 in double arithmetic.
  EXPECT_LT(LumSRGB(255, 255, 255), 255.0);
  EXPECT_EQ(LumY(1.0, 1.0, 1.0), (0.299 + 0.587) + 0.114);
}

}  // namespace

TEST(FixedText, DecimalsPointAndNoNegativeZero) {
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
  EXPECT_EQ(FixedText(1e300, 1).size(), 303u);
}
