// The pixel operations: their band tables, their edge values, and every
// output record checked against the formulas evaluated pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "colour/hsl.h"
#include "colour/round.h"
#include "image/frame.h"
#include "image/pixel.h"
#include "image/transfer.h"
#include "ops/channels.h"
#include "ops/gamma_list.h"
#include "ops/hue_bands.h"
#include "ops/percent_bands.h"
#include "ops/rgb_cube.h"
#include "ops/tone.h"

namespace {

// The channels are ints, not bytes, so a test can write 255 - p.r or (x * 7) & 255 in braces
// without a narrowing error, and a wrong value of 256 or -1 shows as itself instead of wrapping to
// a plausible byte.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, which is why it must stay in the namespace
// of Rgb; a failed comparison then prints the three levels and not the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Every test starts from buffers filled with a marker, so that a record the
// operation should not write, or a field it forgets, shows.
class Ops : public testing::Test {
 protected:
  // The two buffers get different markers, so input and output cannot be mistaken for each other.
  // This runs once per test and not once per case: inside a loop over cases, WorkImage still holds
  // the result of the case before unless the test resets it.
  void SetUp() override {
    std::memset(MemImage, 0xA5, sizeof(ImageBuffer));
    std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
  }

  // MemImage over w x h as a capture leaves it: bytes and their H, S, L.
  static void Fill(int w, int h, const std::function<Rgb(int x, int y)>& colour) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb c = colour(x, y);
        PixelRec& p = At(MemImage, x, y);
        // Zero differs from the 0x5A that WorkImage carries in the same field, so an operation
        // copying a whole input record, this field included, would be caught by the test of the
        // image extent.
        p.spare = 0;
        // The casts wrap silently, so the colour function must give levels from 0 to 255.
        SetPixel(p, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
      }
  }
  static void FillOne(Rgb c) {
    Fill(1, 1, [c](int, int) { return c; });
  }

  // Operations read MemImage and write WorkImage, so a result is read from here; the default
  // position serves the tests that use a single pixel.
  static Rgb Out(int x = 0, int y = 0) {
    const PixelRec& p = At(WorkImage, x, y);
    return {p.r, p.g, p.b};
  }

  // Every record of WorkImage over w x h is complete: the colour word holds
  // the three bytes and H, S, L are those of the literal RgbToHsl.
  static void ExpectCompleteRecords(int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The expected word and H, S, L are derived from the record's own bytes. This proves only
        // that a record agrees with itself, so a caller must check the colour separately. A failed
        // ASSERT leaves this helper but not the test that called it.
        const PixelRec& p = At(WorkImage, x, y);
        int hh, s, l;
        RgbToHslLiteral(p.r, p.g, p.b, hh, s, l);
        ASSERT_EQ(p.colour, ColourWord(p.r, p.g, p.b)) << x << "," << y;
        ASSERT_EQ(p.h, hh) << x << "," << y;
        ASSERT_EQ(p.s, s) << x << "," << y;
        ASSERT_EQ(p.l, l) << x << "," << y;
      }
  }
};

// All 256 levels in each channel, in varied combinations.
Rgb Levels(int x, int y) { return {x, y, (x * 7 + y * 13) & 255}; }

// ---- RGB cube ----

TEST(RgbCubeTable, EachNCoversTheLevelsWithItsBands) {
  // The widths are listed from the darkest band up and add up to 256, for example 52 + 4 * 51 for
  // n = 5.
  struct Shape {
    int n;
    std::vector<int> widths;
  };
  // The sizes 1 and 2 cut the levels at the same place, 127 | 128, and differ only in their
  // outputs: 0 and 255 for 1, the middles 63 and 191 for 2.
  const Shape shapes[] = {
      {1, {128, 128}},
      {2, {128, 128}},
      {3, {85, 85, 86}},
      {4, std::vector<int>(4, 64)},
      {5, {52, 51, 51, 51, 51}},
      {8, std::vector<int>(8, 32)},
      {16, std::vector<int>(16, 16)},
      {32, std::vector<int>(32, 8)},
  };
  size_t rows = 0;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.n);
    std::vector<int> widths;
    int next = 0;
    for (const CubeBand& band : RgbCubeBands) {
      if (band.n != shape.n) continue;
      ++rows;
      // The variable next holds the level where the following band must start, so a gap, an
      // overlap or a row out of order fails here. For n = 3 it goes 0, 85, 170 and ends at 256.
      EXPECT_EQ(band.first, next);
      EXPECT_GE(band.value, band.first);
      EXPECT_LE(band.value, band.last);
      // The output is the middle rounded down: 85..169 gives 127 and 170..255 gives 212. The size
      // 1 is left out because its two bands answer the extremes 0 and 255, not their middles.
      if (shape.n >= 2) {
        EXPECT_EQ(band.value, (band.first + band.last) / 2);
      }
      widths.push_back(band.last - band.first + 1);
      next = band.last + 1;
    }
    EXPECT_EQ(next, 256);
    EXPECT_EQ(widths, shape.widths);
  }
  EXPECT_EQ(rows, std::size(RgbCubeBands));  // no band outside the eight tables
  LevelMap one{};
  ASSERT_TRUE(RgbCubeLevels(1, one));
  EXPECT_EQ(std::set<int>(one.begin(), one.end()), (std::set<int>{0, 255}));
}

