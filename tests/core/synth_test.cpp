// The synthetic images: the gradients, the hue bands and the colour charts,
// each record of WorkImage checked against the drawing steps written out
// pixel by pixel with the literal conversions, at several picture sizes; the
// drawn and painted extents, the events, and the pictures too small to draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "colour/hsl.h"
#include "colour/round.h"
#include "image/frame.h"
#include "image/pixel.h"
#include "synth/colour_chart.h"
#include "synth/gradients.h"

namespace {

using Buffer = std::vector<PixelRec>;

Buffer Copy(const ImageBuffer& b) { return Buffer(b, b + BufferSize); }

// Index of the first differing record, or -1.
long FirstDifference(const ImageBuffer& b, const Buffer& expected) {
  for (long i = 0; i < BufferSize; ++i)
    if (std::memcmp(&b[i], &expected[i], sizeof(PixelRec)) != 0) return i;
  return -1;
}

// The picture's extent, the events handled, what was painted, and any call of
// the operation frame (which the synthetic images never use).
class SynthHost final : public FrameHost {
 public:
  SynthHost(int w, int h) : w_(w), h_(h) {}
  bool ProcessEvents() override {
    ++pumps;
    return pumps < stopAfter;
  }
  void SetControlsEnabled(bool) override { ++frameCalls; }
  int32_t ImageWidth() override { return w_; }
  int32_t ImageHeight() override { return h_; }
  void ShowProgress() override { ++frameCalls; }
  void SetProgressCell(int32_t, uint32_t) override { ++frameCalls; }
  void HideProgress() override { ++frameCalls; }
  void PaintWorkImage(int32_t w, int32_t h) override {
    ++paints;
    paintedW = w;
    paintedH = h;
    pumpsBeforePaint = pumps;
  }

  int pumps = 0, paints = 0, frameCalls = 0, pumpsBeforePaint = -1;
  int paintedW = -1, paintedH = -1;
  int stopAfter = 1 << 30;  // ProcessEvents says "closing" from this call on

 private:
  int w_, h_;
};

// ---- the naive references ----

void PutHsl(Buffer& b, int x, int y, int h, int s, int l) {
  PixelRec& p = b[x * MaxSide + y];
  uint8_t r, g, bl;
  HslToRgbLiteral(h, s, l, r, g, bl);
  p.colour = uint32_t(r) + uint32_t(g) * 256 + uint32_t(bl) * 65536;
  p.r = r;
  p.g = g;
  p.b = bl;
  p.h = h;
  p.s = s;
  p.l = l;
}

int RoundEven(double v) { return int(std::nearbyint(v)); }

// HslGradient kind over a W x H picture, as its table and steps say.
Buffer ReferenceGradient(Buffer b, int kind, int W, int H) {
  if (W < 2 || H < 2) return b;
  const double spectrum = 360.0 / (W - 1), sextant = 60.0 / (W - 1);
  const double across = 100.0 / (W - 1), down = 100.0 / (H - 1);
  double h = 156, s = 100, l = kind == 5 ? 100 : 50;
  for (int y = 0; y <= H - 2; ++y) {
    switch (kind) {
      case 1: h = 0; break;
      case 2: s = 100; break;
      case 3: l = 100; break;
      case 4: h = 0; break;
      case 5: h = 0; break;
      case 6: l = 100; break;
      default: h = 60.0 * (kind - 7), s = 50, l = 50; break;
    }
    for (int x = 0; x <= W - 2; ++x) {
      PutHsl(b, x, y, RoundEven(h), RoundEven(s), RoundEven(l));
      switch (kind) {
        case 1: case 4: case 5: h += spectrum; break;
        case 2: s -= across; break;
        case 3: case 6: l -= across; break;
        default: h += sextant; break;
      }
    }
    if (kind == 4 || kind == 6) s -= down;
    if (kind == 5) l -= down;
  }
  return b;
}

Buffer ReferenceBand(Buffer b, int base, int W, int H) {
  if (W < 2 || H < 2) return b;
  const double hueStep = 59.0 / (W - 1), lightStep = 100.0 / (H - 1);
  double l = 100;
  for (int y = 0; y <= H - 1; ++y) {
    double h = base;
    for (int x = 0; x <= W - 2; ++x) {
      PutHsl(b, x, y, RoundEven(h), 100, RoundEven(l));
      h += hueStep;
    }
    l -= lightStep;
  }
  return b;
}

struct LayoutRef {
  int left, colPitch, cellW, colMargin, top, rowPitch, cellH, rowMargin, hueStep, hueLimit, s0, sStep,
      l0, lStep;
};
const LayoutRef kRef[2] = {
    {10, 107, 96, 81, 8, 42, 34, 2, 4, 359, 90, -4, 80, -10},
    {7, 64, 58, 22, 5, 36, 23, 2, 2, 360, 100, -5, 80, -6},
};

// A white (W - 1) x (H - 1) chart, its cells filled, copied with RgbToHsl.
Buffer ReferenceChart(Buffer b, int layout, int W, int H, int* cells = nullptr) {
  if (cells) *cells = 0;
  if (W < 2 || H < 2) return b;
  const LayoutRef& c = kRef[layout];
  const int cw = W - 1, ch = H - 1;
  std::vector<uint32_t> chart(size_t(cw) * ch, 0xFFFFFF);
  int hue = 0;
  for (int y0 = c.top; y0 <= H - c.rowMargin; y0 += c.rowPitch) {
    int s = c.s0, l = c.l0;
    for (int x0 = c.left; x0 <= W - c.colMargin; x0 += c.colPitch) {
      if (hue <= c.hueLimit) {
        uint8_t r, g, bl;
        HslToRgbLiteral(hue, s, l, r, g, bl);
        for (int y = y0; y < y0 + c.cellH; ++y)
          for (int x = x0; x < x0 + c.cellW; ++x)
            if (x < cw && y < ch) chart[size_t(y) * cw + x] = r | g << 8 | bl << 16;
        if (cells) ++*cells;
        hue += c.hueStep;
        s += c.sStep;
        l += c.lStep;
      }
    }
  }
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      PixelRec& p = b[x * MaxSide + y];
      const uint32_t word = chart[size_t(y) * cw + x];
      p.colour = word;
      p.r = word & 255;
      p.g = (word >> 8) & 255;
      p.b = (word >> 16) & 255;
      RgbToHslLiteral(p.r, p.g, p.b, p.h, p.s, p.l);
    }
  return b;
}

