// The median filter over rank counts that follow the sliding window.
#include "filters/median.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>

#include "filters/filter_frame.h"
#include "image/pixel.h"

namespace {

constexpr int32_t kMaxRadius = 5;
constexpr uint32_t kColours = 1u << 24;
constexpr uint32_t kMaxRanks = 1u << 19;  // above 650 * 650 + 1

// ---- rows shared out in a wavefront ----

// Rows taken in turn by the threads (row y by thread y mod T), each row
// behind the one above by the window's reach: a row may compute a block of
// columns once the row above has finished every column its window reads
// there, and has let go of every cell of this row it still reads. Rows
// publish their progress once a block, not once a pixel.
class Wavefront {
 public:
  static constexpr int32_t kBlock = 32;

  // lead: how far past a column the row above must have finished before
  // this row may write that column.
  Wavefront(int32_t rows, int32_t width, int32_t lead)
      : rows_(rows), width_(width), lead_(lead), done_(new Done[size_t(rows)]) {}
  ~Wavefront() { Stop(); }

  // Runs rowFn(thread, y) for every row on threads 0 .. threads - 1 of
  // their own; rowFn returns false when stopped inside its row.
  template <typename F>
  void Start(int32_t threads, F rowFn) {
    for (int32_t t = 0; t < threads; ++t)
      workers_.emplace_back([this, t, threads, rowFn] {
        for (int32_t y = t; y < rows_; y += threads)
          if (!rowFn(t, y)) return;
      });
  }
  // Ends the rows still running, unfinished, and waits for the threads.
  void Stop() {
    cancel_.store(true, std::memory_order_relaxed);
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }

  // Before row y computes columns up to x1 (excluded): false when stopped.
  bool MayCompute(int32_t y, int32_t x1) {
    if (y == 0) return true;
    const int32_t need = std::min(width_, x1 + lead_);
    const std::atomic<int32_t>& above = done_[size_t(y - 1)].columns;
    for (int32_t spins = 0; above.load(std::memory_order_acquire) < need; ++spins) {
      if (cancel_.load(std::memory_order_relaxed)) return false;
      if (spins < 4096)
        Pause();
      else
        std::this_thread::yield();
    }
    return true;
  }
  // Row y has finished columns 0 .. x - 1 and reads no cell left of x - lead.
  void Publish(int32_t y, int32_t x) { done_[size_t(y)].columns.store(x, std::memory_order_release); }
  // Row y is over: no cell of it changes and it reads none of the rows below.
  void Finish(int32_t y) {
    std::atomic<int32_t>& mine = done_[size_t(y)].columns;
    mine.store(width_, std::memory_order_release);
    mine.notify_all();
  }
  // For the frame's thread: until row y is over. Rows end a few
  // microseconds apart, less than a sleep and a wake-up cost, so the wait
  // spins a while before it sleeps.
  void WaitForRow(int32_t y) {
    const std::atomic<int32_t>& row = done_[size_t(y)].columns;
    for (int32_t spins = 0; spins < 4096; ++spins) {
      if (row.load(std::memory_order_acquire) >= width_) return;
      Pause();
    }
    for (int32_t seen = row.load(std::memory_order_acquire); seen < width_;
         seen = row.load(std::memory_order_acquire))
      row.wait(seen, std::memory_order_acquire);
  }

 private:
  static void Pause() {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
  }
  struct Done {
    alignas(64) std::atomic<int32_t> columns{0};
  };

  int32_t rows_, width_, lead_;
  std::unique_ptr<Done[]> done_;
  std::atomic<bool> cancel_{false};
  std::vector<std::thread> workers_;
};

// Counts of ranks with masks of the ranks counted in three levels of 64 (a
// rank, its block of 64, its group of 4096), so that the next or previous
// counted rank is found without visiting empty ones. The median is followed
// rather than searched: the rank `at` and the number of counted cells below
// it are kept through every change, and the median of the next window lies
// a few counted ranks away. No window holds more than 121 cells, so a byte
// holds any count.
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
    topMask_[r >> 18] |= Bit(r >> 12);
    c.below += uint32_t(r < c.at);
  }
  void Remove(uint32_t r, Cursor& c) {
    uint64_t& fine = fineMask_[r >> 6];
    fine &= ~(Bit(r) * uint64_t(--fine_[r] == 0));
    uint64_t& mid = midMask_[r >> 12];
    mid &= ~(Bit(r >> 6) * uint64_t(fine == 0));
    topMask_[r >> 18] &= ~(Bit(r >> 12) * uint64_t(mid == 0));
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
    std::fill(std::begin(topMask_), std::end(topMask_), 0);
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
      uint32_t group = block >> 6;
      uint64_t g = Above(topMask_[group >> 6], group);
      while (g == 0) g = topMask_[(group = (group | 63) + 1) >> 6];
      group = (group & ~63u) + uint32_t(std::countr_zero(g));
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
      uint32_t group = block >> 6;
      uint64_t g = Under(topMask_[group >> 6], group);
      while (g == 0) g = topMask_[(group = (group & ~63u) - 1) >> 6];
      group = (group & ~63u) + 63 - uint32_t(std::countl_zero(g));
      block = group * 64 + 63 - uint32_t(std::countl_zero(midMask_[group]));
    }
    return block * 64 + 63 - uint32_t(std::countl_zero(fineMask_[block]));
  }

  uint8_t fine_[kMaxRanks] = {};
  uint64_t fineMask_[kMaxRanks >> 6] = {};
  uint64_t midMask_[kMaxRanks >> 12] = {};
  uint64_t topMask_[kMaxRanks >> 18] = {};
};

