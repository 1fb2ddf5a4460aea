// The median filter over rank counts that follow the sliding window.
#include "filters/median.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include <sched.h>

#include "colour/cpu_form.h"
#include "colour/crew.h"
#include "colour/hsl.h"
#include "filters/filter_frame.h"
#include "image/pixel.h"
#include "image/record_rows.h"

namespace {

constexpr int32_t kMaxRadius = 5;
constexpr uint32_t kColours = 1u << 24;
constexpr uint32_t kMaxRanks = 1u << 19;  // above 650 * 650 + 1

// The processors the program may run on.
int32_t Processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

// ---- rows shared out in a wavefront ----

// Rows taken in turn by the threads (row y by thread y mod T), each row
// behind the one above by the window's reach: a row may compute a block of
// columns once the row above has finished every column its window reads
// there, and has let go of every cell of this row it still reads. Rows
// publish their progress once a block, not once a pixel. The same threads
// share out the work before and after the rows, meeting between the steps.
//
// The frame's thread is the last of the T: it computes its rows (T - 1,
// 2T - 1, ...) inside the frame's Row() calls, a block whenever the row
// above lets it, and returns from each call once the frame's row is over,
// so that its event pumps and progress cells come between its blocks. Its
// core computes rather than waits: T threads on T cores, none of them
// taking turns with another.
class Wavefront {
 public:
  static constexpr int32_t kBlock = 32;

  // lead: how far past a column the row above must have finished before
  // this row may write that column.
  Wavefront(int32_t rows, int32_t width, int32_t lead, int32_t threads)
      : rows_(rows), width_(width), lead_(lead), threads_(threads), done_(new Done[size_t(rows)]) {}
  ~Wavefront() { Stop(); }

  int32_t Threads() const { return threads_; }
  // The thread that runs the frame.
  int32_t WindowThread() const { return threads_ - 1; }

  // Runs work(t) for the threads t = 0 .. threads - 2 on the core's crew
  // (parked between runs: a thread started for each run began its first
  // row late).
  template <typename F>
  void Start(F work) {
    run_.Start(threads_ - 1, std::move(work));
  }
  // Ends the rows still running, unfinished, and waits for the threads.
  void Stop() {
    if (cancel_.exchange(true, std::memory_order_relaxed)) return Join();
    round_.Add(1);
    for (int32_t y = 0; y < rows_; ++y) done_[size_t(y)].columns.Add(kStopped);
    Join();
  }
  // Waits for the threads to end of themselves.
  void Join() { run_.Finish(); }

  // For all T threads: until every one has called it as often; false when
  // stopped.
  bool Meet() {
    const int32_t round = round_.Load();
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == threads_) {
      arrived_.store(0, std::memory_order_relaxed);
      round_.Add(1);
      return true;
    }
    for (int32_t spins = 0; round_.Load() == round;) {
      if (cancel_.load(std::memory_order_relaxed)) return false;
      Wait(round_, round, spins);
    }
    return !cancel_.load(std::memory_order_relaxed);
  }

  // Before row y computes columns up to x1 (excluded): false when stopped.
  bool MayCompute(int32_t y, int32_t x1) {
    if (y == 0) return true;
    return Reached(y - 1, std::min(width_, x1 + lead_));
  }
  // The same without waiting: whether row y may compute them now.
  bool MayComputeNow(int32_t y, int32_t x1) const {
    return y == 0 || Columns(y - 1) >= std::min(width_, x1 + lead_);
  }
  // For the threads: until every row is over; false when stopped.
  bool AllRowsOver() { return Reached(rows_ - 1, width_); }
  // Row y has finished columns 0 .. x - 1 and reads no cell left of x - lead.
  // Only the row's thread moves its columns, and a stop only adds its mark.
  void Publish(int32_t y, int32_t x) {
    WaitCounter& row = done_[size_t(y)].columns;
    row.Add(x - (row.Load() & kColumns));
  }
  // Row y is over: no cell of it changes and it reads none of the rows below.
  // A row is over only once the row above is (its last block waits for it).
  void Finish(int32_t y) { Publish(y, width_); }
  bool RowOver(int32_t y) const { return Columns(y) >= width_; }
  // For the frame's thread: until row y is over.
  void WaitForRow(int32_t y) { done_[size_t(y)].columns.WaitUntilAtLeast(width_); }
  // For the frame's thread: until every other thread has said its work is done.
  void WaitForDone() { doneThreads_.WaitUntilAtLeast(threads_ - 1); }
  void SayDone() { doneThreads_.Add(1); }

