// The image store on a 650 x 650 photograph-like picture.
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <sched.h>

#include "image/frame.h"
#include "image/picture_history.h"
#include "image/pixel.h"
#include "image/statistics.h"
#include "image/transfer.h"
#include "image/record_rows.h"
#include "photo_like.h"

namespace {

// The memory floor of a pixel operation: one read+write pass over the
// buffers' layout, row by row in the frame, each WorkImage record a copy of
// the MemImage record. Every per-pixel operation is measured against it.
// The records four rows on are asked for as the operations ask for them:
// without that the pass waits on each column's line and its time follows
// the load of the machine, up to twice this.
//
// The floor holds only with the buffers on 2 MB pages (over 4 KB pages a row
// costs 650 page-table walks per buffer): the megabytes of huge pages in the
// mappings that hold the three buffers (25.4 MB) are reported with it.
double HugePageMegabytes() {
  std::ifstream maps("/proc/self/smaps");
  const auto holdsBuffer = [](uintptr_t start, uintptr_t end) {
    for (const ImageBuffer* b : {&OrigImage, &MemImage, &WorkImage}) {
      const uintptr_t low = reinterpret_cast<uintptr_t>(b), high = low + sizeof(ImageBuffer);
      if (start < high && end > low) return true;
    }
    return false;
  };
  bool overlaps = false;
  size_t kilobytes = 0;
  for (std::string line; std::getline(maps, line);) {
    uintptr_t start = 0, end = 0;
    if (line.rfind("AnonHugePages:", 0) == 0) {
      if (overlaps) kilobytes += size_t(std::strtoull(line.c_str() + 14, nullptr, 10));
    } else if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &start, &end) == 2) {
      overlaps = holdsBuffer(start, end);
    }
  }
  return double(kilobytes) / 1024.0;
}

void BM_MemoryFloor(benchmark::State& state) {
  NullPump pump;
  CaptureImage(PhotoLikePicture().data(), 650, 650, 650, pump);
  state.SetLabel("huge_page_MB=" + std::to_string(int(HugePageMegabytes())));
  NullHost host(650, 650);
  for (auto _ : state) {
    RunRows(host, [](int32_t y, int32_t w) {
      const PixelRec* in = &At(MemImage, 0, y);
      PixelRec* out = &At(WorkImage, 0, y);
      for (int32_t x = 0; x < w; ++x) {
        __builtin_prefetch(&in[x * MaxSide] + kAhead);
        __builtin_prefetch(&out[x * MaxSide] + kAhead, 1);
        CopyPixel(out[x * MaxSide], in[x * MaxSide]);
      }
    });
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMillisecond);

void BM_RgbToHslAllPixels(benchmark::State& state) {
  const auto& pic = PhotoLikePicture();
  for (auto _ : state) {
    int32_t sum = 0;
    for (uint32_t c : pic) {
      int32_t h, s, l;
      RgbToHsl(c & 255, (c >> 8) & 255, (c >> 16) & 255, h, s, l);
      sum += h + s + l;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RgbToHslAllPixels)->Unit(benchmark::kMillisecond);

void BM_CaptureImage(benchmark::State& state) {
  const auto& pic = PhotoLikePicture();
  NullPump pump;
  for (auto _ : state) {
    CaptureImage(pic.data(), 650, 650, 650, pump);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CaptureImage)->Unit(benchmark::kMillisecond);

void BM_PaintBuffer(benchmark::State& state) {
  NullPump pump;
  CaptureImage(PhotoLikePicture().data(), 650, 650, 650, pump);
  std::vector<uint32_t> surface(650 * 650);
  for (auto _ : state) {
    for (int32_t y = 0; y < 650; ++y) PaintBufferRow(surface.data() + y * 650, y, 650);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintBuffer)->Unit(benchmark::kMillisecond);

void BM_ComputeStatistics(benchmark::State& state) {
  NullPump pump;
  CaptureImage(PhotoLikePicture().data(), 650, 650, 650, pump);
  Statistics s;
  for (auto _ : state) {
    MeasureImage(WorkImage, 650, 650, pump, s);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_ComputeStatistics)->Unit(benchmark::kMillisecond);

void BM_MemoriseResult(benchmark::State& state) {
  for (auto _ : state) {
    CopyWorkToMem();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemoriseResult)->Unit(benchmark::kMillisecond);

}  // namespace

// The undo history over a 650 x 650 picture: the comparison after a
// command that changed nothing, the step of an operation (WorkImage and the
// shown words), and one undo or redo of it.
namespace {

struct HistoryBench {
  std::vector<uint32_t> shown;
  std::vector<PixelRec> before, after;
  std::vector<uint32_t> shownBefore, shownAfter;

  HistoryBench() {
    const auto& pic = PhotoLikePicture();
    NullPump pump;
    CaptureImage(pic.data(), 650, 650, 650, pump);
    shownBefore = pic;
    before.assign(WorkImage, WorkImage + BufferSize);
    after = before;
    shownAfter = shownBefore;
    for (int32_t x = 0; x < 650; ++x)
      for (int32_t y = 0; y < 650; ++y) {
        PixelRec& p = after[size_t(x) * MaxSide + y];
        SetPixel(p, uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b));
        shownAfter[size_t(y) * 650 + x] = p.colour | 0xFF000000u;
      }
    shown = shownBefore;
  }
  void Show(const std::vector<PixelRec>& work, const std::vector<uint32_t>& words) {
    std::copy(work.begin(), work.end(), WorkImage);
    shown = words;
  }
  PictureState State() { return {650, 650, shown.data(), 650, StatisticsOf::Work, 1, 0}; }
};

}  // namespace

// The calling thread limited to the first `count` of its processors while
// it lives: the history shares its compares out over as many (CrewSize).
class FirstProcessors {
 public:
  explicit FirstProcessors(int count) {
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    sched_setaffinity(0, sizeof some, &some);
  }
  ~FirstProcessors() { sched_setaffinity(0, sizeof saved_, &saved_); }

 private:
  cpu_set_t saved_;
};

// Arg: the processors it may use (1: the single loop), so that both forms
// are timed in one run.
void BM_HistoryRecordUnchanged(benchmark::State& state) {
  FirstProcessors processors(int(state.range(0)));
  HistoryBench b;
  PictureHistory history;
  history.Start(b.State());
  for (auto _ : state) benchmark::DoNotOptimize(history.Record(b.State()));
}
BENCHMARK(BM_HistoryRecordUnchanged)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistoryRecordOperation(benchmark::State& state) {
  FirstProcessors processors(int(state.range(0)));
  HistoryBench b;
  PictureHistory history;
  history.Start(b.State());
  bool negative = false;
  for (auto _ : state) {
    state.PauseTiming();
    negative = !negative;
    negative ? b.Show(b.after, b.shownAfter) : b.Show(b.before, b.shownBefore);
    state.ResumeTiming();
    benchmark::DoNotOptimize(history.Record(b.State()));
  }
  state.counters["step_MB"] = double(history.StepBytes()) / double(history.UndoSteps()) / 1048576.0;
}
BENCHMARK(BM_HistoryRecordOperation)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistoryUndoRedo(benchmark::State& state) {
  HistoryBench b;
  PictureHistory history;
  history.Start(b.State());
  b.Show(b.after, b.shownAfter);
  history.Record(b.State());
  bool undo = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(undo ? history.Undo(b.State()) : history.Redo(b.State()));
    undo = !undo;
  }
}
BENCHMARK(BM_HistoryUndoRedo)->Unit(benchmark::kMillisecond);