struct Size {
  int w, h;
};
const Size kSizes[] = {{650, 650}, {650, 488}, {488, 650}, {2, 2},  {3, 2},   {2, 3},  {91, 10},
                       {29, 7},    {90, 9},    {28, 6},    {7, 91}, {1, 650}, {650, 1}, {1, 1},
                       {0, 0},     {1, 2},     {2, 1}};

// What entry e of the gradient menus draws: kind, or a band's base (-1 if none).
struct Entry {
  int kind, base;
};
const Entry kEntries[GradientEntryCount] = {
    {3, -1},  {2, -1},   {6, -1},   {0, 0},    {0, 60},   {0, 120},  {0, 180},  {0, 240},  {0, 300},
    {1, -1},  {4, -1},   {5, -1},   {7, -1},   {8, -1},   {9, -1},   {10, -1},  {11, -1},  {12, -1},
};

// Every test starts from buffers full of a marker, so that a record written
// outside the drawn area, a field forgotten or the spare byte touched shows.
class Synth : public testing::Test {
 protected:
  void SetUp() override {
    std::memset(MemImage, 0xA5, sizeof(ImageBuffer));
    std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
  }

  static uint32_t Colour(int x, int y) { return At(WorkImage, x, y).colour; }
  static uint32_t Word(int r, int g, int b) { return ColourWord(uint8_t(r), uint8_t(g), uint8_t(b)); }
  static int StoredH(int x, int y) { return At(WorkImage, x, y).h; }
};

// ---- every image against its reference ----