  // For the frame's thread, in its Row(y): until row y is over, computing
  // its own row `own` meanwhile. advance(enough) runs the own row on as far
  // as the row above allows, returning between blocks once enough() holds,
  // and says whether the row is over; next() then moves `own` to the next
  // own row, false when none is left.
  template <typename Advance, typename Next>
  void WindowRow(int32_t y, bool& ownLeft, const int32_t& own, Advance advance, Next next) {
    const auto enough = [this, y] { return RowOver(y); };
    for (int32_t spins = 0; !RowOver(y);) {
      if (!ownLeft) {
        WaitForRow(y);
        return;
      }
      WaitCounter& above = done_[size_t(own - 1)].columns;  // own >= threads - 1 >= 1
      const int32_t seen = above.Load();
      if (advance(enough)) {
        ownLeft = next();
        spins = 0;
        continue;
      }
      // The own row waits for the row above, or row y is over, perhaps
      // since `seen` was read, in which case no change of the row above
      // may ever come. Row y is over before the own row's row above, which
      // moves on once a block until both are.
      if (spins < kSpins || !RowOver(y)) Wait(above, seen, spins);
    }
  }

 private:
  // A wait looks for some 10 microseconds (a pause is about 35 ns here),
  // then sleeps in the kernel until the counter changes. A thread that
  // yielded its core instead handed it, on a busy processor, to another
  // program for a whole time slice, and every row below waited with it;
  // with other programs on two of four cores, sleeping after 10 us rather
  // than 150 us halved the run.
  static constexpr int32_t kSpins = 256;
  // The mark a stop adds to every row's count of columns.
  static constexpr int32_t kStopped = 1 << 20, kColumns = kStopped - 1;

  static void Pause() {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
  }
  // One step of a wait on `counter`, last read as `seen`: a pause for the
  // first kSpins steps, then a sleep until it changes.
  static void Wait(WaitCounter& counter, int32_t seen, int32_t& spins) {
    if (spins++ < kSpins)
      Pause();
    else
      counter.WaitWhile(seen);
  }
  int32_t Columns(int32_t y) const { return done_[size_t(y)].columns.Load() & kColumns; }
  bool Reached(int32_t y, int32_t need) {
    WaitCounter& row = done_[size_t(y)].columns;
    for (int32_t spins = 0;;) {
      const int32_t seen = row.Load();
      if (seen & kStopped) return false;
      if (seen >= need) return true;
      Wait(row, seen, spins);
    }
  }
  struct Done {
    alignas(64) WaitCounter columns;
  };

  int32_t rows_, width_, lead_, threads_;
  std::unique_ptr<Done[]> done_;
  std::atomic<bool> cancel_{false};
  alignas(64) std::atomic<int32_t> arrived_{0};
  WaitCounter round_;
  alignas(64) WaitCounter doneThreads_;
  CrewRun run_;
};

// Counts of ranks with masks of the ranks counted in two levels of 64 (a
// rank, its block of 64), so that the next or previous counted rank is
// found without visiting empty ones; past a group of 4096 ranks with none
// counted the next group's mask is read in turn, at most 128 of them. A
// third level over the groups cost more than it saved: every change wrote
// one of its two words, a chain of stores through the same word. The median
// is followed rather than searched: the rank `at` and the number of counted
// cells below it are kept through every change, and the median of the next
// window lies a few counted ranks away. No window holds more than 121
// cells, so a byte holds any count.
class RankCounts {
 public:
  // Without branches: which counts reach or leave zero is unpredictable.
  // The followed rank and the count below it, kept by the row in locals:
  // the byte counts may alias anything, and would otherwise send them
  // through memory at every change.
  struct Cursor {
    uint32_t at = 0, below = 0;
  };

  void Add(uint32_t r, Cursor& c) {
    ++fine_[r];
    fineMask_[r >> 6] |= Bit(r);
    midMask_[r >> 12] |= Bit(r >> 6);
    c.below += uint32_t(r < c.at);
  }
  void Remove(uint32_t r, Cursor& c) {
    uint64_t& fine = fineMask_[r >> 6];
    fine &= ~(Bit(r) * uint64_t(--fine_[r] == 0));
    uint64_t& mid = midMask_[r >> 12];
    mid &= ~(Bit(r >> 6) * uint64_t(fine == 0));
    c.below -= uint32_t(r < c.at);
  }
  // The rank at sorted position k (from 0) of what is counted; k must be
  // below the number counted.
  uint32_t Select(uint32_t k, Cursor& c) const {
    uint32_t at = c.at, below = c.below;
    while (below > k) {
      at = Previous(at);
      below -= fine_[at];
    }
    for (uint32_t here = fine_[at]; below + here <= k; here = fine_[at]) {
      below += here;
      at = Next(at);
    }
    c.at = at;
    c.below = below;
    return at;
  }
  // Nothing counted, as after a run stopped inside a row.
  void Clear() {
    std::fill(std::begin(fine_), std::end(fine_), 0);
    std::fill(std::begin(fineMask_), std::end(fineMask_), 0);
    std::fill(std::begin(midMask_), std::end(midMask_), 0);
  }