TEST_F(Ops, RgbCubeBandEdges) {
  struct Case {
    int n, in, out;
  };
  // The inputs sit on both sides of the band limits. With n = 5 the second band is 52..102 and
  // gives 77, so 102 gives 77 while 103 already gives 128, the middle of 103..153.
  const Case cases[] = {
      {1, 0, 0},     {1, 127, 0},    {1, 128, 255}, {1, 255, 255}, {2, 0, 63},     {2, 127, 63},
      {2, 128, 191}, {2, 255, 191},  {3, 84, 42},   {3, 85, 127},  {3, 169, 127},  {3, 170, 212},
      {3, 255, 212}, {4, 63, 31},    {4, 64, 95},   {4, 191, 159}, {4, 192, 223},  {5, 51, 25},
      {5, 52, 77},   {5, 102, 77},   {5, 103, 128}, {5, 204, 179}, {5, 205, 230},  {8, 31, 15},
      {8, 32, 47},   {8, 255, 239},  {16, 15, 7},   {16, 16, 23},  {16, 255, 247}, {32, 63, 59},
      {32, 64, 67},  {32, 255, 251}, {32, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << ", level " << c.in);
    // The level in each channel in turn, the others at 0, and as a grey.
    Fill(4, 1, [&](int x, int) {
      return x == 0   ? Rgb{c.in, 0, 0}
             : x == 1 ? Rgb{0, c.in, 0}
             : x == 2 ? Rgb{0, 0, c.in}
                      : Rgb{c.in, c.in, c.in};
    });
    NullHost host(4, 1);
    RgbCubeQuantize(host, c.n);
    // A channel at 0 does not stay at 0: it takes the output of the lowest band. For n = 2 that is
    // 63, so an input of (128, 0, 0) must come out as (191, 63, 63).
    LevelMap zero{};
    ASSERT_TRUE(RgbCubeLevels(c.n, zero));
    const int z = zero[0];
    EXPECT_EQ(Out(0), (Rgb{c.out, z, z}));
    EXPECT_EQ(Out(1), (Rgb{z, c.out, z}));
    EXPECT_EQ(Out(2), (Rgb{z, z, c.out}));
    EXPECT_EQ(Out(3), (Rgb{c.out, c.out, c.out}));  // greys stay greys
    ExpectCompleteRecords(4, 1);
  }
}

TEST_F(Ops, RgbCubeCorners) {
  struct Case {
    int n;
    Rgb in, out;
  };
  // The channels are cut independently of each other: with n = 1, (127, 128, 0) becomes (0, 255,
  // 0), since only the green level reaches the upper band.
  const Case cases[] = {
      {1, {127, 128, 0}, {0, 255, 0}},       {1, {128, 128, 128}, {255, 255, 255}},
      {1, {127, 127, 127}, {0, 0, 0}},       {2, {0, 0, 0}, {63, 63, 63}},
      {2, {255, 255, 255}, {191, 191, 191}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " " << c.in);
    FillOne(c.in);
    NullHost host(1, 1);
    RgbCubeQuantize(host, c.n);
    EXPECT_EQ(Out(), c.out);
  }
}

// A second run changes nothing because each band's output lies inside its own band, which the
// table test checks. An output moved outside its band would make repeated runs drift.
TEST_F(Ops, RgbCubeIsIdempotentAndKeepsAtMostNCubedColours) {
  for (int n : RgbCubeSizes) {
    SCOPED_TRACE(n);
    Fill(256, 256, Levels);
    NullHost host(256, 256);
    RgbCubeQuantize(host, n);
    ExpectCompleteRecords(256, 256);
    std::set<uint32_t> colours;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) colours.insert(At(WorkImage, x, y).colour);
    // The size 1 still has two levels per channel, hence 2 * 2 * 2 = 8 colours and not 1. The
    // limit is an upper bound, as the test image need not reach each combination.
    EXPECT_LE(colours.size(), size_t(n == 1 ? 8 : n * n * n));
    // The first result becomes the input of the second run and stays in MemImage, so the loop
    // below can compare the two runs without a third buffer.
    CopyWorkToMem();
    RgbCubeQuantize(host, n);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        ASSERT_EQ(At(WorkImage, x, y).colour, At(MemImage, x, y).colour) << x << "," << y;
  }
}

// ---- hue ----

TEST(HueTables, EqualBandsAndTheEightB) {
  struct Expected {
    int n;
    std::vector<int> representatives;
  };
  // Builds an evenly spaced list: every(5, 10, 36) is 5, 15, 25 and so on up to 355.
  auto every = [](int first, int step, int count) {
    std::vector<int> v;
    for (int k = 0; k < count; ++k) v.push_back(first + step * k);
    return v;
  };
  // The representative is the middle of the band with the half dropped: eight bands are 45 wide,
  // 45 / 2 is 22, and the list goes 22, 67, 112.
  const Expected expected[] = {
      {2, {90, 270}},
      {4, {45, 135, 225, 315}},
      {6, {30, 90, 150, 210, 270, 330}},
      {8, {22, 67, 112, 157, 202, 247, 292, 337}},
      {10, {18, 54, 90, 126, 162, 198, 234, 270, 306, 342}},
      {12, every(15, 30, 12)},
      {24, every(7, 15, 24)},
      {36, every(5, 10, 36)},
      {72, every(2, 5, 72)},
  };
  ASSERT_EQ(std::size(HueEqualBands), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const EqualHueBands& bands = HueEqualBands[i];
    SCOPED_TRACE(bands.caption);
    EXPECT_EQ(bands.n, expected[i].n);
    EXPECT_EQ(bands.n * bands.width, 360);
    HueMap map{};
    ASSERT_TRUE(HueLevels(bands.n, map));
    std::vector<int> seen;
    for (int h = 0; h < 360; ++h) {
      // A value is noted only when it differs from the one before, so seen ends as the
      // representatives in order of hue. A representative coming back later would appear twice and
      // fail the comparison.
      if (seen.empty() || seen.back() != map[h]) seen.push_back(map[h]);
      // The integer division finds the start of the band: with a width of 5, hue 147 gives 147 / 5
      // * 5 = 145, plus 2 is 147.
      EXPECT_EQ(map[h], h / bands.width * bands.width + bands.width / 2) << h;
    }
    EXPECT_EQ(seen, expected[i].representatives);
    // The map needs an entry for 360 as well, because a captured colour can be stored with that
    // hue; it is the same red as 0 and must fall in the first band.
    EXPECT_EQ(map[360], map[0]);
  }
  // "8b": eight rows over 0..360, seven hues.
  int next = 0;
  std::vector<int> values;
  for (const HueBand& band : HueTable8b) {
    EXPECT_EQ(band.first, next);
    next = band.last + 1;
    values.push_back(band.value);
  }
  EXPECT_EQ(next, 361);
  // The first and the last row both give 0, as red lies on both sides of the turn: 0..15 and
  // 346..360.
  EXPECT_EQ(values, (std::vector<int>{0, 30, 58, 110, 170, 225, 303, 0}));
  HueMap unknown{};
  EXPECT_FALSE(HueLevels(88 + 1, unknown));
  EXPECT_FALSE(HueLevels(3, unknown));
}

