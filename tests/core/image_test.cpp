// The buffers, the transfers and the statistics.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "colour/round.h"
#include "image/pixel.h"
#include "image/record_rows.h"
#include "image/statistics.h"
#include "image/transfer.h"

namespace {

// Checks the shared image buffers by sending small pictures or random bytes through capture,
// recall, memorise, the row store and the statistics, then comparing the results with fixed values
// or a plain per-pixel loop. Pictures start as row-major words with red in the low byte, while the
// buffers hold records column by column, so the tests cross between the two layouts. The buffers
// are globals that outlive a test, so a test first writes the records whose contents it checks.
// Event pumps are passed in only to count calls or to do nothing.
constexpr uint32_t Word(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// A shown picture of w x h words, each with the opaque top byte the display adds.
std::vector<uint32_t> Shown(int w, int h, uint32_t (*colour)(int x, int y)) {
  std::vector<uint32_t> words(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) words[size_t(y) * w + x] = colour(x, y) | 0xFF000000u;
  return words;
}

// Shown packs its rows without gaps, so the same w is passed twice.
void Capture(const std::vector<uint32_t>& words, int w, int h) {
  NullPump pump;
  CaptureImage(words.data(), w, w, h, pump);
}

class CountingPump final : public EventPump {
 public:
  // The comma operator counts the call and still returns true, so the work being measured runs to
  // its end.
  bool ProcessEvents() override { return ++calls, true; }
  int calls = 0;
};

TEST(PixelRec, LayoutAndAddressing) {
  // The tests compare and fill records as raw bytes, so the size and the field offsets have to
  // stay exactly these.
  EXPECT_EQ(sizeof(PixelRec), 20u);
  EXPECT_EQ(offsetof(PixelRec, r), 4u);
  EXPECT_EQ(offsetof(PixelRec, h), 8u);
  EXPECT_EQ(offsetof(PixelRec, l), 16u);
  // The buffer is column-major: (3, 5) is record 3 * 650 + 5 = 1955. Neighbours down a column are
  // adjacent, while neighbours along a row lie 650 records apart.
  EXPECT_EQ(&At(WorkImage, 3, 5), &WorkImage[3 * 650 + 5]);
}

TEST(Capture, FillsAllThreeBuffersWithHsl) {
  // Over 7 x 3 the channels stay within a byte (at most 180, 200 and 255) and follow different
  // formulas, so swapped channels or axes would show.
  const auto words = Shown(7, 3, [](int x, int y) { return Word(x * 30, y * 100, 255 - x); });
  CountingPump pump;
  CaptureImage(words.data(), 7, 7, 3, pump);
  EXPECT_EQ(pump.calls, 3);  // once per row
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      const PixelRec& o = At(OrigImage, x, y);
      // Shown set the top byte to 0xFF; equality with the bare Word proves that capture drops it.
      EXPECT_EQ(o.colour, Word(x * 30, y * 100, 255 - x));
      EXPECT_EQ(o.r, x * 30);
      EXPECT_EQ(o.g, y * 100);
      EXPECT_EQ(o.b, 255 - x);
      int h, s, l;
      RgbToHslLiteral(o.r, o.g, o.b, h, s, l);
      EXPECT_EQ(o.h, h);
      EXPECT_EQ(o.s, s);
      EXPECT_EQ(o.l, l);
      EXPECT_EQ(o.spare, 0);
      EXPECT_EQ(std::memcmp(&o, &At(MemImage, x, y), sizeof o), 0);
      EXPECT_EQ(std::memcmp(&o, &At(WorkImage, x, y), sizeof o), 0);
    }
}

TEST(Capture, HueJustUnderAFullTurnIsStoredAs360) {
  // The hue is 60 * (0 - 1) / 255, about -0.24 degrees, which a full turn brings to 359.76.
  // Rounding gives 360, and it is not wrapped to 0, so stored hues span 361 values.
  Capture(Shown(1, 1, [](int, int) { return Word(255, 0, 1); }), 1, 1);
  EXPECT_EQ(At(OrigImage, 0, 0).h, 360);
  EXPECT_EQ(At(MemImage, 0, 0).h, 360);
  EXPECT_EQ(At(WorkImage, 0, 0).h, 360);
}

TEST(Transfers, PaintRecallAndMemorise) {
  Capture(Shown(650, 650, [](int x, int y) { return Word(x % 256, y % 256, (x + y) % 256); }), 650, 650);
  // An operation's result in WorkImage, then MemImage differs from it.
  for (int i = 0; i < BufferSize; ++i) SetPixel(WorkImage[i], 1, 2, 3);
  std::vector<uint32_t> surface(650 * 650);
  for (int y = 0; y < 650; ++y) PaintBufferRow(surface.data() + y * 650, y, 650);
  // Every record holds the same colour here, so any index would do; painting puts the opaque top
  // byte back.
  EXPECT_EQ(surface[12345], Word(1, 2, 3) | 0xFF000000u);

  // Memorise copies the whole buffer, whatever the image extent.
  CopyWorkToMem();
  // SetPixel touched WorkImage only, so MemImage can match it only through the copy.
  EXPECT_EQ(std::memcmp(MemImage, WorkImage, sizeof(ImageBuffer)), 0);

  // Recall restores the captured image over W x H into MemImage and WorkImage.
  RecallOriginalBuffers(650, 650);
  for (int y = 0; y < 650; ++y) PaintOriginalRow(surface.data() + y * 650, y, 650);
  EXPECT_EQ(std::memcmp(MemImage, OrigImage, sizeof(ImageBuffer)), 0);
  EXPECT_EQ(std::memcmp(WorkImage, OrigImage, sizeof(ImageBuffer)), 0);
  // The surface is row-major, so this is x = 20, y = 10, and the pattern gives (20, 10, 20 + 10).
  EXPECT_EQ(surface[10 * 650 + 20], Word(20, 10, 30) | 0xFF000000u);
}

TEST(Transfers, RecallLeavesRecordsOutsideTheExtent) {
  for (int i = 0; i < BufferSize; ++i) SetPixel(MemImage[i], 9, 9, 9);
  Capture(Shown(4, 2, [](int, int) { return Word(200, 0, 0); }), 4, 2);
  RecallOriginalBuffers(4, 2);
  // (3, 1) is the last pixel inside the 4 x 2 extent; (4, 1) and (0, 2) are the first ones past
  // its right and bottom edges. Their 9 survives only if both capture and recall leave them alone.
  EXPECT_EQ(At(MemImage, 3, 1).r, 200);
  EXPECT_EQ(At(MemImage, 4, 1).r, 9);
  EXPECT_EQ(At(MemImage, 0, 2).r, 9);
}

// Recall copies whole blocks with streaming stores where the processor has
// them, and the rest byte by byte: every extent's records must come out as
// OrigImage's, bytes that fall between the blocks too, and nothing past it.
TEST(Transfers, RecallCopiesExactlyTheExtent) {
  // A height of 650 makes the copied columns run on without a gap, while 649 leaves one untouched
  // record after each column, which a copy running too far would overwrite.
  const std::pair<int, int> extents[] = {{1, 1}, {2, 1}, {1, 2}, {7, 3}, {13, 650}, {650, 1},
                                         {649, 650}, {650, 649}, {650, 650}};
  std::mt19937 random(24);
  auto* orig = reinterpret_cast<unsigned char*>(OrigImage);
  for (size_t i = 0; i < sizeof(ImageBuffer); ++i) orig[i] = uint8_t(random());
  for (const auto& [w, h] : extents) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    // Each target gets its own fill byte, so an overwritten record outside the extent shows in
    // either buffer.
    std::memset(MemImage, 0xA5, sizeof(ImageBuffer));
    std::memset(WorkImage, 0x5A, sizeof(ImageBuffer));
    RecallOriginalBuffers(w, h);
    // Mismatches are counted rather than expected one by one, so a broken copy gives one failure
    // per extent instead of up to 845,000.
    int wrong = 0;
    for (int x = 0; x < MaxSide; ++x)
      for (int y = 0; y < MaxSide; ++y) {
        const bool inside = x < w && y < h;
        PixelRec mem, work;
        std::memset(&mem, 0xA5, sizeof mem);
        std::memset(&work, 0x5A, sizeof work);
        const PixelRec& m = inside ? At(OrigImage, x, y) : mem;
        const PixelRec& k = inside ? At(OrigImage, x, y) : work;
        wrong += std::memcmp(&At(MemImage, x, y), &m, sizeof m) != 0;
        wrong += std::memcmp(&At(WorkImage, x, y), &k, sizeof k) != 0;
      }
    EXPECT_EQ(wrong, 0);
  }
  // Clears the random bytes so that they don't reach later tests through the globals.
  std::memset(OrigImage, 0, sizeof(ImageBuffer));
  std::memset(MemImage, 0, sizeof(ImageBuffer));
  std::memset(WorkImage, 0, sizeof(ImageBuffer));
}