 private:
  static uint64_t Bit(uint32_t i) { return uint64_t(1) << (i & 63); }
  // The bits of a word above bit i, and below it.
  static uint64_t Above(uint64_t bits, uint32_t i) { return (i & 63) == 63 ? 0 : bits & (~uint64_t(0) << ((i & 63) + 1)); }
  static uint64_t Under(uint64_t bits, uint32_t i) { return bits & ((uint64_t(1) << (i & 63)) - 1); }

  // The least counted rank above r; one exists.
  uint32_t Next(uint32_t r) const {
    if (uint64_t b = Above(fineMask_[r >> 6], r)) return (r & ~63u) + uint32_t(std::countr_zero(b));
    uint32_t block = r >> 6;
    if (uint64_t b = Above(midMask_[block >> 6], block)) {
      block = (block & ~63u) + uint32_t(std::countr_zero(b));
    } else {
      uint32_t group = (block >> 6) + 1;
      while (midMask_[group] == 0) ++group;
      block = group * 64 + uint32_t(std::countr_zero(midMask_[group]));
    }
    return block * 64 + uint32_t(std::countr_zero(fineMask_[block]));
  }
  // The greatest counted rank below r; one exists.
  uint32_t Previous(uint32_t r) const {
    if (uint64_t b = Under(fineMask_[r >> 6], r)) return (r & ~63u) + 63 - uint32_t(std::countl_zero(b));
    uint32_t block = r >> 6;
    if (uint64_t b = Under(midMask_[block >> 6], block)) {
      block = (block & ~63u) + 63 - uint32_t(std::countl_zero(b));
    } else {
      uint32_t group = (block >> 6) - 1;
      while (midMask_[group] == 0) --group;
      block = group * 64 + 63 - uint32_t(std::countl_zero(midMask_[group]));
    }
    return block * 64 + 63 - uint32_t(std::countl_zero(fineMask_[block]));
  }

  uint8_t fine_[kMaxRanks] = {};
  uint64_t fineMask_[kMaxRanks >> 6] = {};
  uint64_t midMask_[kMaxRanks >> 12] = {};
};

// The working store of a run, kept between runs so that no run allocates
// more than once: the ranks of the colours, the padded plane of ranks the
// in-place scan reads and writes, and the counts (empty between rows).
struct MedianStore {
  std::vector<uint64_t> present = std::vector<uint64_t>(kColours / 64);
  std::vector<uint32_t> before = std::vector<uint32_t>(kColours / 64);  // ranks below each word
  std::vector<uint32_t> colourOfRank = std::vector<uint32_t>(kMaxRanks);
  // The ranks each thread's band of words holds.
  uint32_t bandRanks[kMaxMedianThreads] = {};
  // The plane's padding is never written by a run, so it stays black
  // from one run to the next of the same extent.
  std::vector<uint32_t> plane;
  int32_t planeLine = 0, planeRows = 0;
  std::vector<uint32_t> words;  // the plane of colour words of N = 3
  // One set a thread; a run stopped inside a row leaves its set dirty.
  std::vector<std::unique_ptr<RankCounts>> counts;
  std::vector<bool> dirty;
  // A thread's colours of a band of columns and their H, S, L, as the
  // records are written.
  static constexpr int32_t kTile = 16;
  struct Gathered {
    uint32_t colours[kTile][MaxSide];
    int32_t h[MaxSide], s[MaxSide], l[MaxSide];
  };
  std::vector<std::unique_ptr<Gathered>> gathered;

  RankCounts& Counts(int32_t t) {
    while (counts.size() <= size_t(t)) {
      counts.push_back(std::make_unique<RankCounts>());
      dirty.push_back(false);
      gathered.push_back(std::make_unique<Gathered>());
    }
    if (dirty[size_t(t)]) counts[size_t(t)]->Clear();
    dirty[size_t(t)] = false;
    return *counts[size_t(t)];
  }
};

MedianStore& Store() {
  static MedianStore store;
  return store;
}

// The steps of the preparation over one band of their work, for thread t
// of T; each step needs the previous one over every band. The bit counts
// come in two builds, the processor's own instruction where the dispatch
// allows it (without it a count is a library call, 700,000 times a run).
template <bool kPopcnt>
struct PrepareSteps {
  [[gnu::always_inline]] static uint32_t Count(uint64_t bits) {
    if constexpr (kPopcnt)
      return uint32_t(__builtin_popcountll(bits));
    else
      return uint32_t(std::popcount(bits));
  }
  static size_t Part(size_t total, int32_t t, int32_t T) { return total * size_t(t) / size_t(T); }