TEST_F(Synth, GradientEntriesMatchTheStepsAtEverySize) {
  const Buffer marker = Copy(WorkImage);
  const Buffer mem = Copy(MemImage);
  for (const Size& size : kSizes)
    for (int e = 0; e < GradientEntryCount; ++e) {
      SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << ", entry " << e);
      std::memcpy(WorkImage, marker.data(), sizeof(ImageBuffer));
      SynthHost host(size.w, size.h);
      const bool drew = GradientEntry(host, e);
      const Entry& entry = kEntries[e];
      const Buffer expected = entry.base < 0 ? ReferenceGradient(marker, entry.kind, size.w, size.h)
                                             : ReferenceBand(marker, entry.base, size.w, size.h);
      const long diff = FirstDifference(WorkImage, expected);
      ASSERT_EQ(diff, -1) << "column " << diff / MaxSide << ", row " << diff % MaxSide;
      EXPECT_EQ(FirstDifference(MemImage, mem), -1);
      EXPECT_EQ(host.frameCalls, 0);
      const bool drawable = size.w >= 2 && size.h >= 2;
      EXPECT_EQ(drew, drawable);
      if (!drawable) {
        EXPECT_EQ(host.paints, 0);
        EXPECT_EQ(host.pumps, 0);
        continue;
      }
      // One column short; one row short too except for the bands; events
      // after every drawn row, then one paint of the drawn extent.
      const int rows = entry.base < 0 ? size.h - 1 : size.h;
      EXPECT_EQ(host.paints, 1);
      EXPECT_EQ(host.paintedW, size.w - 1);
      EXPECT_EQ(host.paintedH, rows);
      EXPECT_EQ(host.pumpsBeforePaint, rows);
      EXPECT_EQ(host.pumps, rows);
    }
}

TEST_F(Synth, ChartsMatchTheirLayoutAtEverySize) {
  const Buffer marker = Copy(WorkImage);
  const Buffer mem = Copy(MemImage);
  for (const Size& size : kSizes)
    for (int layout = 0; layout < 2; ++layout) {
      SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << ", layout " << layout);
      std::memcpy(WorkImage, marker.data(), sizeof(ImageBuffer));
      SynthHost host(size.w, size.h);
      const bool drew = ColourChart(host, layout);
      const long diff = FirstDifference(WorkImage, ReferenceChart(marker, layout, size.w, size.h));
      ASSERT_EQ(diff, -1) << "column " << diff / MaxSide << ", row " << diff % MaxSide;
      EXPECT_EQ(FirstDifference(MemImage, mem), -1);
      EXPECT_EQ(host.frameCalls, 0);
      const bool drawable = size.w >= 2 && size.h >= 2;
      EXPECT_EQ(drew, drawable);
      // Drawn in one pass without events, then painted at (W - 1) x (H - 1).
      EXPECT_EQ(host.pumps, 0);
      EXPECT_EQ(host.paints, drawable ? 1 : 0);
      if (drawable) {
        EXPECT_EQ(host.paintedW, size.w - 1);
        EXPECT_EQ(host.paintedH, size.h - 1);
      }
    }
}

TEST_F(Synth, OtherKindsBasesAndLayoutsDrawNothing) {
  const Buffer marker = Copy(WorkImage);
  SynthHost host(650, 650);
  EXPECT_FALSE(HslGradient(host, 0));
  EXPECT_FALSE(HslGradient(host, 13));
  EXPECT_FALSE(HueLightnessBand(host, -60));
  EXPECT_FALSE(HueLightnessBand(host, 360));
  EXPECT_FALSE(GradientEntry(host, -1));
  EXPECT_FALSE(GradientEntry(host, GradientEntryCount));
  EXPECT_FALSE(ColourChart(host, -1));
  EXPECT_FALSE(ColourChart(host, 2));
  EXPECT_EQ(host.paints + host.pumps, 0);
  EXPECT_EQ(FirstDifference(WorkImage, marker), -1);
}

// The program closing during a gradient: the rows stop, nothing is painted.
TEST_F(Synth, ClosingStopsAGradientAfterItsRow) {
  SynthHost host(650, 650);
  host.stopAfter = 3;
  EXPECT_TRUE(HslGradient(host, 1));
  EXPECT_EQ(host.pumps, 3);
  EXPECT_EQ(host.paints, 0);
  EXPECT_EQ(Colour(0, 2), Word(255, 0, 0));
  EXPECT_EQ(At(WorkImage, 0, 3).colour, 0x5A5A5A5Au);
}

// ---- the gradients' own cases, on the full picture ----

