// The median filter over rank counts that follow the sliding window.
#include "filters/median.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "filters/filter_frame.h"
#include "image/pixel.h"

namespace {

constexpr int32_t kMaxRadius = 5;
constexpr uint32_t kColours = 1u << 24;
constexpr uint32_t kMaxRanks = 1u << 19;  // above 650 * 650 + 1

// Counts of ranks in three levels of 64: a rank, its block of 64 ranks and
// its group of 4096, each level with a mask of the entries that are not
// zero, so that a selection skips what is empty. No window holds more than
// 121 cells, so a byte holds any count.
class RankCounts {
 public:
  // Without branches: which counts reach or leave zero is unpredictable.
  void Add(uint32_t r) {
    ++fine_[r];
    ++mid_[r >> 6];
    ++top_[r >> 12];
    fineMask_[r >> 6] |= Bit(r);
    midMask_[r >> 12] |= Bit(r >> 6);
    topMask_[r >> 18] |= Bit(r >> 12);
  }
  void Remove(uint32_t r) {
    fineMask_[r >> 6] &= ~(Bit(r) * uint64_t(--fine_[r] == 0));
    midMask_[r >> 12] &= ~(Bit(r >> 6) * uint64_t(--mid_[r >> 6] == 0));
    topMask_[r >> 18] &= ~(Bit(r >> 12) * uint64_t(--top_[r >> 12] == 0));
  }
  // The rank at sorted position k (from 0) of what is counted.
  uint32_t Select(uint32_t k) const {
    uint32_t group = 0;
    for (uint32_t word = 0;; ++word) {
      uint64_t bits = topMask_[word];
      for (; bits; bits &= bits - 1) {
        const uint32_t g = word * 64 + uint32_t(std::countr_zero(bits));
        if (k < top_[g]) {
          group = g;
          goto inGroup;
        }
        k -= top_[g];
      }
    }
  inGroup:
    uint32_t block = 0;
    for (uint64_t bits = midMask_[group];; bits &= bits - 1) {
      const uint32_t b = group * 64 + uint32_t(std::countr_zero(bits));
      if (k < mid_[b]) {
        block = b;
        break;
      }
      k -= mid_[b];
    }
    for (uint64_t bits = fineMask_[block];; bits &= bits - 1) {
      const uint32_t r = block * 64 + uint32_t(std::countr_zero(bits));
      if (k < fine_[r]) return r;
      k -= fine_[r];
    }
  }

 private:
  static uint64_t Bit(uint32_t i) { return uint64_t(1) << (i & 63); }

  uint8_t fine_[kMaxRanks] = {};
  uint8_t mid_[kMaxRanks >> 6] = {};
  uint8_t top_[kMaxRanks >> 12] = {};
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
  RankCounts counts;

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
  MedianJob(MedianStore& store, int32_t size) : s(store), n(size), radius(size / 2) {}

 private:
  MedianStore& s;
  int32_t n, radius, column = 0;  // column: the plane's column length

  uint32_t* Column(int32_t x) { return s.plane.data() + size_t(x + kMaxRadius) * size_t(column); }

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
    column = h + 2 * kMaxRadius;
    // One more column on the right for the slide past the last pixel; rank 0 is black.
    s.plane.assign(size_t(w + 2 * kMaxRadius + 1) * size_t(column), 0);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t* col = Column(x) + kMaxRadius;
      for (int32_t y = 0; y < h; ++y) col[y] = s.RankOf(At(MemImage, x, y).colour & 0xFFFFFF);
    }
  }

  void AddColumn(int32_t x, int32_t y) {
    const uint32_t* col = Column(x) + kMaxRadius + y - radius;
    for (int32_t i = 0; i < n; ++i) s.counts.Add(col[i]);
  }
  void RemoveColumn(int32_t x, int32_t y) {
    const uint32_t* col = Column(x) + kMaxRadius + y - radius;
    for (int32_t i = 0; i < n; ++i) s.counts.Remove(col[i]);
  }

  void Row(int32_t y) override {
    const uint32_t k = uint32_t(n * n / 2);  // the median position m, from 0
    for (int32_t x = -radius; x <= radius; ++x) AddColumn(x, y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t median = s.counts.Select(k);
      uint32_t& own = Column(x)[kMaxRadius + y];
      if (own != median) {
        s.counts.Remove(own);
        s.counts.Add(median);
        own = median;
      }
      const uint32_t c = s.colourOfRank[median];
      SetPixel(At(WorkImage, x, y), uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
      RemoveColumn(x - radius, y);
      AddColumn(x + radius + 1, y);
    }
    for (int32_t x = w - radius; x <= w + radius; ++x) RemoveColumn(x, y);
  }
};

// N = 3 needs no counts: with each column of three sorted, the median of
// the nine is the middle one of the largest low, the middle middle and the
// smallest high, a selection network exact for any values, ties included.
// The plane of colour words, padded with one black cell each side, is
// written in place as the scan goes.
class Median3Job final : public FilterJob {
 public:
  explicit Median3Job(std::vector<uint32_t>& words) : plane(words) {}

 private:
  std::vector<uint32_t>& plane;
  int32_t column = 0;

  void Prepare() override {
    column = h + 2;
    plane.assign(size_t(w + 2) * size_t(column), 0);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t* col = plane.data() + size_t(x + 1) * size_t(column) + 1;
      const PixelRec* src = &At(MemImage, x, 0);
      for (int32_t y = 0; y < h; ++y) col[y] = src[y].colour;
    }
  }

  static void Sort3(uint32_t& a, uint32_t& b, uint32_t& c) {
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    a = std::min(lo, c);
    const uint32_t m = std::max(lo, c);
    b = std::min(m, hi);
    c = std::max(m, hi);
  }

  void Row(int32_t y) override {
    for (int32_t x = 0; x < w; ++x) {
      // Column x + i - 1 of the padded plane, rows y - 1 .. y + 1.
      uint32_t v[3][3];
      for (int i = 0; i < 3; ++i) {
        const uint32_t* col = plane.data() + size_t(x + i) * size_t(column) + size_t(y);
        v[i][0] = col[0];
        v[i][1] = col[1];
        v[i][2] = col[2];
        Sort3(v[i][0], v[i][1], v[i][2]);
      }
      const uint32_t low = std::max(std::max(v[0][0], v[1][0]), v[2][0]);
      const uint32_t high = std::min(std::min(v[0][2], v[1][2]), v[2][2]);
      uint32_t a = v[0][1], b = v[1][1], c = v[2][1];
      Sort3(a, b, c);
      uint32_t p = low, q = b, r = high;
      Sort3(p, q, r);
      plane[size_t(x + 1) * size_t(column) + size_t(y + 1)] = q;
      SetPixel(At(WorkImage, x, y), uint8_t(q), uint8_t(q >> 8), uint8_t(q >> 16));
    }
  }
};

}  // namespace

void MedianFilter(FrameHost& host, int32_t n) {
  if (n < 3 || n > 2 * kMaxRadius + 1 || n % 2 == 0) return;
  if (n == 3) {
    Median3Job job(Store().plane);
    RunJob(host, job, FilterRows);
    return;
  }
  MedianJob job(Store(), n);
  RunJob(host, job, FilterRows);
}