  // The colour words of the columns of the band into the plane: row y of
  // the picture at plane + y * line. By tiles of 32 rows, so that the
  // plane's lines a tile writes stay in the first cache while its columns
  // are read down.
  [[gnu::always_inline]] static void Colours(uint32_t* plane, size_t line, int32_t w, int32_t h, int32_t t,
                                             int32_t T) {
    constexpr int32_t kTileRows = 32;
    const int32_t x0 = int32_t(Part(size_t(w), t, T)), x1 = int32_t(Part(size_t(w), t + 1, T));
    for (int32_t y0 = 0; y0 < h; y0 += kTileRows) {
      const int32_t y1 = std::min(h, y0 + kTileRows);
      for (int32_t x = x0; x < x1; ++x) {
        const PixelRec* col = &At(MemImage, x, 0);
        uint32_t* out = plane + x;
        for (int32_t y = y0; y < y1; ++y) out[size_t(y) * line] = col[y].colour & 0xFFFFFF;
      }
    }
  }
  // The colours of the plane present in the band of the map, and black, for
  // the cells outside the image; then how many. Every thread reads the
  // whole plane but writes its own band of the map alone: marking the
  // colours of its own columns, four threads sent the same lines of the map
  // back and forth and took the atomic for every colour first seen.
  [[gnu::always_inline]] static void Presence(MedianStore& s, const uint32_t* plane, size_t line, int32_t w, int32_t h,
                                              int32_t t, int32_t T) {
    const size_t lo = Part(s.present.size(), t, T), hi = Part(s.present.size(), t + 1, T);
    uint64_t* const present = s.present.data();
    if (lo == 0) present[0] |= 1;
    const uint32_t span = uint32_t(hi - lo), first = uint32_t(lo);
    for (int32_t y = 0; y < h; ++y) {
      const uint32_t* row = plane + size_t(y) * line;
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = row[x];
        if ((c >> 6) - first < span) present[c >> 6] |= uint64_t(1) << (c & 63);
      }
    }
    uint32_t n = 0;
    for (size_t i = lo; i < hi; ++i) n += Count(present[i]);
    s.bandRanks[t] = n;
  }
  // The ranks below each word of the band of the map.
  [[gnu::always_inline]] static void Ranks(MedianStore& s, int32_t t, int32_t T) {
    uint32_t rank = 0;
    for (int32_t u = 0; u < t; ++u) rank += s.bandRanks[u];
    for (size_t i = Part(s.present.size(), t, T); i < Part(s.present.size(), t + 1, T); ++i) {
      s.before[i] = rank;
      rank += Count(s.present[i]);
    }
  }
  // The plane's colours of the band of rows become their ranks, and each
  // rank met learns its colour: walking the set bits of the map instead
  // took a branch of unforeseeable count for every word. Rank 0 is black,
  // the colour of the cells outside the image, whether or not a pixel has it.
  [[gnu::always_inline]] static void Plane(MedianStore& s, uint32_t* plane, size_t line, int32_t w, int32_t h,
                                           int32_t t, int32_t T) {
    const uint64_t* present = s.present.data();
    const uint32_t* before = s.before.data();
    uint32_t* colourOfRank = s.colourOfRank.data();
    if (t == 0) colourOfRank[0] = 0;
    for (int32_t y = int32_t(Part(size_t(h), t, T)); y < int32_t(Part(size_t(h), t + 1, T)); ++y) {
      uint32_t* row = plane + size_t(y) * line;
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = row[x];
        const uint64_t below = (uint64_t(1) << (c & 63)) - 1;
        const uint32_t rank = before[c >> 6] + Count(present[c >> 6] & below);
        row[x] = rank;
        // Threads meeting the same colour write the same word.
        std::atomic_ref<uint32_t>(colourOfRank[rank]).store(c, std::memory_order_relaxed);
      }
    }
  }
};

using PlainSteps = PrepareSteps<false>;
using PopcntSteps = PrepareSteps<true>;