TEST(HueTables, BandEdges) {
  struct Case {
    int variant, in, out;
  };
  // Variant 88 selects the uneven table, whose limits follow no formula: 15 gives 0 and 16 gives
  // 30. For the equal bands, the pairs include hues that are already representatives, such as 147
  // and 352 with 72 bands, which must not move.
  const Case cases[] = {
      {72, 147, 147}, {72, 352, 352}, {72, 145, 147}, {72, 149, 147}, {72, 150, 152},
      {88, 15, 0},    {88, 346, 0},   {88, 360, 0},   {88, 16, 30},   {88, 45, 30},
      {88, 46, 58},   {88, 70, 58},   {88, 71, 110},  {88, 150, 110}, {88, 151, 170},
      {88, 190, 170}, {88, 191, 225}, {88, 260, 225}, {88, 261, 303}, {88, 345, 303},
      {2, 179, 90},   {2, 180, 270},  {2, 359, 270},  {2, 360, 90},   {8, 44, 22},
      {8, 45, 67},    {8, 360, 22},   {10, 35, 18},   {10, 36, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << ", hue " << c.in);
    HueMap map{};
    ASSERT_TRUE(HueLevels(c.variant, map));
    EXPECT_EQ(map[c.in], c.out);
  }
}

TEST_F(Ops, HueQuantizeColours) {
  struct Case {
    const char* what;
    Rgb in;
    int variant;
    Rgb out;
  };
  // Pure blue has hue 240. With eight bands it lies in 225..269 and becomes 247, which is 7
  // degrees towards red: 7 / 60 * 255 = 29.75, so red is 30. The colour (255, 0, 1) has hue
  // 359.76, which is stored rounded as 360.
  const Case cases[] = {
      {"red", {255, 0, 0}, 2, {128, 255, 0}},
      {"red", {255, 0, 0}, 8, {255, 94, 0}},
      {"red", {255, 0, 0}, 88, {255, 0, 0}},
      {"yellow", {255, 255, 0}, 8, {225, 255, 0}},
      {"yellow", {255, 255, 0}, 88, {255, 246, 0}},
      {"blue", {0, 0, 255}, 8, {30, 0, 255}},
      {"blue", {0, 0, 255}, 88, {0, 64, 255}},
      {"green", {0, 255, 0}, 8, {34, 255, 0}},
      {"green", {0, 255, 0}, 88, {42, 255, 0}},
      // stored hue 360, reduced as 0
      {"hue 360", {255, 0, 1}, 2, {128, 255, 0}},
      {"hue 360", {255, 0, 1}, 8, {255, 94, 0}},
      {"hue 360", {255, 0, 1}, 88, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << ", variant " << c.variant);
    FillOne(c.in);
    NullHost host(1, 1);
    HueQuantize(host, c.variant);
    EXPECT_EQ(Out(), c.out);
    ExpectCompleteRecords(1, 1);
  }
  // Guards the premise of those cases: had the conversion stored 0 instead, they would give the
  // same colours and test nothing new.
  ASSERT_EQ(At(MemImage, 0, 0).h, 360);  // the last case started from a stored 360
}

TEST_F(Ops, HueQuantizeKeepsGreys) {
  const int variants[] = {2, 4, 6, 8, 88, 10, 12, 24, 36, 72};
  for (int variant : variants) {
    SCOPED_TRACE(variant);
    // A grey has saturation 0, so the new hue cannot tint it, but its level still goes through the
    // stored whole percentage. Level 100 is stored as L 39 and comes back as 100; 129 is stored as
    // 51 and comes back as 131.
    Fill(2, 1, [](int x, int) { return x == 0 ? Rgb{100, 100, 100} : Rgb{129, 129, 129}; });
    NullHost host(2, 1);
    HueQuantize(host, variant);
    EXPECT_EQ(Out(0), (Rgb{100, 100, 100}));
    EXPECT_EQ(Out(1), (Rgb{131, 131, 131}));  // stored L 51 has no exact grey 129
  }
}

// Stored values no capture produces: a hue outside 0..360 becomes 0, and
// HslToRgb's own range check makes the rest black.
TEST_F(Ops, HueQuantizeStoredValuesOutOfRange) {
  struct Case {
    int h, s, l;
    Rgb out;
  };
  // A hue out of range becomes 0 without passing through the bands. Hue 0 looked up with two bands
  // would give 90, hence (128, 255, 0), whereas these rows expect the red of hue 0 itself.
  const Case cases[] = {
      {-1, 100, 50, {255, 0, 0}},
      {361, 100, 50, {255, 0, 0}},
      {100, 101, 50, {0, 0, 0}},
      {100, 100, -1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.l);
    // Only H, S and L are set, and the colour bytes keep the marker 0xA5. The expected colours can
    // therefore come only from the stored H, S, L, which is what the operation must read.
    PixelRec& p = At(MemImage, 0, 0);
    p.h = c.h;
    p.s = c.s;
    p.l = c.l;
    NullHost host(1, 1);
    HueQuantize(host, 2);
    EXPECT_EQ(Out(), c.out);
    ExpectCompleteRecords(1, 1);
  }
}

// Every stored hue, saturation and lightness step against HslToRgb of the
// representative, for every variant.
TEST_F(Ops, HueQuantizeOverStoredHues) {
  const int variants[] = {2, 4, 6, 8, 88, 10, 12, 24, 36, 72};
  for (int variant : variants) {
    SCOPED_TRACE(variant);
    for (int x = 0; x <= 360; ++x)
      for (int y = 0; y <= 20; ++y) {
        // Saturation and lightness are tied together, with S + L = 100: row 4 has S 20 and L 80.
        // Each hue thus meets 21 pairs, from grey white at the top to saturated black at the
        // bottom.
        PixelRec& p = At(MemImage, x, y);
        p.h = x;
        p.s = y * 5;
        p.l = 100 - y * 5;
      }
    HueMap map{};
    ASSERT_TRUE(HueLevels(variant, map));
    NullHost host(361, 21);
    HueQuantize(host, variant);
    for (int x = 0; x <= 360; ++x)
      for (int y = 0; y <= 20; ++y) {
        uint8_t r, g, b;
        // The map is used for the stored hue 360 too, so the last column checks that it gives the
        // same colour as the first.
        HslToRgbLiteral(map[x], y * 5, 100 - y * 5, r, g, b);
        ASSERT_EQ(Out(x, y), (Rgb{r, g, b})) << x << "," << y;
      }
    ExpectCompleteRecords(361, 21);
  }
}