// A row of records stored at once, against StoreRecord one by one: every
// width around the sixteen-record blocks, the spare bytes and the records
// of the rows above and below left as they were.
TEST(RecordRows, StoreColourRecordsAsOneByOne) {
  std::mt19937 random(7);
  std::vector<uint32_t> colours(MaxSide);
  std::vector<int32_t> h(MaxSide), s(MaxSide), l(MaxSide);
  for (int x = 0; x < MaxSide; ++x) {
    colours[size_t(x)] = uint32_t(random());  // the top byte must be dropped
    h[size_t(x)] = int32_t(random() % 361);
    s[size_t(x)] = int32_t(random() % 101);
    l[size_t(x)] = int32_t(random() % 101);
  }
  // 15, 16, 17 and 31, 33 sit around block edges, 650 leaves a tail of ten after forty blocks, and
  // 0 must write nothing.
  for (int w : {0, 1, 2, 15, 16, 17, 31, 33, 649, 650}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    auto* bytes = reinterpret_cast<unsigned char*>(WorkImage);
    for (size_t i = 0; i < sizeof(ImageBuffer); ++i) bytes[i] = uint8_t(random());
    // The snapshot is taken after the random fill, so the final comparison also covers spare bytes
    // and all neighbouring records.
    std::vector<PixelRec> expected(WorkImage, WorkImage + BufferSize);
    const int y = 5;
    for (int x = 0; x < w; ++x)
      StoreRecord(expected[size_t(x) * MaxSide + y], colours[size_t(x)] & 0xFFFFFFu, h[size_t(x)], s[size_t(x)],
                  l[size_t(x)]);
    StoreColourRecords(&At(WorkImage, 0, y), colours.data(), h.data(), s.data(), l.data(), w);
    EXPECT_EQ(std::memcmp(WorkImage, expected.data(), sizeof(ImageBuffer)), 0);
  }
  std::memset(WorkImage, 0, sizeof(ImageBuffer));
}