// Each step in the two builds, called through one pointer: the plain one
// where the processor may lack the instruction.
void PresencePlain(MedianStore& s, const uint32_t* plane, size_t line, int32_t w, int32_t h, int32_t t, int32_t T) {
  PlainSteps::Presence(s, plane, line, w, h, t, T);
}
void RanksPlain(MedianStore& s, int32_t t, int32_t T) { PlainSteps::Ranks(s, t, T); }
void PlanePlain(MedianStore& s, uint32_t* plane, size_t line, int32_t w, int32_t h, int32_t t, int32_t T) {
  PlainSteps::Plane(s, plane, line, w, h, t, T);
}
[[gnu::target("popcnt")]] void PresencePopcnt(MedianStore& s, const uint32_t* plane, size_t line, int32_t w, int32_t h,
                                              int32_t t, int32_t T) {
  PopcntSteps::Presence(s, plane, line, w, h, t, T);
}
[[gnu::target("popcnt")]] void RanksPopcnt(MedianStore& s, int32_t t, int32_t T) { PopcntSteps::Ranks(s, t, T); }
[[gnu::target("popcnt")]] void PlanePopcnt(MedianStore& s, uint32_t* plane, size_t line, int32_t w, int32_t h,
                                           int32_t t, int32_t T) {
  PopcntSteps::Plane(s, plane, line, w, h, t, T);
}

class MedianJob final : public FilterJob {
 public:
  MedianJob(MedianStore& store, int32_t size, int32_t threadCount)
      : s(store), n(size), radius(size / 2), threads(threadCount) {}

  // Every record of the extent is written, by the rows or, when the run
  // stops, from MemImage: no copy is made first.
  JobExtent Begin(int32_t width, int32_t height) override {
    w = width;
    h = height;
    Prepare();
    return {w, h};
  }

 private:
  MedianStore& s;
  int32_t n, radius, threads, line = 0;  // line: the plane's row length
  bool popcnt = false;
  std::unique_ptr<Wavefront> wave;

  // A row under way: the column it has reached and the followed median.
  struct RowRun {
    int32_t y = 0, x = 0;
    bool begun = false;
    RankCounts::Cursor cursor = {};
  };
  RowRun frameRow;  // the frame thread's row in a wavefront
  bool ownLeft = false;

  // The plane is laid out by rows, unlike the image buffers: each row is
  // written by one thread alone, so no cache line holds cells that two
  // threads write.
  uint32_t* PlaneRow(int32_t y) {
    return s.plane.data() + size_t(y + kMaxRadius) * size_t(line) + size_t(kMaxRadius);
  }

  // Step `step` of the preparation for thread t of T: 0 clears the
  // presence map and puts the colours in the plane, 1 marks the colours
  // present and counts them, 2 numbers them, 3 turns the plane's colours
  // into their ranks.
  void PrepareStep(int32_t step, int32_t t, int32_t T) {
    const size_t stride = size_t(line);
    switch (step) {
      case 0: {
        const size_t from = PlainSteps::Part(s.present.size(), t, T), to = PlainSteps::Part(s.present.size(), t + 1, T);
        std::fill(s.present.begin() + ptrdiff_t(from), s.present.begin() + ptrdiff_t(to), 0);
        PlainSteps::Colours(PlaneRow(0), stride, w, h, t, T);
        break;
      }
      case 1: (popcnt ? PresencePopcnt : PresencePlain)(s, PlaneRow(0), stride, w, h, t, T); break;
      case 2: (popcnt ? RanksPopcnt : RanksPlain)(s, t, T); break;
      case 3: (popcnt ? PlanePopcnt : PlanePlain)(s, PlaneRow(0), stride, w, h, t, T); break;
    }
  }
  static constexpr int32_t kPrepareSteps = 4;

  void Prepare() override {
    popcnt = CpuFormAtLeast(CpuForm::kAvx2);  // every AVX2 processor counts bits
    // One more column on the right for the slide past the last pixel; rank 0 is black.
    line = w + 2 * kMaxRadius + 1;
    if (s.planeLine != line || s.planeRows != h) {
      s.plane.assign(size_t(h + 2 * kMaxRadius) * size_t(line), 0);
      s.planeLine = line;
      s.planeRows = h;
    }
    threads = std::clamp(threads, 1, h);
    for (int32_t t = 0; t < threads; ++t) s.Counts(t);
    if (threads == 1) {
      for (int32_t step = 0; step < kPrepareSteps; ++step) PrepareStep(step, 0, 1);
      return;
    }
    // Row y + 1 adds the column radius + 1 past its pixel, which row y must
    // have written, and row y removes the column radius before its pixel.
    // The threads prepare, run their rows, then write the records by bands
    // of columns, the order the image buffers lie in.
    wave = std::make_unique<Wavefront>(h, w, radius + 1, threads);
    const int32_t T = threads;
    wave->Start([this, T](int32_t t) {
      for (int32_t step = 0; step < kPrepareSteps; ++step) {
        PrepareStep(step, t, T);
        if (!wave->Meet()) return;
      }
      RankCounts& counts = *s.counts[size_t(t)];
      for (int32_t y = t; y < h; y += T) {
        RowRun run{.y = y};
        if (MedianRow<false>(counts, run, wave.get(), [] { return false; }) != RowEnd::Over) {
          s.dirty[size_t(t)] = true;
          return;
        }
      }
      if (!wave->AllRowsOver()) return;
      Records(t, int32_t(PlainSteps::Part(size_t(w), t, T)), int32_t(PlainSteps::Part(size_t(w), t + 1, T)), h);
      wave->SayDone();
    });
    const int32_t self = wave->WindowThread();
    for (int32_t step = 0; step < kPrepareSteps; ++step) {
      PrepareStep(step, self, T);
      wave->Meet();
    }
    frameRow = RowRun{.y = self};
    ownLeft = self < h;
  }

