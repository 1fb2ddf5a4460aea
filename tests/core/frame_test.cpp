// The operation frame's order of calls, its progress cells and its events.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "image/frame.h"
#include "image/pixel.h"

namespace {
std::atomic<long> allocations{0};
}

// Counts every allocation of the test program, to show the frame makes none.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Records every call as a short word, and which cells took which colour.
class RecordingHost final : public FrameHost {
 public:
  RecordingHost(int w, int h) : w_(w), h_(h) { log.reserve(100000); }
  bool ProcessEvents() override { return Log("pump"), true; }
  void SetControlsEnabled(bool e) override { Log(e ? "unlock" : "lock"); }
  int32_t ImageWidth() override { return w_; }
  int32_t ImageHeight() override { return h_; }
  void ShowProgress() override { Log("show"); }
  void SetProgressCell(int32_t cell, uint32_t colour) override {
    cells[cell] = colour;
    Log("cell");
  }
  void HideProgress() override { Log("hide"); }
  void PaintWorkImage(int32_t w, int32_t h) override {
    Log("paint");
    paintedW = w;
    paintedH = h;
  }
  void RowFinished(int32_t y, int32_t w) override {
    Log("finished");
    finished.push_back(y);
    finishedW = w;
  }
  int32_t RowThreads() override { return threads; }
  void Log(const char* what) { log.push_back(what); }

  int32_t threads = 1;
  std::vector<const char*> log;
  std::vector<int> finished;
  int finishedW = -1;
  uint32_t cells[43] = {};
  int paintedW = -1, paintedH = -1;

 private:
  int w_, h_;
};

std::string Joined(const std::vector<const char*>& log, size_t from, size_t count) {
  std::string s;
  for (size_t i = from; i < from + count && i < log.size(); ++i) s += std::string(s.empty() ? "" : " ") + log[i];
  return s;
}

TEST(Progress, CellForRow) {
  EXPECT_EQ(ProgressCell(650, 0), 0);
  EXPECT_EQ(ProgressCell(650, 7), 0);
  EXPECT_EQ(ProgressCell(650, 8), 1);
  EXPECT_EQ(ProgressCell(650, 642), 41);
  EXPECT_EQ(ProgressCell(650, 643), 42);
  EXPECT_EQ(ProgressCell(84, 83), 42);  // 41.5 ties to even
  EXPECT_EQ(ProgressCell(83, 82), 41);
}