// The working store of a run, kept between runs so that no run allocates
// more than once: the ranks of the colours, the padded plane of ranks the
// in-place scan reads and writes, and the counts (empty between rows).
struct MedianStore {
  std::vector<uint64_t> present = std::vector<uint64_t>(kColours / 64);
  std::vector<uint32_t> before = std::vector<uint32_t>(kColours / 64);  // ranks below each word
  std::vector<uint32_t> colourOfRank = std::vector<uint32_t>(kMaxRanks);
  std::vector<uint32_t> plane;
  // One set a thread; a run stopped inside a row leaves its set dirty.
  std::vector<std::unique_ptr<RankCounts>> counts;
  std::vector<bool> dirty;

  RankCounts& Counts(int32_t t) {
    while (counts.size() <= size_t(t)) {
      counts.push_back(std::make_unique<RankCounts>());
      dirty.push_back(false);
    }
    if (dirty[size_t(t)]) counts[size_t(t)]->Clear();
    dirty[size_t(t)] = false;
    return *counts[size_t(t)];
  }

  uint32_t RankOf(uint32_t colour) const {
    const uint64_t below = (uint64_t(1) << (colour & 63)) - 1;
    return before[colour >> 6] + uint32_t(std::popcount(present[colour >> 6] & below));
  }
};

MedianStore& Store() {
  static MedianStore store;
  return store;
}

class MedianJob final : public FilterJob {
 public:
  MedianJob(MedianStore& store, int32_t size, int32_t threadCount)
      : s(store), n(size), radius(size / 2), threads(threadCount) {}

 private:
  MedianStore& s;
  int32_t n, radius, threads, line = 0;  // line: the plane's row length
  std::unique_ptr<Wavefront> wave;

  // The plane is laid out by rows, unlike the image buffers: each row is
  // written by one thread alone, so no cache line holds cells that two
  // threads write.
  uint32_t* PlaneRow(int32_t y) {
    return s.plane.data() + size_t(y + kMaxRadius) * size_t(line) + size_t(kMaxRadius);
  }

  void Prepare() override {
    std::fill(s.present.begin(), s.present.end(), 0);
    s.present[0] |= 1;  // black, for the cells outside the image
    for (int32_t x = 0; x < w; ++x)
      for (int32_t y = 0; y < h; ++y) {
        const uint32_t c = At(MemImage, x, y).colour & 0xFFFFFF;
        s.present[c >> 6] |= uint64_t(1) << (c & 63);
      }
    uint32_t rank = 0;
    for (size_t i = 0; i < s.present.size(); ++i) {
      s.before[i] = rank;
      for (uint64_t bits = s.present[i]; bits; bits &= bits - 1)
        s.colourOfRank[rank++] = uint32_t(i * 64) + uint32_t(std::countr_zero(bits));
    }
    // One more column on the right for the slide past the last pixel; rank 0 is black.
    line = w + 2 * kMaxRadius + 1;
    s.plane.assign(size_t(h + 2 * kMaxRadius) * size_t(line), 0);
    for (int32_t x = 0; x < w; ++x)
      for (int32_t y = 0; y < h; ++y) PlaneRow(y)[x] = s.RankOf(At(MemImage, x, y).colour & 0xFFFFFF);
    threads = std::clamp(threads, 1, h);
    for (int32_t t = 0; t < threads; ++t) s.Counts(t);
    if (threads > 1) {
      // Row y + 1 adds the column radius + 1 past its pixel, which row y must
      // have written, and row y removes the column radius before its pixel.
      wave = std::make_unique<Wavefront>(h, w, radius + 1);
      wave->Start(threads, [this](int32_t t, int32_t y) {
        if (MedianRow(*s.counts[size_t(t)], y, wave.get())) return true;
        s.dirty[size_t(t)] = true;
        return false;
      });
    }
  }