  void Row(int32_t y) override {
    if (!wave) {
      RowRun run{.y = y};
      MedianRow<false>(*s.counts[0], run, nullptr, [] { return false; });
      return;
    }
    RankCounts& counts = *s.counts[size_t(wave->WindowThread())];
    wave->WindowRow(
        y, ownLeft, frameRow.y,
        [&](const auto& enough) { return MedianRow<true>(counts, frameRow, wave.get(), enough) == RowEnd::Over; },
        [&] {
          frameRow = RowRun{.y = frameRow.y + wave->Threads()};
          return frameRow.y < h;
        });
  }

  // Columns x0 .. x1 - 1 over rows 0 .. rows - 1 take their records. The
  // plane is read a cache line of a row at a time, the colours of its
  // sixteen columns gathered down the rows; then each column, contiguous
  // in the image buffers, takes its H, S, L in one row pass, sixteen
  // colours at once where the processor allows, and its records.
  void Records(int32_t t, int32_t x0, int32_t x1, int32_t rows) {
    const uint32_t* ranks = PlaneRow(0);
    const uint32_t* colourOfRank = s.colourOfRank.data();
    const size_t stride = size_t(line);
    constexpr int32_t kTile = MedianStore::kTile, kAheadRows = 4;
    rows = std::min(rows, MaxSide);
    MedianStore::Gathered& g = *s.gathered[size_t(t)];
    for (int32_t left = x0; left < x1; left += kTile) {
      const int32_t right = std::min(x1, left + kTile);
      for (int32_t y = 0; y < rows; ++y) {
        const uint32_t* cells = ranks + size_t(y) * stride;
        // The ranks are spread over a table larger than the cache: each
        // colour is asked for a few rows before it is read.
        if (y + kAheadRows < rows) {
          const uint32_t* ahead = cells + size_t(kAheadRows) * stride;
          for (int32_t x = left; x < right; ++x) __builtin_prefetch(colourOfRank + ahead[x]);
        }
        for (int32_t x = left; x < right; ++x) g.colours[x - left][y] = colourOfRank[cells[x]];
      }
      for (int32_t x = left; x < right; ++x) {
        const uint32_t* column = g.colours[x - left];
        RgbToHslRow(column, rows, g.h, g.s, g.l);
        PixelRec* out = &At(WorkImage, x, 0);
        for (int32_t y = 0; y < rows; ++y) StoreRecord(out[y], column[y], g.h[y], g.s[y], g.l[y]);
      }
    }
  }
  // The rows that never ran keep MemImage's records, as in a stopped run of
  // any filter.
  void Unfiltered(int32_t fromRow) {
    for (int32_t x = 0; x < w; ++x)
      for (int32_t y = fromRow; y < h; ++y) CopyPixel(At(WorkImage, x, y), At(MemImage, x, y));
  }
  void End(int32_t rowsRun) override {
    if (!wave) {
      Records(0, 0, w, rowsRun);
      Unfiltered(rowsRun);
      return;
    }
    const int32_t T = wave->Threads(), self = wave->WindowThread();
    if (rowsRun == h) {
      Records(self, int32_t(PlainSteps::Part(size_t(w), self, T)), int32_t(PlainSteps::Part(size_t(w), self + 1, T)),
              h);
      wave->WaitForDone();
      wave->Join();
      return;
    }
    wave->Stop();
    if (ownLeft && frameRow.begun) s.dirty[size_t(self)] = true;
    int32_t over = 0;
    while (over < h && wave->RowOver(over)) ++over;
    Records(0, 0, w, over);
    Unfiltered(over);
  }

  enum class RowEnd { Over, Waiting, Stopped };