// ---- saturation and lightness ----

TEST(PercentTables, EachCountCoversZeroToHundred) {
  const int counts[] = {2, 4, 5, 10, 20, 34};
  size_t rows = 0;
  for (int count : counts) {
    SCOPED_TRACE(count);
    int next = 0, bands = 0;
    std::vector<int> widths;
    for (const PercentBand& band : PercentBands) {
      if (band.bands != count) continue;
      ++rows;
      ++bands;
      EXPECT_EQ(band.first, next);
      EXPECT_GE(band.value, band.first);
      EXPECT_LE(band.value, band.last);
      // PercentLevel answers 0 for a value outside 0..100, so a band giving 0 could not be told
      // from a rejected value. It also means that a saturation run never leaves a stored grey at
      // saturation 0.
      EXPECT_NE(band.value, 0);
      widths.push_back(band.last - band.first + 1);
      next = band.last + 1;
    }
    EXPECT_EQ(next, 101);
    EXPECT_EQ(bands, count);
    // All bands equal but the last: one wider up to 20 bands, two values in the 34-band table.
    const int width = count == 34 ? 3 : 100 / count;
    for (size_t i = 0; i + 1 < widths.size(); ++i) EXPECT_EQ(widths[i], width) << i;
    // With 4 bands, three are 25 wide and the last is 75..100, 26 values. With 34, the first 33
    // take 0..98 in threes and the last keeps 99 and 100.
    EXPECT_EQ(widths.back(), count == 34 ? 2 : width + 1);
  }
  EXPECT_EQ(rows, std::size(PercentBands));
  PercentMap map{};
  EXPECT_FALSE(PercentLevels(25, map));
  ASSERT_TRUE(PercentLevels(2, map));
  EXPECT_EQ(PercentLevel(map, -1), 0);
  EXPECT_EQ(PercentLevel(map, 101), 0);
}

TEST(PercentTables, BandEdges) {
  struct Case {
    int bands, in, out;
  };
  // The outputs are near the middles but follow no single rounding: 0..49 has its middle at 24.5
  // and gives 25, while 75..100 has it at 87.5 and gives 87. They must be read from the table, not
  // computed.
  const Case cases[] = {
      {2, 49, 25},  {2, 50, 75},  {2, 100, 75},  {4, 24, 12},   {4, 25, 37},    {4, 100, 87},
      {5, 19, 10},  {5, 20, 30},  {5, 80, 90},   {10, 89, 85},  {10, 90, 95},   {10, 100, 95},
      {20, 94, 92}, {20, 95, 97}, {20, 100, 97}, {34, 0, 1},    {34, 2, 1},     {34, 27, 28},
      {34, 28, 28}, {34, 29, 28}, {34, 98, 97},  {34, 99, 100}, {34, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bands << " bands, " << c.in);
    PercentMap map{};
    ASSERT_TRUE(PercentLevels(c.bands, map));
    EXPECT_EQ(PercentLevel(map, c.in), c.out);
  }
}

TEST_F(Ops, SaturationAndLightnessColours) {
  enum Which { Sat, Light };
  struct Case {
    const char* what;
    Rgb in;
    Which which;
    int bands;
    Rgb out;
  };
  // Unlike a hue run, a saturation run tints greys. Grey 128 goes from S 0 to S 25 with two bands
  // and, with the hue 0 stored for it, turns reddish: (160, 96, 96). More bands lower the first
  // output and weaken the tint, down to (129, 127, 127) with 34.
  const Case cases[] = {
      {"red", {255, 0, 0}, Sat, 2, {223, 32, 32}},
      {"red", {255, 0, 0}, Light, 2, {255, 128, 128}},
      {"grey 128", {128, 128, 128}, Sat, 2, {160, 96, 96}},
      {"grey 128", {128, 128, 128}, Sat, 4, {143, 113, 113}},
      {"grey 128", {128, 128, 128}, Sat, 34, {129, 127, 127}},
      {"white", {255, 255, 255}, Light, 2, {192, 192, 192}},
      {"black", {0, 0, 0}, Light, 2, {64, 64, 64}},
      {"black", {0, 0, 0}, Light, 34, {3, 3, 3}},
      {"white", {255, 255, 255}, Light, 34, {255, 255, 255}},
      {"grey 74", {74, 74, 74}, Light, 34, {72, 72, 72}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << (c.which == Sat ? " S " : " L ") << c.bands);
    FillOne(c.in);
    NullHost host(1, 1);
    if (c.which == Sat)
      SaturationQuantize(host, c.bands);
    else
      LightnessQuantize(host, c.bands);
    EXPECT_EQ(Out(), c.out);
    ExpectCompleteRecords(1, 1);
  }
}

// Every stored saturation and lightness, for every table, against HslToRgb
// of the band's output.
TEST_F(Ops, SaturationAndLightnessOverStoredValues) {
  const int counts[] = {2, 4, 5, 10, 20, 34};
  for (int count : counts) {
    SCOPED_TRACE(count);
    PercentMap map{};
    ASSERT_TRUE(PercentLevels(count, map));
    for (int x = 0; x <= 100; ++x)
      for (int y = 0; y <= 100; ++y) {
        PixelRec& p = At(MemImage, x, y);
        // The hue is scattered over 0..360 by the two multipliers, so that neighbouring pixels
        // differ in hue as well and a value carried over from the pixel before would show.
        p.h = (x * 37 + y * 11) % 361;
        p.s = x;
        p.l = y;
      }
    NullHost host(101, 101);
    SaturationQuantize(host, count);
    for (int x = 0; x <= 100; ++x)
      for (int y = 0; y <= 100; ++y) {
        uint8_t r, g, b;
        HslToRgbLiteral((x * 37 + y * 11) % 361, map[x], y, r, g, b);
        ASSERT_EQ(Out(x, y), (Rgb{r, g, b})) << "S " << x << "," << y;
      }
    ExpectCompleteRecords(101, 101);
    // The input needs no refill, since the saturation run wrote only to WorkImage. The same map
    // serves both operations, applied to S above and to L here.
    LightnessQuantize(host, count);
    for (int x = 0; x <= 100; ++x)
      for (int y = 0; y <= 100; ++y) {
        uint8_t r, g, b;
        HslToRgbLiteral((x * 37 + y * 11) % 361, x, map[y], r, g, b);
        ASSERT_EQ(Out(x, y), (Rgb{r, g, b})) << "L " << x << "," << y;
      }
    ExpectCompleteRecords(101, 101);
  }
}