TEST_F(Synth, FullSpectrum) {
  SynthHost host(650, 650);
  ASSERT_TRUE(HslGradient(host, 1));
  for (int y = 0; y < 649; ++y) {
    ASSERT_EQ(Colour(0, y), Word(255, 0, 0)) << y;
    ASSERT_EQ(StoredH(648, y), 359) << y;
    for (int x = 0; x < 649; ++x) ASSERT_EQ(Colour(x, y), Colour(x, 0)) << x << "," << y;
  }
  // The last column and row are not drawn.
  EXPECT_EQ(At(WorkImage, 649, 0).colour, 0x5A5A5A5Au);
  EXPECT_EQ(At(WorkImage, 0, 649).colour, 0x5A5A5A5Au);
}

TEST_F(Synth, SextantRampsEndsAndHue360) {
  SynthHost host(650, 650);
  ASSERT_TRUE(HslGradient(host, 7));
  EXPECT_EQ(Colour(0, 0), Word(192, 64, 64));
  EXPECT_EQ(StoredH(648, 0), 60);
  EXPECT_EQ(Colour(648, 0), Word(192, 192, 64));

  ASSERT_TRUE(HslGradient(host, 12));
  EXPECT_EQ(StoredH(643, 10), 359);
  for (int x = 644; x <= 648; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(StoredH(x, 10), 360);
    EXPECT_EQ(At(WorkImage, x, 10).s, 50);
    EXPECT_EQ(At(WorkImage, x, 10).l, 50);
    EXPECT_EQ(Colour(x, 10), Word(192, 64, 64));
  }
}

TEST_F(Synth, LightnessAndSaturationRamps) {
  SynthHost host(650, 650);
  ASSERT_TRUE(HslGradient(host, 3));
  EXPECT_EQ(Colour(0, 5), Word(255, 255, 255));
  EXPECT_EQ(At(WorkImage, 648, 5).l, 0);
  EXPECT_EQ(Colour(648, 5), Word(0, 0, 0));

  ASSERT_TRUE(HslGradient(host, 2));
  const PixelRec& p = At(WorkImage, 0, 0);
  EXPECT_EQ(p.h, 156);
  EXPECT_EQ(p.s, 100);
  EXPECT_EQ(p.l, 50);
  EXPECT_EQ(p.colour, Word(0, 255, 153));
  // Stored values are the requested ones, not RgbToHsl of the bytes.
  EXPECT_EQ(p.spare, 0x5A);

  ASSERT_TRUE(HslGradient(host, 6));
  EXPECT_EQ(Colour(0, 0), Word(255, 255, 255));
  EXPECT_EQ(Colour(648, 0), Word(0, 0, 0));
  for (int x = 0; x < 649; ++x) {
    const PixelRec& q = At(WorkImage, x, 648);
    ASSERT_EQ(q.s, 0) << x;
    ASSERT_TRUE(q.r == q.g && q.g == q.b) << x;
    if (x > 0) {
      ASSERT_LE(q.r, At(WorkImage, x - 1, 648).r) << x;
    }
  }
  EXPECT_EQ(Colour(0, 648), Word(255, 255, 255));
  EXPECT_EQ(Colour(648, 648), Word(0, 0, 0));
}

TEST_F(Synth, HueBandByLightness) {
  SynthHost host(650, 650);
  ASSERT_TRUE(HueLightnessBand(host, 0));
  for (int x = 0; x < 649; ++x) {
    ASSERT_EQ(Colour(x, 0), Word(255, 255, 255)) << x;
    ASSERT_EQ(Colour(x, 649), Word(0, 0, 0)) << x;  // H rows: the last row is drawn
  }
  EXPECT_EQ(At(WorkImage, 0, 324).l, 50);
  EXPECT_EQ(Colour(0, 324), Word(255, 0, 0));
  EXPECT_EQ(StoredH(648, 324), 59);
  EXPECT_EQ(Colour(648, 324), Word(255, 251, 0));
  EXPECT_EQ(At(WorkImage, 649, 324).colour, 0x5A5A5A5Au);

  ASSERT_TRUE(HueLightnessBand(host, 300));
  EXPECT_EQ(StoredH(648, 324), 359);  // never 360
}

// ---- the charts' own cases ----

// The cells crossing the row through the middle of each row of cells.
std::vector<int> CellsPerRow(int layout, int W, int H) {
  const LayoutRef& c = kRef[layout];
  std::vector<int> counts;
  for (int y0 = c.top; y0 <= H - c.rowMargin; y0 += c.rowPitch) {
    const int y = y0 + c.cellH / 2;
    int runs = 0;
    bool inCell = false;
    for (int x = 0; x < W - 1; ++x) {
      const bool coloured = y < H - 1 && At(WorkImage, x, y).colour != 0xFFFFFFu;
      if (coloured && !inCell) ++runs;
      inCell = coloured;
    }
    counts.push_back(runs);
  }
  return counts;
}