  // Row run.y from column run.x on, a block of columns at a time. In a
  // wavefront a worker's row waits for the row above before each block
  // (Stopped when the run stops); the frame thread's row (kWindow) returns
  // Waiting instead, and also between blocks once enough() holds, to be
  // taken up again where it left off. Everything the loop reads is held in
  // locals, out of reach of the byte stores.
  template <bool kWindow, typename Enough>
  RowEnd MedianRow(RankCounts& counts, RowRun& run, Wavefront* front, const Enough& enough) {
    const int32_t size = n, r = radius, width = w, y = run.y;
    const size_t stride = size_t(line);
    uint32_t* const top = PlaneRow(y - r);
    auto columnAt = [&](int32_t x) { return top + x; };
    auto add = [&](int32_t x, RankCounts::Cursor& cursor) {
      const uint32_t* col = columnAt(x);
      for (int32_t i = 0; i < size; ++i) counts.Add(col[size_t(i) * stride], cursor);
    };
    auto remove = [&](int32_t x, RankCounts::Cursor& cursor) {
      const uint32_t* col = columnAt(x);
      for (int32_t i = 0; i < size; ++i) counts.Remove(col[size_t(i) * stride], cursor);
    };
    // Before the block from column x on.
    auto mayCompute = [&](int32_t x) {
      const int32_t x1 = std::min(width, x + Wavefront::kBlock);
      if constexpr (kWindow)
        return front->MayComputeNow(y, x1);
      else
        return front == nullptr || front->MayCompute(y, x1);
    };
    constexpr RowEnd kHeld = kWindow ? RowEnd::Waiting : RowEnd::Stopped;
    const uint32_t k = uint32_t(size * size / 2);  // the median position m, from 0
    if (!run.begun) {
      if (!mayCompute(0)) return kHeld;
      for (int32_t x = -r; x <= r; ++x) add(x, run.cursor);
      run.begun = true;
    }
    RankCounts::Cursor cursor = run.cursor;
    int32_t x = run.x;
    while (x < width) {
      if (x > 0) {
        if (kWindow && enough()) break;
        if (!mayCompute(x)) break;
      }
      const int32_t end = std::min(width, x + Wavefront::kBlock);
      for (; x < end; ++x) {
        // The rows above were written on other cores: their lines are asked
        // for a few steps before the window reaches them.
        if (front && x % 16 == 0 && x + r + 17 < width) {
          const uint32_t* ahead = columnAt(x + r + 17);
          for (int32_t i = 0; i < size; ++i) __builtin_prefetch(ahead + size_t(i) * stride);
        }
        const uint32_t median = counts.Select(k, cursor);
        uint32_t& own = columnAt(x)[size_t(r) * stride];
        // The own cell takes the median: without a branch, since whether it
        // changes is a coin toss in a photograph, and a count taken off and
        // put back leaves every count and mask as it was.
        counts.Remove(own, cursor);
        counts.Add(median, cursor);
        own = median;
        // The column leaving and the one entering, cell by cell: where both
        // hold the same rank the counts do not change.
        const uint32_t* leaving = columnAt(x - r);
        const uint32_t* entering = columnAt(x + r + 1);
        for (int32_t i = 0; i < size; ++i) {
          const uint32_t out = leaving[size_t(i) * stride], in = entering[size_t(i) * stride];
          if (out != in) {
            counts.Remove(out, cursor);
            counts.Add(in, cursor);
          }
        }
      }
      if (front && x < width) front->Publish(y, x);
    }
    run.cursor = cursor;
    run.x = x;
    if (x < width) return kHeld;
    for (int32_t c = width - r; c <= width + r; ++c) remove(c, cursor);
    if (front) front->Finish(y);
    return RowEnd::Over;
  }
};

// N = 3 needs no counts: with each column of three sorted, the median of
// the nine is the middle one of the largest low, the middle middle and the
// smallest high, a selection network exact for any values, ties included.
// The plane of colour words, padded with one black cell each side, is
// written in place as the scan goes.
class Median3Job final : public FilterJob {
 public:
  Median3Job(std::vector<uint32_t>& words, int32_t threadCount) : plane(words), threads(threadCount) {}

 private:
  std::vector<uint32_t>& plane;
  int32_t threads, line = 0;  // line: the plane's row length
  std::unique_ptr<Wavefront> wave;
  // The frame thread's row in a wavefront, and the column it has reached.
  int32_t frameRow = 0, frameColumn = 0;
  bool ownLeft = false;

  // Padded row y - 1 (row -1 of the picture is padded row 0), laid out by
  // rows so that each is written by one thread alone.
  uint32_t* PaddedRow(int32_t y) { return plane.data() + size_t(y) * size_t(line); }