// ---- tone ----

TEST(ToneCurves, Values) {
  struct Case {
    ToneKind kind;
    int in, out;
  };
  // The Lighten values fit 255 * sqrt(v / 255): 64 gives 127.7, hence 128. The Darken values fit v
  // * v / 255: 15 gives 0.88, hence 1. The two contrast curves bend opposite ways around 128,
  // which both keep: 64 goes to 38 in one and to 85 in the other.
  const Case cases[] = {
      {ToneKind::Negative, 0, 255},       {ToneKind::Negative, 1, 254},
      {ToneKind::Negative, 128, 127},     {ToneKind::Lighten, 0, 0},
      {ToneKind::Lighten, 1, 16},         {ToneKind::Lighten, 64, 128},
      {ToneKind::Lighten, 128, 181},      {ToneKind::Lighten, 254, 254},
      {ToneKind::Lighten, 255, 255},      {ToneKind::Darken, 0, 0},
      {ToneKind::Darken, 1, 0},           {ToneKind::Darken, 15, 1},
      {ToneKind::Darken, 128, 64},        {ToneKind::Darken, 255, 255},
      {ToneKind::ContrastUp, 0, 0},       {ToneKind::ContrastUp, 1, 0},
      {ToneKind::ContrastUp, 64, 38},     {ToneKind::ContrastUp, 128, 128},
      {ToneKind::ContrastUp, 191, 217},   {ToneKind::ContrastUp, 254, 255},
      {ToneKind::ContrastUp, 255, 255},   {ToneKind::ContrastDown, 0, 0},
      {ToneKind::ContrastDown, 1, 10},    {ToneKind::ContrastDown, 64, 85},
      {ToneKind::ContrastDown, 128, 128}, {ToneKind::ContrastDown, 191, 170},
      {ToneKind::ContrastDown, 254, 245}, {ToneKind::ContrastDown, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << ": " << c.in);
    EXPECT_EQ(ToneLevel(c.kind, c.in), c.out);
  }
  // Every curve maps the levels into bytes, so no clamping is needed.
  for (ToneKind kind :
       {ToneKind::Lighten, ToneKind::Darken, ToneKind::ContrastUp, ToneKind::ContrastDown})
    for (int v = 0; v < 256; ++v) {
      EXPECT_GE(ToneLevel(kind, v), 0);
      EXPECT_LE(ToneLevel(kind, v), 255);
    }
}

TEST(ToneCurves, Gamma) {
  struct Case {
    double gamma;
    int in, out;
  };
  // The curve is 255 * (v / 255) ^ gamma: 128 with gamma 2 gives 64.25, hence 64. A gamma of 0
  // would give 255 by that formula but must give 0, like a negative one. NaN must give 0 too, and
  // it fails every ordered comparison, so a test for gamma <= 0 alone would let it through.
  const Case cases[] = {
      {0.05, 1, 193},
      {0.05, 128, 246},
      {2.0, 128, 64},
      {5.0, 128, 8},
      {0.0, 128, 0},
      {-0.1, 255, 0},
      {std::numeric_limits<double>::quiet_NaN(), 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << ": " << c.in);
    EXPECT_EQ(GammaLevel(c.in, c.gamma), c.out);
  }
  // Gamma 1.0 must return each level exactly, with no loss from the power and its rounding.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(GammaLevel(v, 1.0), v);
  // The ends 0 and 255 stay fixed for each index of the list, including 0, whose gamma is 0.05.
  for (int i = 0; i < 52; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GammaLevel(0, GammaFromIndex(i)), 0);
    EXPECT_EQ(GammaLevel(255, GammaFromIndex(i)), 255);
  }
}

// A curve is one level map per run: the whole image against the formula
// evaluated for each channel of each pixel.
TEST_F(Ops, CurvesOverAllLevels) {
  // Here op is the operation on the whole image and level the same curve for one channel value, so
  // the two can be compared at each pixel.
  struct Run {
    const char* what;
    std::function<void(FrameHost&)> op;
    std::function<int(int)> level;
  };
  const Run runs[] = {
      {"negative", [](FrameHost& h) { ToneOperation(h, ToneKind::Negative); },
       [](int v) { return 255 - v; }},
      {"lighten", [](FrameHost& h) { ToneOperation(h, ToneKind::Lighten); },
       [](int v) { return ToneLevel(ToneKind::Lighten, v); }},
      {"darken", [](FrameHost& h) { ToneOperation(h, ToneKind::Darken); },
       [](int v) { return ToneLevel(ToneKind::Darken, v); }},
      {"contrast +", [](FrameHost& h) { ToneOperation(h, ToneKind::ContrastUp); },
       [](int v) { return ToneLevel(ToneKind::ContrastUp, v); }},
      {"contrast -", [](FrameHost& h) { ToneOperation(h, ToneKind::ContrastDown); },
       [](int v) { return ToneLevel(ToneKind::ContrastDown, v); }},
      {"gamma 0.05", [](FrameHost& h) { ApplyGamma(h, 0.05); },
       [](int v) { return GammaLevel(v, 0.05); }},
      {"gamma 1.0", [](FrameHost& h) { ApplyGamma(h, 1.0); }, [](int v) { return v; }},
      {"gamma 2.2", [](FrameHost& h) { ApplyGamma(h, 2.2); },
       [](int v) { return GammaLevel(v, 2.2); }},
      {"gamma 0", [](FrameHost& h) { ApplyGamma(h, 0.0); }, [](int) { return 0; }},
  };
  Fill(256, 256, Levels);
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    NullHost host(256, 256);
    run.op(host);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // The input is recomputed and not read back from MemImage. As the image is filled once for
        // all the runs, an operation that damaged its input would make a later run fail.
        const Rgb in = Levels(x, y);
        ASSERT_EQ(Out(x, y), (Rgb{run.level(in.r), run.level(in.g), run.level(in.b)}))
            << x << "," << y;
      }
    ExpectCompleteRecords(256, 256);
  }
}

