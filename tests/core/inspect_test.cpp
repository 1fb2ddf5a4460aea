// The inspector's value texts and zoom cells, and the histogram charts.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "colour/hsl.h"
#include "colour/working_spaces.h"
#include "inspect/histogram.h"
#include "inspect/pixel_values.h"

namespace {

// ---- value texts ----

struct ValueCase {
  // Names the row in SCOPED_TRACE, so a failure says which colour it came from.
  const char* what;
  // Red is the lowest byte, then green, then blue. 0x0B6FDE splits into 0xDE = 222 red, 0x6F = 111
  // green and 0x0B = 11 blue, and its decimal value 749534 is the last text of that row.
  uint32_t colour;
  int32_t space;
  // Filled by position, so the strings of a row must follow the order in which PixelValueTexts
  // declares its members.
  PixelValueTexts expected;
};

// Joins the sixteen texts into one string, so a single comparison covers them and a failure prints
// the full set beside the expected one. A text added to PixelValueTexts goes unchecked until it is
// joined here too.
std::string Fields(const PixelValueTexts& t) {
  return t.x + " " + t.y + " | " + t.r + " " + t.g + " " + t.b + " | " + t.h + " " + t.s + " " + t.l + " | " +
         t.xx + " " + t.yx + " " + t.zx + " | " + t.le + " " + t.ae + " " + t.be + " | " + t.lum + " | " + t.nbre;
}

TEST(PixelValues, ShownTexts) {
  const int32_t best = 1;
  // The expected L*a*b* of the D50 row hold for this space, so a reordered table stops the test
  // here rather than failing later on puzzling numbers.
  ASSERT_STREQ(WorkingSpaceTable[best].name, "Best RGB D50");
  const ValueCase cases[] = {
      {"white", 0xFFFFFF, SrgbD65Space,
       {"12", "34", "255", "255", "255", "0", "0", "100", "95.05", "100.00", "108.88", "100.00", "0.00", "0.01",
        "255", "16777215"}},
      {"red", 0x0000FF, SrgbD65Space,
       {"12", "34", "255", "0", "0", "0", "100", "50", "41.25", "21.27", "1.93", "53.24", "80.10", "67.20", "54",
        "255"}},
      {"black", 0x000000, SrgbD65Space,
       {"12", "34", "0", "0", "0", "0", "0", "0", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0", "0"}},
      // The D50 white moves L*a*b* but not X, Y, Z.
      {"white in Best RGB D50", 0xFFFFFF, best,
       {"12", "34", "255", "255", "255", "0", "0", "100", "95.05", "100.00", "108.88", "100.00", "-2.39", "-19.36",
        "255", "16777215"}},
      // The top byte of a surface word is not part of the colour.
      {"opaque surface word", 0xFF0B6FDE, SrgbD65Space,
       {"12", "34", "222", "111", "11", "28", "91", "46", "35.87", "26.93", "3.62", "58.91", "38.46", "64.81", "127",
        "749534"}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    PixelValueTexts t;
    PixelValues(12, 34, c.colour, c.space, t);
    EXPECT_EQ(Fields(t), Fields(c.expected));
  }
}

// "Lum." is LumSRGB rounded to a whole number, ties to even: 2,513 colours
// fall exactly on a half.
TEST(PixelValues, LuminanceTiesGoToEven) {
  // With the Rec. 709 weights, 0.7152 x 41 + 0.0722 x 44 = 32.5, which goes down to 32, while (0,
  // 69, 196) gives 63.5 and goes up to 64. Rounding halves up would show 33 for the first.
  const struct {
    uint32_t r, g, b;
    const char* lum;
  } ties[] = {{0, 41, 44, "32"}, {0, 42, 228, "46"}, {0, 69, 196, "64"}, {0, 96, 164, "80"}};
  for (const auto& c : ties) {
    PixelValueTexts t;
    PixelValues(0, 0, c.r | c.g << 8 | c.b << 16, SrgbD65Space, t);
    EXPECT_EQ(t.lum, c.lum) << c.r << " " << c.g << " " << c.b;
  }
  // Counts the ties met in the walk over all 16,777,216 colours, so the check inside the loop
  // cannot pass by never being reached.
  int halves = 0;
  for (uint32_t r = 0; r < 256; ++r)
    for (uint32_t g = 0; g < 256; ++g)
      for (uint32_t b = 0; b < 256; ++b) {
        const double lum = LumSRGB(uint8_t(r), uint8_t(g), uint8_t(b));
        // Compared exactly: a colour whose double lands a hair beside the half is no tie and is
        // left to ordinary rounding.
        if (lum - std::floor(lum) != 0.5) continue;
        ++halves;
        PixelValueTexts t;
        PixelValues(0, 0, r | g << 8 | b << 16, SrgbD65Space, t);
        // Picks the even neighbour from the floor: 32.5 has the even floor 32 and keeps it, 63.5
        // has the odd floor 63 and takes 64.
        const int even = int(std::floor(lum)) % 2 == 0 ? int(std::floor(lum)) : int(std::floor(lum)) + 1;
        ASSERT_EQ(t.lum, std::to_string(even)) << r << " " << g << " " << b;
      }
  EXPECT_EQ(halves, 2513);
}

// ---- zoom cells ----

// A picture whose every pixel names its place, rows a few words wider than it.
struct NamedPicture {
  // Counted in words, not bytes. It is declared before words, whose initialiser reads it, so the
  // order of these members matters.
  int32_t w, h, stride;
  std::vector<uint32_t> words;
  // The filler 0xDEAD would be the name of x = 3757, y = 13, a place outside each picture used
  // here. A reader that takes the width for the stride meets it, or a shifted name, and fails.
  NamedPicture(int32_t w_, int32_t h_) : w(w_), h(h_), stride(w_ + 3), words(size_t(stride) * size_t(h_), 0xDEADu) {
    // The top byte is set in the picture but absent from Name, so the cells match only if it is
    // stripped on the way.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) words[size_t(y * stride + x)] = 0xFF000000u | Name(x, y);
  }
  // Twelve bits for x and the rest for y: (300, 17) is 17 x 4096 + 300 = 69932. Names stay
  // distinct, and clear of the top byte, while both sides are below 4096.
  static uint32_t Name(int32_t x, int32_t y) { return uint32_t(x) | uint32_t(y) << 12; }
  // Borrows the words, so the picture must outlive the view.
  InspectedPicture View() const { return {words.data(), stride, w, h}; }
};

TEST(ZoomCells, NeighbourhoodOrCream) {
  const NamedPicture big(650, 650), small(3, 2), one(1, 1);
  const struct {
    const char* what;
    // A reference, which is why the pictures are named locals declared before the table.
    const NamedPicture& picture;
    int32_t x, y;
  } cases[] = {
      {"top-left", big, 0, 0},        {"bottom-right", big, 649, 649}, {"inside", big, 300, 17},
      {"right edge", big, 649, 200},  {"3 x 2", small, 1, 1},          {"1 x 1", one, 0, 0},
      {"far outside", big, -100, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZoomCells cells;
    ComputeZoomCells(c.picture.View(), c.x, c.y, cells);
    for (int32_t r = 1; r <= 9; ++r)
      for (int32_t col = 1; col <= 9; ++col) {
        // Cell 5, 5 is the inspected pixel itself, and cells 1 and 9 lie four pixels to either
        // side. At x = 649 the columns run from 645 to 653, and those past 649 are outside.
        const int32_t xx = c.x - 5 + col, yy = c.y - 5 + r;
        const bool inside = xx >= 0 && yy >= 0 && xx < c.picture.w && yy < c.picture.h;
        EXPECT_EQ(cells[size_t((r - 1) * 9 + col - 1)], inside ? NamedPicture::Name(xx, yy) : ZoomNeutralColour)
            << "cell " << r << col;
      }
  }
}

TEST(ZoomCells, TopLeftAndBottomRightCorners) {
  const NamedPicture big(650, 650);
  ZoomCells cells;
  ComputeZoomCells(big.View(), 0, 0, cells);
  int cream = 0;
  for (uint32_t c : cells) cream += c == ZoomNeutralColour;
  // At the top-left corner the last five rows and columns of cells, offsets 0 to +4, are inside
  // the picture: 5 x 5 = 25 cells have a colour.
  EXPECT_EQ(cream, 81 - 25);
  EXPECT_EQ(cells[4 * 9 + 4], NamedPicture::Name(0, 0));  // Pn55
  EXPECT_EQ(cells[8 * 9 + 8], NamedPicture::Name(4, 4));  // Pn99

  // The same cells are filled again, so a cell the call left alone would still show the first
  // corner's value.
  ComputeZoomCells(big.View(), 649, 649, cells);
  EXPECT_EQ(cells[4 * 9 + 4], NamedPicture::Name(649, 649));
  EXPECT_EQ(cells[0], NamedPicture::Name(645, 645));
  for (int32_t i = 0; i < 81; ++i)
    if (i / 9 >= 5 || i % 9 >= 5) {
      EXPECT_EQ(cells[size_t(i)], ZoomNeutralColour) << i;
    }
}

TEST(ZoomCells, NoPictureIsAllCream) {
  ZoomCells cells;
  ComputeZoomCells({}, 0, 0, cells);
  for (uint32_t c : cells) EXPECT_EQ(c, ZoomNeutralColour);
}

// ---- histogram charts ----

// Column by column, one vertical line per column, as the charts are meant to
// be drawn.
std::vector<uint32_t> NaiveChart(HistogramChart chart, const std::vector<uint32_t>& counts, int32_t w, int32_t h) {
  const int32_t bins = int32_t(counts.size());
  std::vector<int32_t> v(size_t(bins), 0);
  int32_t m = 0;
  for (int32_t i = 0; i < bins; ++i) {
    // An empty bin is skipped because ln 0 is minus infinity. A count of 1 gives ln 1 = 0, so it
    // has no height either.
    if (counts[size_t(i)] > 0) v[size_t(i)] = int32_t(std::nearbyint(std::log(double(counts[size_t(i)]))));
    m = std::max(m, v[size_t(i)]);
  }
  // The tallest bar leaves about a tenth of the height free: for h = 96, 9.6 rounds to 10 and the
  // bar reaches 86.
  const int32_t target = h - int32_t(std::nearbyint(h * 0.1));
  // When no bin scores above 0 there is nothing to scale by, and dividing by m would give no
  // usable number.
  for (int32_t& x : v) x = m == 0 ? 0 : int32_t(std::nearbyint(x * (double(target) / m)));
  std::vector<uint32_t> out(size_t(w) * size_t(h), 0xFF000000u | 0xE6F8FFu);
  double pos = 0.0;
  // The hue chart has 361 bins, 0 to 360, and the others 101, so the position runs over 360 or 100
  // steps across the width.
  const double step = (chart == HistogramChart::Hue ? 360.0 : 100.0) / w;
  for (int32_t x = 0; x < w; ++x) {
    // Rounds to the nearest bin, so the first and last bins get about half the columns of an inner
    // one.
    const int32_t b = int32_t(std::nearbyint(pos));
    uint8_t r = 174, g = 174, bl = 174;
    if (chart == HistogramChart::Hue) HslToRgb(b, 100, 40, r, g, bl);
    if (chart == HistogramChart::Lightness) HslToRgb(0, 0, b, r, g, bl);
    for (int32_t y = h - v[size_t(b)]; y < h; ++y)
      out[size_t(y * w + x)] = 0xFF000000u | r | uint32_t(g) << 8 | uint32_t(bl) << 16;
    // Added up column by column rather than computed as x * step, because the sums can differ in
    // the last bits and a column near a half could then change bins.
    pos = pos + step;
  }
  return out;
}

// The words start at 0, not at an opaque colour, so a pixel DrawChart fails to paint shows up in
// the comparisons.
std::vector<uint32_t> Draw(HistogramChart chart, const std::vector<uint32_t>& counts) {
  std::vector<uint32_t> words(size_t(HistogramWidth) * HistogramHeight, 0);
  DrawChart(chart, counts.data(), words.data(), HistogramWidth, HistogramWidth, HistogramHeight);
  return words;
}

const HistogramChart kCharts[] = {HistogramChart::Hue, HistogramChart::Saturation, HistogramChart::Lightness};

TEST(Histogram, BarHeightsOnTheLogScale) {
  // ln 2 rounds to 1, ln 211250 to 12, ln 422500 to 13: the tallest bar
  // reaches 86 and the others scale by 86 / 13.
  std::vector<uint32_t> counts(101, 0);
  counts[0] = 1;
  counts[1] = 2;
  counts[2] = 211250;
  counts[3] = 422500;
  std::vector<int32_t> heights(101);
  BarHeights(counts.data(), 101, HistogramHeight, heights.data());
  // Bin 0 holds one pixel and bin 4 none, and both end at height 0.
  EXPECT_EQ(heights[0], 0);
  EXPECT_EQ(heights[1], 7);   // Round(6.615...)
  EXPECT_EQ(heights[2], 79);  // Round(79.38...)
  EXPECT_EQ(heights[3], 86);
  EXPECT_EQ(heights[4], 0);
}

TEST(Histogram, EqualsTheColumnByColumnDrawing) {
  // A fixed seed, used without the library's distributions, gives the same counts on each
  // platform, so a failing round can be repeated.
  std::mt19937 random(7);
  for (HistogramChart chart : kCharts)
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(round);
      std::vector<uint32_t> counts(size_t(ChartBins(chart)));
      // Odd rounds reach up to the pixel count of a 650 x 650 picture. Even rounds stay below 40,
      // where the logs round to at most 4 and one step is worth many rows.
      const uint32_t limit = round % 2 ? 422500 : 40;
      for (uint32_t& c : counts) c = random() % 3 == 0 ? 0 : uint32_t(random() % limit);
      ASSERT_EQ(Draw(chart, counts), NaiveChart(chart, counts, HistogramWidth, HistogramHeight));
    }
}

// One colour, pure red: H 0, S 100, L 50, full-height bars in that bin's columns only.
TEST(Histogram, OneColourGivesFullBarsInItsColumns) {
  // ln 422500 rounds to 13, but with one bin filled it is also the maximum, so the bar takes the
  // full 86 rows whatever the count.
  const uint32_t n = 650 * 650;
  const struct {
    HistogramChart chart;
    int32_t bin;
    int32_t first, last;  // the bin's columns
  } cases[] = {
      {HistogramChart::Hue, 0, 0, 1},
      {HistogramChart::Saturation, 100, 765, 767},
      {HistogramChart::Lightness, 50, 381, 387},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.chart));
    std::vector<uint32_t> counts(size_t(ChartBins(c.chart)), 0);
    counts[size_t(c.bin)] = n;
    const std::vector<uint32_t> words = Draw(c.chart, counts);
    const uint32_t bar = 0xFF000000u | BarColour(c.chart, c.bin);
    for (int32_t x = 0; x < HistogramWidth; ++x) {
      const bool inBin = x >= c.first && x <= c.last;
      for (int32_t y = 0; y < HistogramHeight; ++y) {
        const uint32_t expected = inBin && y >= HistogramHeight - 86 ? bar : 0xFF000000u | HistogramBackground;
        ASSERT_EQ(words[size_t(y * HistogramWidth + x)], expected) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(BarColour(HistogramChart::Hue, 0), 0x0000CCu);  // HslToRgb(0, 100, 40)
  EXPECT_EQ(BarColour(HistogramChart::Saturation, 3), 0xAEAEAEu);
  EXPECT_EQ(BarColour(HistogramChart::Lightness, 100), 0xFFFFFFu);
}

// A single pixel, and an empty image extent, leave only the background.
TEST(Histogram, OnePixelOrNoneShowsNoBar) {
  for (const uint32_t count : {1u, 0u})
    for (HistogramChart chart : kCharts) {
      SCOPED_TRACE(count);
      std::vector<uint32_t> counts(size_t(ChartBins(chart)), 0);
      // With a single count of 1 or 0 the largest log is 0, which is the case where the scale has
      // no divisor.
      counts[7] = count;
      for (uint32_t w : Draw(chart, counts)) ASSERT_EQ(w, 0xFF000000u | HistogramBackground);
    }
}

// Every hue bin appears in two or three neighbouring columns, bin 360 only
// in the last column; saturation bins 0 and 100 cover 4 and 3 columns.
TEST(Histogram, ColumnsOfEachBin) {
  for (HistogramChart chart : kCharts) {
    const int32_t bins = ChartBins(chart);
    std::vector<int32_t> columns(size_t(bins), 0);
    for (int32_t b = 0; b < bins; ++b) {
      std::vector<uint32_t> counts(size_t(bins), 0);
      // Alone in its chart, a bin of 1000 is drawn at full height, so looking at the bottom row is
      // enough to find its columns.
      counts[size_t(b)] = 1000;
      const std::vector<uint32_t> words = Draw(chart, counts);
      for (int32_t x = 0; x < HistogramWidth; ++x)
        columns[size_t(b)] += words[size_t((HistogramHeight - 1) * HistogramWidth + x)] != (0xFF000000u | HistogramBackground);
    }
    if (chart == HistogramChart::Hue) {
      // A column advances 360 / 768 = 0.46875 of a bin, so a bin spans 2.13 columns: two or three
      // once rounded.
      for (int32_t b = 0; b < 360; ++b) EXPECT_TRUE(columns[size_t(b)] == 2 || columns[size_t(b)] == 3) << b;
      EXPECT_EQ(columns[360], 1);
    } else {
      // A column advances 100 / 768 = 0.1302. Columns 0 to 3 stay at or below 0.39 and round to
      // bin 0, and column 4, at 0.52, already belongs to bin 1.
      EXPECT_EQ(columns[0], 4);
      EXPECT_EQ(columns[100], 3);
      for (int32_t b = 0; b <= 100; ++b) EXPECT_TRUE(columns[size_t(b)] >= 3 && columns[size_t(b)] <= 8) << b;
    }
  }
}

}  // namespace