struct Measured {
  Statistics s;
  int pumps;
};

Measured Measure(int w, int h) {
  Measured m;
  CountingPump pump;
  // Reads OrigImage, so a test has to capture its picture before calling this.
  MeasureImage(OrigImage, w, h, pump, m.s);
  m.pumps = pump.calls;
  return m;
}

TEST(Statistics, OneColourImage) {
  Capture(Shown(650, 650, [](int, int) { return Word(255, 0, 0); }), 650, 650);
  const Measured m = Measure(650, 650);
  EXPECT_EQ(m.pumps, 650);
  EXPECT_EQ(m.s.n, 422500);
  EXPECT_EQ(m.s.lumRgb, 54);
  EXPECT_EQ(m.s.lumHsl, 50);
  EXPECT_EQ(m.s.moyR, 255);
  EXPECT_EQ(m.s.moyG, 0);
  EXPECT_EQ(m.s.moyB, 0);
  EXPECT_EQ(m.s.moyY, 54);
  EXPECT_EQ(m.s.hueCounts[0], 422500u);
  EXPECT_EQ(m.s.satCounts[100], 422500u);
  EXPECT_EQ(m.s.lightCounts[50], 422500u);
}

TEST(Statistics, HalfWhiteImageShowsTheRowByRowSum) {
  Capture(Shown(650, 650, [](int x, int) { return x < 325 ? Word(255, 255, 255) : Word(0, 0, 0); }), 650,
          650);
  const Statistics s = Measure(650, 650).s;
  EXPECT_EQ(s.moyR, 128);
  EXPECT_EQ(s.moyG, 128);
  EXPECT_EQ(s.moyB, 128);
  EXPECT_EQ(s.moyY, 128);
  EXPECT_EQ(s.lumHsl, 50);
  // An exact mean of 127.5 would round to 128 like the channel means above. The luminances are
  // summed in floating point and the mean lands just below the tie, giving 127, whereas moyY comes
  // from the already rounded channel means.
  EXPECT_EQ(s.lumRgb, 127);
}