TEST_F(Synth, Chart6x15AtFullSize) {
  SynthHost host(650, 650);
  ASSERT_TRUE(ColourChart(host, 0));
  std::vector<int> rows(15, 6);
  rows.push_back(0);  // a sixteenth row fits, but its hues pass 359
  EXPECT_EQ(CellsPerRow(0, 650, 650), rows);
  int cells = 0;
  ReferenceChart(Copy(WorkImage), 0, 650, 650, &cells);
  EXPECT_EQ(cells, 90);

  EXPECT_EQ(Colour(10, 8), Word(250, 158, 158));
  EXPECT_EQ(Colour(105, 41), Word(250, 158, 158));
  EXPECT_EQ(Colour(545, 8), Word(130, 59, 23));
  uint8_t r, g, b;
  HslToRgbLiteral(24, 90, 80, r, g, b);
  EXPECT_EQ(Colour(10, 50), Word(r, g, b));
  EXPECT_EQ(Colour(545 + 95, 8 + 14 * 42 + 33), Word(130, 23, 30));
  // Margins and gaps stay white; white stores H 0, S 0, L 100.
  for (const auto& [x, y] : {std::pair{0, 0}, {9, 8}, {106, 8}, {116, 20}, {10, 42}, {10, 49}, {641, 8},
                             {648, 648}, {10, 640}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    const PixelRec& p = At(WorkImage, x, y);
    EXPECT_EQ(p.colour, 0xFFFFFFu);
    EXPECT_EQ(p.r + p.g + p.b, 765);
    EXPECT_EQ(p.h, 0);
    EXPECT_EQ(p.s, 0);
    EXPECT_EQ(p.l, 100);
  }
  // A cell's pixels store RgbToHsl of its bytes.
  const PixelRec& p = At(WorkImage, 20, 20);
  int h, s, l;
  RgbToHslLiteral(250, 158, 158, h, s, l);
  EXPECT_EQ(p.h, h);
  EXPECT_EQ(p.s, s);
  EXPECT_EQ(p.l, l);
}

TEST_F(Synth, Chart10x18AtFullSize) {
  SynthHost host(650, 650);
  ASSERT_TRUE(ColourChart(host, 1));
  EXPECT_EQ(CellsPerRow(1, 650, 650), std::vector<int>(18, 10));
  EXPECT_EQ(Colour(7, 5), Word(255, 153, 153));
  EXPECT_EQ(Colour(7 + 9 * 64, 5 + 17 * 36), Word(103, 30, 32));
  EXPECT_EQ(Colour(7 + 9 * 64 + 57, 5 + 17 * 36 + 22), Word(103, 30, 32));
  EXPECT_EQ(Colour(7 + 9 * 64 + 58, 5 + 17 * 36), 0xFFFFFFu);
  EXPECT_EQ(Colour(0, 0), 0xFFFFFFu);
}

TEST_F(Synth, ChartsTooSmallForACellAreWhite) {
  struct Case {
    int layout, w, h;
    bool oneCell;
  };
  const Case cases[] = {
      {0, 90, 650, false}, {0, 91, 650, true}, {0, 650, 9, false}, {0, 650, 10, true}, {0, 91, 10, true},
      {1, 28, 650, false}, {1, 29, 650, true}, {1, 650, 6, false}, {1, 650, 7, true},  {1, 29, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", " << c.w << " x " << c.h);
    SynthHost host(c.w, c.h);
    ASSERT_TRUE(ColourChart(host, c.layout));
    bool anyColour = false;
    for (int y = 0; y < c.h - 1; ++y)
      for (int x = 0; x < c.w - 1; ++x) anyColour |= At(WorkImage, x, y).colour != 0xFFFFFFu;
    EXPECT_EQ(anyColour, c.oneCell);
    const LayoutRef& ref = kRef[c.layout];
    if (c.oneCell) {
      EXPECT_NE(Colour(ref.left, ref.top), 0xFFFFFFu);
    }
  }
}

}  // namespace