  void Row(int32_t y) override {
    if (wave)
      wave->WaitForRow(y);
    else
      MedianRow(*s.counts[0], y, nullptr);
  }

  // Once row y is over, in one sweep: WorkImage's cache lines hold cells of
  // neighbouring rows, which other threads write.
  void Records(int32_t y) {
    const uint32_t* ranks = PlaneRow(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = s.colourOfRank[ranks[x]];
      SetPixel(At(WorkImage, x, y), uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
    }
  }
  void End(int32_t) override {
    if (wave) wave->Stop();
  }

  // Everything the loop reads is held in locals, out of reach of the
  // byte stores.
  // In a wavefront, false when stopped inside the row.
  bool MedianRow(RankCounts& counts, int32_t y, Wavefront* front) {
    const int32_t size = n, r = radius, width = w;
    const size_t stride = size_t(line);
    uint32_t* const top = PlaneRow(y - r);
    auto columnAt = [&](int32_t x) { return top + x; };
    RankCounts::Cursor cursor;
    auto add = [&](int32_t x) {
      const uint32_t* col = columnAt(x);
      for (int32_t i = 0; i < size; ++i) counts.Add(col[size_t(i) * stride], cursor);
    };
    auto remove = [&](int32_t x) {
      const uint32_t* col = columnAt(x);
      for (int32_t i = 0; i < size; ++i) counts.Remove(col[size_t(i) * stride], cursor);
    };
    const uint32_t k = uint32_t(size * size / 2);  // the median position m, from 0
    if (front && !front->MayCompute(y, std::min(width, Wavefront::kBlock))) return false;
    for (int32_t x = -r; x <= r; ++x) add(x);
    for (int32_t x = 0; x < width; ++x) {
      if (front && x > 0 && x % Wavefront::kBlock == 0) {
        front->Publish(y, x);
        if (!front->MayCompute(y, std::min(width, x + Wavefront::kBlock))) {
          return false;
        }
      }
      // The rows above were written on other cores: their lines are asked
      // for a few steps before the window reaches them.
      if (front && x % 16 == 0 && x + r + 17 < width) {
        const uint32_t* ahead = columnAt(x + r + 17);
        for (int32_t i = 0; i < size; ++i) __builtin_prefetch(ahead + size_t(i) * stride);
      }
      const uint32_t median = counts.Select(k, cursor);
      uint32_t& own = columnAt(x)[size_t(r) * stride];
      if (own != median) {
        counts.Remove(own, cursor);
        counts.Add(median, cursor);
        own = median;
      }
      remove(x - r);
      add(x + r + 1);
    }
    for (int32_t x = width - r; x <= width + r; ++x) remove(x);
    if (front) front->Finish(y);
    Records(y);
    return true;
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
      wave = std::make_unique<Wavefront>(h, w, 2);
      wave->Start(threads, [this](int32_t, int32_t y) { return Median3Row(y, wave.get()); });
    }
  }

  void Row(int32_t y) override {
    if (wave)
      wave->WaitForRow(y);
    else
      Median3Row(y, nullptr);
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

  // In a wavefront, false when stopped inside the row.
  bool Median3Row(int32_t y, Wavefront* front) {
    const uint32_t* above = PaddedRow(y);
    uint32_t* own = PaddedRow(y + 1);
    const uint32_t* below = PaddedRow(y + 2);
    for (int32_t x = 0; x < w; ++x) {
      if (front && x % Wavefront::kBlock == 0) {
        if (x > 0) front->Publish(y, x);
        if (!front->MayCompute(y, std::min(w, x + Wavefront::kBlock))) return false;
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
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t q = own[x + 1];
      SetPixel(At(WorkImage, x, y), uint8_t(q), uint8_t(q >> 8), uint8_t(q >> 16));
    }
    return true;
  }
};

}  // namespace

// One processor is left to the window thread and the display server: a
// wavefront stalls at its slowest row, and on 4 cores 4 rows at once took
// the picture to the screen later than 3 did, later even than 1.
int32_t MedianThreads() {
  cpu_set_t set;
  int32_t cpus = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
  return std::clamp(cpus - 1, 1, kMaxMedianThreads);
}

void MedianFilter(FrameHost& host, int32_t n, int32_t threads) {
  if (n < 3 || n > 2 * kMaxRadius + 1 || n % 2 == 0) return;
  if (n == 3) {
    Median3Job job(Store().plane, threads);
    RunJob(host, job, FilterRows);
    return;
  }
  MedianJob job(Store(), n, threads);
  RunJob(host, job, FilterRows);
}

void MedianFilter(FrameHost& host, int32_t n) { MedianFilter(host, n, MedianThreads()); }