TEST(Statistics, StoredValuesOutsideTheTablesCountNowhere) {
  Capture(Shown(2, 1, [](int x, int) { return x ? Word(255, 0, 1) : Word(0, 0, 0); }), 2, 1);
  // 400 and -1 lie outside the 0..360 and 0..100 tables. The pixel still counts in n but must not
  // be clamped into an end bin.
  At(OrigImage, 0, 0).h = 400;
  At(OrigImage, 0, 0).s = -1;
  const Statistics s = Measure(2, 1).s;
  EXPECT_EQ(s.n, 2);
  EXPECT_EQ(s.hueCounts[360], 1u);  // the stored 360 of (255, 0, 1)
  EXPECT_EQ(s.hueCounts[0], 0u);
  EXPECT_EQ(s.satCounts[100], 1u);
  EXPECT_EQ(s.satCounts[0], 0u);
}

TEST(Statistics, EmptyExtentHasNoPixelsAndNoMeans) {
  // With no pixels there is nothing to divide by, so the means must come out as 0.
  for (auto [w, h] : {std::pair{650, 0}, std::pair{0, 650}, std::pair{0, 0}}) {
    const Measured m = Measure(w, h);
    EXPECT_EQ(m.s.n, 0);
    EXPECT_EQ(m.s.lumRgb, 0);
    EXPECT_EQ(m.s.hueCounts[0], 0u);
  }
}

// The pass against the plain loop of the formulas, pixel by pixel in row
// order, over random records, H, S, L out of their tables included.
TEST(Statistics, EqualsThePlainLoopOnRandomRecords) {
  std::mt19937 random(20261226);
  for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}, std::pair{37, 5}, std::pair{650, 650}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    for (int i = 0; i < BufferSize; ++i) {
      const uint32_t v = uint32_t(random());
      SetPixel(MemImage[i], uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16));
      // The top byte, which the colour doesn't use, picks the records to spoil: values below 8
      // give a hue from -50 to 449, so some stay valid and others fall outside the table.
      if (v >> 24 < 8) MemImage[i].h = int32_t(random() % 500) - 50;
      if ((v >> 24) % 16 == 1) MemImage[i].s = int32_t(random() % 200) - 50;
      if ((v >> 24) % 16 == 2) MemImage[i].l = int32_t(random() % 200) - 50;
    }
    Statistics want;
    double lumSum = 0.0, lSum = 0.0;
    // 422,500 pixels of 255 add up to 107,737,500, which fits in 32 bits.
    uint32_t rSum = 0, gSum = 0, bSum = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const PixelRec& p = At(MemImage, x, y);
        // Floating-point sums depend on the order of addition, so the loop goes row by row as the
        // measured pass does; a different order could change a mean near a tie.
        lumSum += LumSRGB(p.r, p.g, p.b);
        // A lightness outside its table still enters the mean; only the count below leaves it out.
        lSum += p.l;
        if (p.h >= 0 && p.h <= 360) ++want.hueCounts[size_t(p.h)];
        if (p.s >= 0 && p.s <= 100) ++want.satCounts[size_t(p.s)];
        if (p.l >= 0 && p.l <= 100) ++want.lightCounts[size_t(p.l)];
        rSum += p.r;
        gSum += p.g;
        bSum += p.b;
      }
    const int n = w * h;
    NullPump pump;
    Statistics got;
    MeasureImage(MemImage, w, h, pump, got);
    EXPECT_EQ(got.n, n);
    EXPECT_EQ(got.lumRgb, Round(lumSum / n));
    EXPECT_EQ(got.lumHsl, Round(lSum / n));
    EXPECT_EQ(got.moyR, uint8_t(Round(double(rSum) / n)));
    EXPECT_EQ(got.moyG, uint8_t(Round(double(gSum) / n)));
    EXPECT_EQ(got.moyB, uint8_t(Round(double(bSum) / n)));
    EXPECT_EQ(got.moyY, Round(LumSRGB(got.moyR, got.moyG, got.moyB)));
    EXPECT_EQ(got.hueCounts, want.hueCounts);
    EXPECT_EQ(got.satCounts, want.satCounts);
    EXPECT_EQ(got.lightCounts, want.lightCounts);
  }
}

TEST(Statistics, Buffers) {
  // Comparing addresses shows that the buffer itself is returned, not a copy.
  EXPECT_EQ(&BufferOf(StatisticsOf::Original), &OrigImage);
  EXPECT_EQ(&BufferOf(StatisticsOf::Memorised), &MemImage);
  EXPECT_EQ(&BufferOf(StatisticsOf::Work), &WorkImage);
}

}  // namespace