TEST_F(Ops, NegativeTwiceGivesTheImageBack) {
  Fill(256, 256, Levels);
  NullHost host(256, 256);
  ToneOperation(host, ToneKind::Negative);
  // Without this copy the second run would start from the original again and give the negative,
  // not the image.
  CopyWorkToMem();
  ToneOperation(host, ToneKind::Negative);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(Out(x, y), Levels(x, y)) << x << "," << y;
  ExpectCompleteRecords(256, 256);
}

TEST_F(Ops, LumaGrey) {
  struct Case {
    Rgb in;
    int grey;
  };
  // The weights show in the pure colours: 0.299 * 255 = 76.2, 0.587 * 255 = 149.7 and 0.114 * 255
  // = 29.1, rounded to 76, 150 and 29.
  const Case cases[] = {
      {{255, 0, 0}, 76},      {{0, 255, 0}, 150}, {{0, 0, 255}, 29},
      {{255, 255, 255}, 255}, {{0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in);
    FillOne(c.in);
    NullHost host(1, 1);
    ToneOperation(host, ToneKind::LumaGrey);
    EXPECT_EQ(Out(), (Rgb{c.grey, c.grey, c.grey}));
  }
  // The whole image against Round(LumY) of each pixel.
  Fill(256, 256, Levels);
  NullHost host(256, 256);
  ToneOperation(host, ToneKind::LumaGrey);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const Rgb in = Levels(x, y);
      // The parentheses fix the order of the additions. Another order can change the last bit of
      // the sum, and a value close to a half could then round to the neighbouring level.
      const int v = Round((0.299 * in.r + 0.587 * in.g) + 0.114 * in.b);
      ASSERT_EQ(Out(x, y), (Rgb{v, v, v})) << x << "," << y;
    }
  ExpectCompleteRecords(256, 256);
}

TEST(ToneTables, GreyRecordsAreTheGreysAsCaptured) {
  GreyRecords greys;
  // The table is indexed by grey level. Each record must hold what a capture of that grey would
  // store, H, S and L included, since a grey written from it gets no conversion of its own in this
  // test.
  MakeGreyRecords(greys);
  for (int v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    int h, s, l;
    RgbToHslLiteral(v, v, v, h, s, l);
    const uint8_t byte = uint8_t(v);
    EXPECT_EQ(greys[v].colour, ColourWord(byte, byte, byte));
    EXPECT_EQ((Rgb{greys[v].r, greys[v].g, greys[v].b}), (Rgb{byte, byte, byte}));
    EXPECT_EQ(greys[v].h, h);
    EXPECT_EQ(greys[v].s, s);
    EXPECT_EQ(greys[v].l, l);
  }
}

// "Nhsl" over every stored hue and lightness, those outside their ranges
// included, against HslToRgb with saturation 0.
TEST_F(Ops, HslGreyOverStoredHuesAndLightnesses) {
  for (int x = 0; x < 363; ++x)
    for (int y = 0; y < 103; ++y) {
      PixelRec& p = At(MemImage, x, y);
      // The offset of 1 makes the hue run from -1 to 361 and the lightness from -1 to 101, one
      // step past each end of their ranges. The saturation varies too, although the expected
      // colour uses 0, so a stored saturation that leaked into the result would show.
      p.h = x - 1;
      p.s = (x + y) % 101;
      p.l = y - 1;
    }
  NullHost host(363, 103);
  HslGrey(host);
  for (int x = 0; x < 363; ++x)
    for (int y = 0; y < 103; ++y) {
      uint8_t r, g, b;
      HslToRgbLiteral(x - 1, 0, y - 1, r, g, b);
      ASSERT_EQ(Out(x, y), (Rgb{r, g, b})) << "H " << x - 1 << ", L " << y - 1;
    }
  ExpectCompleteRecords(363, 103);
}

TEST_F(Ops, HslGreyColours) {
  struct Case {
    Rgb in;
    int grey;
  };
  // This grey comes from the lightness alone: red has L 50 and gives 128, where the luma grey
  // gives 76. The last row has the stored hue 360, which must still be accepted.
  const Case cases[] = {
      {{255, 0, 0}, 128}, {{255, 255, 255}, 255}, {{0, 0, 0}, 0}, {{255, 0, 1}, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in);
    FillOne(c.in);
    NullHost host(1, 1);
    HslGrey(host);
    EXPECT_EQ(Out(), (Rgb{c.grey, c.grey, c.grey}));
  }
}

// ---- the gamma list ----

TEST(GammaList, Entries) {
  ASSERT_EQ(std::size(GammaListItems), 52u);
  EXPECT_STREQ(GammaListItems[0], "0.05");
  for (int i = 1; i <= 50; ++i) {
    SCOPED_TRACE(i);
    const std::string text = std::to_string(i / 10) + "." + std::to_string(i % 10);
    EXPECT_EQ(GammaListItems[i], text);
    // The equality is exact, so the value must come from one division by 10.0; adding 0.1
    // repeatedly would drift by a few bits.
    EXPECT_EQ(GammaFromIndex(i), i / 10.0);
  }
  EXPECT_STREQ(GammaListItems[51], "");
  EXPECT_STREQ(GammaListItems[GammaDefaultIndex], "1.0");
  EXPECT_EQ(GammaFromIndex(0), 0.05);
  // The value is computed from the index with no range check: 51 gives 5.1 and -1 gives -0.1, a
  // gamma for which GammaLevel answers 0. Only index 0 departs from the division by ten.
  EXPECT_EQ(GammaFromIndex(51), 5.1);
  EXPECT_EQ(GammaFromIndex(-1), -0.1);
}