TEST(Progress, CellsColouredOverAWholeImage) {
  struct Case {
    int h;
    std::vector<int> coloured;  // empty: every cell 1..42
    int last;
  };
  const Case cases[] = {
      {650, {}, 42},
      {84, {}, 42},
      {10, {4, 8, 13, 17, 21, 25, 29, 34, 38}, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    RecordingHost host(3, c.h);
    RunRows(host, [](int, int) {});
    std::vector<int> got;
    for (int k = 1; k <= 42; ++k)
      if (host.cells[k] != ProgressCream) got.push_back(k);
    if (c.coloured.empty()) {
      EXPECT_EQ(got.size(), 42u);
    } else {
      EXPECT_EQ(got, c.coloured);
    }
    EXPECT_EQ(got.back(), c.last);
    const ProgressColour& pc = ProgressColours[c.last - 1];
    EXPECT_EQ(host.cells[c.last], ColourWord(pc.r, pc.g, pc.b));
  }
  RecordingHost host(3, 83);
  RunRows(host, [](int, int) {});
  EXPECT_EQ(host.cells[42], ProgressCream);
  EXPECT_NE(host.cells[41], ProgressCream);
}

TEST(Progress, StartPutsEveryCellBackToCream) {
  RecordingHost host(1, 1);
  for (int k = 1; k <= 42; ++k) host.cells[k] = 1;
  ProgressStart(host);
  for (int k = 1; k <= 42; ++k) EXPECT_EQ(host.cells[k], ProgressCream);
  EXPECT_EQ(host.log.size(), 84u);  // each step colours its cell, then handles events
}

TEST(Progress, ColourTableEnds) {
  EXPECT_EQ(ColourWord(ProgressColours[0].r, ProgressColours[0].g, ProgressColours[0].b),
            201u + 130u * 256 + 134u * 65536);
  EXPECT_EQ(ProgressColours[14].r, 127);
  EXPECT_EQ(ProgressColours[28].b, 201);
  EXPECT_EQ(ProgressColours[41].g, 130);
  EXPECT_EQ(ProgressCream, 255u + 251u * 256 + 240u * 65536);
}

TEST(Frame, OrderOfCalls) {
  RecordingHost host(5, 10);
  std::vector<int> rows;
  rows.reserve(10);
  RunRows(host, [&](int y, int w) {
    EXPECT_EQ(w, 5);
    rows.push_back(y);
    host.Log("row");
  });
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // lock, 42 cream cells each with its pump, show ...
  EXPECT_EQ(Joined(host.log, 0, 1), "lock");
  EXPECT_EQ(Joined(host.log, 1, 2), "cell pump");
  EXPECT_EQ(Joined(host.log, 85, 1), "show");
  // ... then per row: its cell (when the row reaches one), its work, one pump ...
  EXPECT_EQ(Joined(host.log, 86, 2), "row pump");  // row 0 reaches no cell
  EXPECT_EQ(Joined(host.log, 88, 3), "cell row pump");
  // ... and at the end paint, hide, unlock.
  EXPECT_EQ(Joined(host.log, host.log.size() - 3, 3), "paint hide unlock");
  EXPECT_EQ(host.paintedW, 5);
  EXPECT_EQ(host.paintedH, 10);
  int pumps = 0, rowCount = 0;
  for (size_t i = 86; i < host.log.size(); ++i) {
    pumps += std::string(host.log[i]) == "pump";
    rowCount += std::string(host.log[i]) == "row";
  }
  EXPECT_EQ(pumps, rowCount);  // one event pump per row
}

// A frame of per-pixel rows tells the host of each row once it is computed,
// in order, between the row and its pump; any other frame tells it nothing.
TEST(Frame, FinishedRowsOnlyForPerPixelRows) {
  for (const bool perPixel : {false, true}) {
    SCOPED_TRACE(perPixel ? "per-pixel rows" : "plain frame");
    RecordingHost host(7, 12);
    host.finished.reserve(12);
    RunRows(host, [&](int, int) { host.Log("row"); }, perPixel ? PerPixelRows : FilterRows);
    if (!perPixel) {
      EXPECT_TRUE(host.finished.empty());
      continue;
    }
    EXPECT_EQ(host.finished, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(host.finishedW, 7);
    EXPECT_EQ(Joined(host.log, 86, 3), "row finished pump");
    EXPECT_EQ(Joined(host.log, host.log.size() - 6, 6), "row finished pump paint hide unlock");
  }
  EXPECT_TRUE(PerPixelRows.lockControls);
  EXPECT_EQ(PerPixelRows.progressRowsLess, 0);
}

TEST(Frame, WithoutLockingAndWithShorterProgress) {
  RecordingHost host(5, 84);
  RunRows(host, [](int, int) {}, SpeckRows);
  for (const char* entry : host.log) {
    EXPECT_STRNE(entry, "lock");
    EXPECT_STRNE(entry, "unlock");
  }
  // Rows counted over H - 1 = 83: row 83 gives cell Round(42) = 42.
  EXPECT_NE(host.cells[42], ProgressCream);
}

TEST(Frame, EmptyImageRunsNoRow) {
  RecordingHost host(650, 0);
  int rows = 0;
  RunRows(host, [&](int, int) { ++rows; });
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(Joined(host.log, host.log.size() - 3, 3), "paint hide unlock");
}

TEST(Frame, NothingAllocatesPerPixelOrRow) {
  NullHost host(650, 650);
  const long before = allocations.load();
  RunRows(host, [](int y, int w) {
    for (int x = 0; x < w; ++x) SetPixel(At(WorkImage, x, y), uint8_t(x), uint8_t(y), 7);
  });
  EXPECT_EQ(allocations.load() - before, 0);
}

class StoppingHost final : public FrameHost {
 public:
  // 42 pumps of the progress start, then the fifth row's pump says closing.
  bool ProcessEvents() override { return ++pumps < 47; }
  void SetControlsEnabled(bool e) override { enabled = e; }
  int32_t ImageWidth() override { return 1; }
  int32_t ImageHeight() override { return 100; }
  void ShowProgress() override {}
  void SetProgressCell(int32_t, uint32_t) override {}
  void HideProgress() override {}
  void PaintWorkImage(int32_t, int32_t) override { painted = true; }
  int pumps = 0;
  bool enabled = true, painted = false;
};

TEST(Frame, ClosingEndsTheLoopAndStillUnlocks) {
  StoppingHost host;
  int rows = 0;
  EXPECT_EQ(RunRows(host, [&](int, int) { ++rows; }), JobEnd::Stopped);
  EXPECT_LT(rows, 100);
  EXPECT_FALSE(host.painted);  // the program is closing: nothing more is shown
  EXPECT_TRUE(host.enabled);
}

// Per-pixel rows computed on the crew: the same calls in the same order, the
// same pixels, whatever the number of threads and the picture's height
// (under a band of rows the frame runs them itself); closing part way still
// ends the loop after the current row.
TEST(Frame, RowsOnTheCrewMatchOneThread) {
  for (int32_t i = 0; i < BufferSize; ++i) {
    PixelRec& p = MemImage[i];
    p.r = uint8_t(i * 7);
    p.g = uint8_t(i >> 3);
    p.b = uint8_t(i * 13 >> 5);
  }
  const auto row = [](int32_t y, int32_t w) {
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec& from = At(MemImage, x, y);
      PixelRec& to = At(WorkImage, x, y);
      SetPixel(to, uint8_t(255 - from.r), uint8_t(from.g ^ uint8_t(y)), uint8_t(from.b + x));
    }
  };
  struct Size {
    int w, h;
  } sizes[] = {{650, 650}, {300, 17}, {40, 16}, {7, 3}, {1, 650}};
  for (const Size& size : sizes) {
    std::fill(std::begin(WorkImage), std::end(WorkImage), PixelRec{});
    RecordingHost one(size.w, size.h);
    RunRows(one, row, PerPixelRows);
    const std::vector<PixelRec> single(std::begin(WorkImage), std::end(WorkImage));
    for (const int32_t threads : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << ", " << threads << " threads");
      std::fill(std::begin(WorkImage), std::end(WorkImage), PixelRec{});
      RecordingHost host(size.w, size.h);
      host.threads = threads;
      EXPECT_EQ(RunRows(host, row, PerPixelRows), JobEnd::Done);
      EXPECT_EQ(host.log, one.log);
      EXPECT_EQ(host.finished, one.finished);
      size_t differ = 0;
      for (int32_t i = 0; i < BufferSize; ++i)
        differ += std::memcmp(&WorkImage[i], &single[size_t(i)], sizeof(PixelRec)) != 0;
      EXPECT_EQ(differ, 0u);
    }
  }
  // The filters write in place: their rows stay on the frame's thread.
  RecordingHost filter(650, 650);
  filter.threads = 4;
  std::vector<int32_t> order;
  RunRows(filter, [&order](int32_t y, int32_t) { order.push_back(y); }, FilterRows);
  ASSERT_EQ(order.size(), 650u);
  for (int32_t y = 0; y < 650; ++y) EXPECT_EQ(order[size_t(y)], y);
}

class CrewStoppingHost final : public PumpHost {
 public:
  CrewStoppingHost() : PumpHost(nullptr, 650, 650) {}
  // 42 pumps of the progress start, then the fifth row's pump says closing.
  bool ProcessEvents() override { return ++pumps < 47; }
  int32_t RowThreads() override { return 4; }
  int pumps = 0;
};

TEST(Frame, ClosingStopsTheCrewRows) {
  CrewStoppingHost host;
  std::atomic<int> rows{0};
  EXPECT_EQ(RunRows(host, [&](int, int) { ++rows; }, PerPixelRows), JobEnd::Stopped);
  EXPECT_EQ(host.pumps, 47);
  // The threads keep within 128 rows of the frame, which took five.
  EXPECT_GE(rows.load(), 5);
  EXPECT_LE(rows.load(), 128);
}

}  // namespace