  void Prepare() override {
    line = w + 2;
    plane.assign(size_t(h + 2) * size_t(line), 0);
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec* src = &At(MemImage, x, 0);
      for (int32_t y = 0; y < h; ++y) PaddedRow(y + 1)[x + 1] = src[y].colour;
    }
    threads = std::clamp(threads, 1, h);
    if (threads > 1) {
      // Row y + 1 reads one column past its pixel, and row y one column
      // before its own.
      wave = std::make_unique<Wavefront>(h, w, 2, threads);
      wave->Start([this, T = threads](int32_t t) {
        for (int32_t y = t; y < h; y += T) {
          int32_t x = 0;
          if (!Median3Row<false>(y, x, wave.get(), [] { return false; })) return;
        }
      });
      frameRow = wave->WindowThread();
      frameColumn = 0;
      ownLeft = frameRow < h;
    }
  }

  void Row(int32_t y) override {
    if (!wave) {
      int32_t x = 0;
      Median3Row<false>(y, x, nullptr, [] { return false; });
      return;
    }
    wave->WindowRow(
        y, ownLeft, frameRow, [&](const auto& enough) { return Median3Row<true>(frameRow, frameColumn, wave.get(), enough); },
        [&] {
          frameRow += wave->Threads();
          frameColumn = 0;
          return frameRow < h;
        });
  }
  void End(int32_t) override {
    if (wave) wave->Stop();
  }

  static void Sort3(uint32_t& a, uint32_t& b, uint32_t& c) {
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    a = std::min(lo, c);
    const uint32_t m = std::max(lo, c);
    b = std::min(m, hi);
    c = std::max(m, hi);
  }

  // Row y from column x on; true once it is over. In a wavefront a
  // worker's row waits for the row above before each block, false when the
  // run stops; the frame thread's row (kWindow) returns false instead, and
  // also between blocks once enough() holds, x saying where it left off.
  template <bool kWindow, typename Enough>
  bool Median3Row(int32_t y, int32_t& x, Wavefront* front, const Enough& enough) {
    const uint32_t* above = PaddedRow(y);
    uint32_t* own = PaddedRow(y + 1);
    const uint32_t* below = PaddedRow(y + 2);
    const int32_t resumed = x;
    for (; x < w; ++x) {
      if (front && x % Wavefront::kBlock == 0) {
        const int32_t x1 = std::min(w, x + Wavefront::kBlock);
        if constexpr (kWindow) {
          if (x > resumed) front->Publish(y, x);
          if ((x > 0 && enough()) || !front->MayComputeNow(y, x1)) return false;
        } else {
          if (x > 0) front->Publish(y, x);
          if (!front->MayCompute(y, x1)) return false;
        }
      }
      // Column x + i - 1, rows y - 1 .. y + 1.
      uint32_t v[3][3];
      for (int i = 0; i < 3; ++i) {
        v[i][0] = above[x + i];
        v[i][1] = own[x + i];
        v[i][2] = below[x + i];
        Sort3(v[i][0], v[i][1], v[i][2]);
      }
      const uint32_t low = std::max(std::max(v[0][0], v[1][0]), v[2][0]);
      const uint32_t high = std::min(std::min(v[0][2], v[1][2]), v[2][2]);
      uint32_t a = v[0][1], b = v[1][1], c = v[2][1];
      Sort3(a, b, c);
      uint32_t p = low, q = b, r = high;
      Sort3(p, q, r);
      own[x + 1] = q;
    }
    if (front) front->Finish(y);
    // The records in one sweep once the row is over (see MedianJob).
    for (int32_t c = 0; c < w; ++c) {
      const uint32_t q = own[c + 1];
      SetPixel(At(WorkImage, c, y), uint8_t(q), uint8_t(q >> 8), uint8_t(q >> 16));
    }
    return true;
  }
};

}  // namespace

// The window thread and a worker a processor, less one processor: on four
// cores a row on each took "11" to the screen in 17 ms at best on a quiet
// machine, but when another program woke on one of the four cores every
// row below the one it held up waited, and the clicks' medians came to 34
// to 93 ms; with one core to spare they were 24 to 28 ms in the same rounds.
int32_t MedianThreads() { return std::clamp(Processors() - 1, 1, kMaxMedianThreads); }

void MedianFilter(FrameHost& host, int32_t n, int32_t threads) {
  if (n < 3 || n > 2 * kMaxRadius + 1 || n % 2 == 0) return;
  if (n == 3) {
    Median3Job job(Store().words, threads);
    RunJob(host, job, FilterRows);
    return;
  }
  MedianJob job(Store(), n, threads);
  RunJob(host, job, FilterRows);
}

void MedianFilter(FrameHost& host, int32_t n) { MedianFilter(host, n, MedianThreads()); }