TEST(GammaList, Buttons) {
  struct Case {
    const char* what;
    int index;
    bool up;
    bool runs;
    int newIndex;
    double gamma;
  };
  // A step adds or takes 0.1 from the current gamma, and the expected values are written as that
  // sum to match it to the last bit. The low end is special: up from 0.05 gives 0.1, not 0.15, and
  // down from 0.1 gives 0.05, not 0. Up from -1 selects index 0.
  const Case cases[] = {
      {"+ from 1.0", 10, true, true, 11, 1.0 + 0.1},
      {"- from 1.0", 10, false, true, 9, 1.0 - 0.1},
      {"+ from 0.05", 0, true, true, 1, 0.1},
      {"- from 0.05", 0, false, false, 0, 0},
      {"- from 0.1", 1, false, true, 0, 0.05},
      {"+ from 0.1", 1, true, true, 2, 0.1 + 0.1},
      {"+ from 4.9", 49, true, true, 50, 4.9 + 0.1},
      {"+ from 5.0", 50, true, false, 0, 0},
      {"- from 5.0", 50, false, true, 49, 5.0 - 0.1},
      {"+ from the empty entry", 51, true, false, 0, 0},
      {"- from the empty entry", 51, false, true, 50, 5.1 - 0.1},
      {"- with no selection", -1, false, false, 0, 0},
      {"+ with no selection", -1, true, true, 0, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<GammaStep> step = c.up ? GammaStepUp(c.index) : GammaStepDown(c.index);
    ASSERT_EQ(step.has_value(), c.runs);
    // In the rows where the button does nothing, the last two figures are fillers and are not
    // compared.
    if (!step) continue;
    EXPECT_EQ(step->index, c.newIndex);
    EXPECT_EQ(step->gamma, c.gamma);
  }
}

// A stepped gamma can lie an ulp away from its entry's value (1.1 + 0.1 is
// not 1.2); it must still give the picture the list shows.
TEST(GammaList, SteppedGammaGivesTheSelectedEntrysLevels) {
  for (int index = -1; index <= 51; ++index)
    for (bool up : {true, false}) {
      SCOPED_TRACE(testing::Message() << index << (up ? " +" : " -"));
      const std::optional<GammaStep> step = up ? GammaStepUp(index) : GammaStepDown(index);
      if (!step) continue;
      // A step that runs must land on 0..50, even when it starts from -1 or 51.
      ASSERT_GE(step->index, 0);
      ASSERT_LE(step->index, 50);
      LevelMap stepped, entry;
      GammaLevels(step->gamma, stepped);
      GammaLevels(GammaFromIndex(step->index), entry);
      // The comparison is made on the 256 rounded levels and not on the two doubles, which may
      // differ.
      EXPECT_EQ(stepped, entry);
    }
}

// ---- channels ----

TEST_F(Ops, IsolateChannels) {
  struct Case {
    ChannelMask kept;
    Rgb in, out;
    int h, s, l;
  };
  const ChannelMask R = ChannelRed, G = ChannelGreen, B = ChannelBlue;
  // H, S and L must be computed again from the channels kept, not taken from the input: grey 100
  // has saturation 0, but its red alone is (100, 0, 0) with S 100 and L 20. Keeping red and blue
  // of (10, 20, 30) gives hue 240 + 60 * 10 / 30 = 260. When nothing is left, all three are 0.
  const Case cases[] = {
      {R, {255, 255, 255}, {255, 0, 0}, 0, 100, 50},
      {R, {100, 100, 100}, {100, 0, 0}, 0, 100, 20},
      {G, {255, 255, 255}, {0, 255, 0}, 120, 100, 50},
      {B, {10, 20, 30}, {0, 0, 30}, 240, 100, 6},
      {R | G, {255, 255, 255}, {255, 255, 0}, 60, 100, 50},
      {R | B, {10, 20, 30}, {10, 0, 30}, 260, 100, 6},
      {G | B, {200, 200, 50}, {0, 200, 50}, 135, 100, 39},
      {R, {0, 0, 0}, {0, 0, 0}, 0, 0, 0},
      {G | B, {0, 0, 0}, {0, 0, 0}, 0, 0, 0},
      {B, {200, 100, 0}, {0, 0, 0}, 0, 0, 0},
      {R | G, {0, 0, 77}, {0, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kept " << c.kept << " " << c.in);
    FillOne(c.in);
    NullHost host(1, 1);
    IsolateChannels(host, c.kept);
    EXPECT_EQ(Out(), c.out);
    const PixelRec& p = At(WorkImage, 0, 0);
    EXPECT_EQ(p.h, c.h);
    EXPECT_EQ(p.s, c.s);
    EXPECT_EQ(p.l, c.l);
    ExpectCompleteRecords(1, 1);
  }
}

TEST_F(Ops, RedOfAGreenOnlyImageIsBlack) {
  Fill(256, 256, Levels);
  NullHost host(256, 256);
  IsolateChannels(host, ChannelGreen);
  // The second operation must see the green image, so the result is moved to the input first;
  // otherwise it would extract the red of the original.
  CopyWorkToMem();
  IsolateChannels(host, ChannelRed);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(At(WorkImage, x, y).colour, 0u) << x << "," << y;
  ExpectCompleteRecords(256, 256);
}

// ---- every operation, over the image extent only ----

TEST_F(Ops, EveryOperationWritesTheImageExtentAndNothingElse) {
  struct Op {
    const char* what;
    std::function<void(FrameHost&)> run;
  };
  const Op ops[] = {
      {"cube 5", [](FrameHost& h) { RgbCubeQuantize(h, 5); }},
      {"hue 8b", [](FrameHost& h) { HueQuantize(h, HueVariant8b); }},
      {"saturation 34", [](FrameHost& h) { SaturationQuantize(h, 34); }},
      {"lightness 4", [](FrameHost& h) { LightnessQuantize(h, 4); }},
      {"Nhsl", [](FrameHost& h) { HslGrey(h); }},
      {"Ny", [](FrameHost& h) { ToneOperation(h, ToneKind::LumaGrey); }},
      {"negative", [](FrameHost& h) { ToneOperation(h, ToneKind::Negative); }},
      {"contrast +", [](FrameHost& h) { ToneOperation(h, ToneKind::ContrastUp); }},
      {"gamma 0.5", [](FrameHost& h) { ApplyGamma(h, 0.5); }},
      {"green and blue", [](FrameHost& h) { IsolateChannels(h, ChannelGreen | ChannelBlue); }},
  };
  struct Size {
    int w, h;
  };
  // The sizes 2 x 1 and 1 x 2 would reveal a width and height exchanged, and 3 x 5 a wrong step
  // from one row to the next.
  const Size sizes[] = {{1, 1}, {2, 1}, {1, 2}, {3, 5}, {650, 650}};
  Fill(650, 650, [](int x, int y) { return Rgb{(x * 3) & 255, (y * 5) & 255, (x + 2 * y) & 255}; });
  for (const Op& op : ops)
    for (const Size& size : sizes) {
      SCOPED_TRACE(testing::Message() << op.what << " " << size.w << " x " << size.h);
      // Each run needs fresh markers: the 650 x 650 run of one operation would otherwise leave its
      // output outside the 1 x 1 extent of the next.
      std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
      NullHost host(size.w, size.h);
      op.run(host);
      ExpectCompleteRecords(size.w, size.h);
      // At full width no pixel lies outside, so only the columns 0 and 649 are read, to save time;
      // smaller sizes are checked over each column.
      for (int x = 0; x < 650; x += size.w == 650 ? 649 : 1)
        for (int y = 0; y < 650; ++y) {
          const PixelRec& p = At(WorkImage, x, y);
          const bool inside = x < size.w && y < size.h;
          if (!inside) {
            ASSERT_EQ(p.colour, 0x5A5A5A5Au) << x << "," << y;
          }
          ASSERT_EQ(p.spare, 0x5A) << x << "," << y;  // never written
        }
    }
}

// The row forms (a per-run table of whole records, H, S, L a row at a
// time) against a naive pixel-by-pixel reference in this test: the bands
// looked up in their tables, the curves and the literal HslToRgb.
TEST_F(Ops, RowFormsEqualANaiveReference) {
  auto band = [](int n, int v) {
    for (const CubeBand& b : RgbCubeBands)
      if (b.n == n && v >= b.first && v <= b.last) return b.value;
    // No channel can be -1, so a level missing from the table counts as a mismatch.
    return -1;
  };
  auto percent = [](int bands, int v) {
    for (const PercentBand& b : PercentBands)
      if (b.bands == bands && v >= b.first && v <= b.last) return b.value;
    return 0;
  };
  auto hsl = [](int h, int s, int l) {
    uint8_t r, g, b;
    HslToRgbLiteral(h, s, l, r, g, b);
    return Rgb{r, g, b};
  };
  struct Case {
    std::string what;
    std::function<void(FrameHost&)> run;
    std::function<Rgb(const PixelRec&)> naive;
  };
  std::vector<Case> cases;
  // The lambdas capture n and the lookup by value because they are called after this loop has
  // ended, when a reference to n would dangle.
  for (int n : RgbCubeSizes)
    cases.push_back({"cube " + std::to_string(n), [n](FrameHost& h) { RgbCubeQuantize(h, n); },
                     [n, band](const PixelRec& p) { return Rgb{band(n, p.r), band(n, p.g), band(n, p.b)}; }});
  for (int kept = 1; kept <= 6; ++kept)
    cases.push_back({"channels " + std::to_string(kept), [kept](FrameHost& h) { IsolateChannels(h, ChannelMask(kept)); },
                     [kept](const PixelRec& p) {
                       // The channels are chosen one by one from the mask, and one that is not
                       // kept becomes 0.
                       return Rgb{kept & ChannelRed ? p.r : 0, kept & ChannelGreen ? p.g : 0,
                                  kept & ChannelBlue ? p.b : 0};
                     }});
  cases.push_back({"negative", [](FrameHost& h) { ToneOperation(h, ToneKind::Negative); },
                   [](const PixelRec& p) { return Rgb{255 - p.r, 255 - p.g, 255 - p.b}; }});
  cases.push_back({"gamma 2.2", [](FrameHost& h) { ApplyGamma(h, 2.2); }, [](const PixelRec& p) {
                     return Rgb{GammaLevel(p.r, 2.2), GammaLevel(p.g, 2.2), GammaLevel(p.b, 2.2)};
                   }});
  // The remainder turns a stored 360 into 0 before the band is found, so it gives 2, like hue 0.
  cases.push_back({"hue 72", [](FrameHost& h) { HueQuantize(h, 72); },
                   [hsl](const PixelRec& p) { return hsl(p.h % 360 / 5 * 5 + 2, p.s, p.l); }});
  cases.push_back({"saturation 4", [](FrameHost& h) { SaturationQuantize(h, 4); },
                   [hsl, percent](const PixelRec& p) { return hsl(p.h, percent(4, p.s), p.l); }});
  cases.push_back({"lightness 34", [](FrameHost& h) { LightnessQuantize(h, 34); },
                   [hsl, percent](const PixelRec& p) { return hsl(p.h, p.s, percent(34, p.l)); }});
  cases.push_back({"Nhsl", [](FrameHost& h) { HslGrey(h); },
                   [hsl](const PixelRec& p) { return hsl(p.h, 0, p.l); }});
  cases.push_back({"Ny", [](FrameHost& h) { ToneOperation(h, ToneKind::LumaGrey); }, [](const PixelRec& p) {
                     // This uses the same level function as the program's own code, so the case
                     // checks how the records are written and not the weights, which the luma test
                     // covers with its own formula.
                     const int v = LumaGreyLevel(p.r, p.g, p.b);
                     return Rgb{v, v, v};
                   }});
  // The seed is fixed, so a failure comes back at the same pixel. The lambda holds it by reference
  // to carry the sequence from pixel to pixel. The three upper bytes are used because the lowest
  // bits of such a generator repeat after short periods.
  uint32_t seed = 7;
  Fill(650, 650, [&seed](int, int) {
    seed = seed * 1664525u + 1013904223u;
    return Rgb{int(seed >> 24), int((seed >> 16) & 255), int((seed >> 8) & 255)};
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NullHost host(650, 650);
    c.run(host);
    int mismatches = 0;
    for (int y = 0; y < 650; ++y)
      for (int x = 0; x < 650; ++x)
        if (Out(x, y) != c.naive(At(MemImage, x, y)) && ++mismatches <= 5)
          ADD_FAILURE() << x << "," << y << ": " << Out(x, y) << " instead of " << c.naive(At(MemImage, x, y));
    EXPECT_EQ(mismatches, 0);
    ExpectCompleteRecords(650, 650);
  }
}

TEST_F(Ops, UnknownArgumentsRunNothing) {
  FillOne({1, 2, 3});
  NullHost host(1, 1);
  // None of the four arguments has a table: there is no cube of 6, no hue variant 7 and no
  // percentage table of 25 or 3 bands. One check at the end is enough, as a write by whichever of
  // them would replace the marker.
  RgbCubeQuantize(host, 6);
  HueQuantize(host, 7);
  SaturationQuantize(host, 25);
  LightnessQuantize(host, 3);
  EXPECT_EQ(At(WorkImage, 0, 0).colour, 0x5A5A5A5Au);
}

}  // namespace
