// Each axis becomes a list of taps (source index, weight) per output index;
// the rows are blended first, then the columns of the blended row, in float.
#include "image/resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

struct Tap {
  int32_t index;
  float weight;
};

struct Axis {
  std::vector<int32_t> begin;  // taps of output i are begin[i] .. begin[i + 1] - 1
  std::vector<Tap> taps;
};

// Both sizes must be above zero, since scale divides by to. Taps are appended in rising source
// order, which AddRow relies on, and the weights of one output index add up to 1 apart from
// rounding. From 5 to 2, scale is 2.5: output 0 takes sources 0, 1, 2 with weights 0.4, 0.4, 0.2,
// and output 1 takes 2, 3, 4 with 0.2, 0.4, 0.4.
Axis MakeAxis(int32_t from, int32_t to) {
  Axis axis;
  axis.begin.reserve(size_t(to) + 1);
  const double scale = double(from) / to;
  for (int32_t i = 0; i < to; ++i) {
    axis.begin.push_back(int32_t(axis.taps.size()));
    if (from == to) {
      axis.taps.push_back({i, 1.0f});
    } else if (scale > 1) {
      const double a = i * scale, b = (i + 1) * scale;
      // Rounding can put b a hair above from at the last output; without the cap, ceil would then
      // give an index past the source.
      const int32_t last = std::min(from, int32_t(std::ceil(b)));
      for (int32_t s = int32_t(a); s < last; ++s) {
        const double overlap = std::min(b, s + 1.0) - std::max(a, double(s));
        // Slivers left by rounding at a pixel edge are dropped, so they don't become taps of
        // almost no weight.
        if (overlap > 1e-9) axis.taps.push_back({s, float(overlap / scale)});
      }
    } else {
      // Pixel centres are lined up, and the clamp holds the borders. From 2 to 4, output 0 falls
      // at -0.25 and becomes source 0, while output 1 falls at 0.25 and mixes sources 0 and 1 by
      // 0.75 and 0.25.
      const double c = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
      const int32_t s = int32_t(c);
      const double f = c - s;
      axis.taps.push_back({s, float(1 - f)});
      // At the last source pixel f is 0, so s + 1 is not listed there and stays inside the source.
      if (f > 0) axis.taps.push_back({s + 1, float(f)});
    }
  }
  // The closing entry lets begin[i + 1] be read for the last output too.
  axis.begin.push_back(int32_t(axis.taps.size()));
  return axis;
}

// Adding a half and truncating rounds to nearest: 99.6 becomes 100.1, then 100. The bounds are
// tested first because converting a float outside the integer's range is undefined.
inline uint32_t Channel(float v) {
  const float r = v + 0.5f;
  return r <= 0 ? 0u : r >= 255 ? 255u : uint32_t(r);
}

void FinishRow(const Axis& across, const float* blended, uint32_t* dst, int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    float r = 0, g = 0, b = 0;
    for (int32_t t = across.begin[x]; t < across.begin[x + 1]; ++t) {
      const float* acc = blended + ptrdiff_t(across.taps[t].index) * 3;
      const float wx = across.taps[t].weight;
      r += wx * acc[0];
      g += wx * acc[1];
      b += wx * acc[2];
    }
    dst[x] = Channel(r) | Channel(g) << 8 | Channel(b) << 16 | 0xFF000000u;
  }
}

// Adds to acc without clearing it, so a row's accumulator must start at zero.
void Blend(const uint32_t* src, float wy, float* acc, int32_t width) {
  for (int32_t x = 0; x < width; ++x, acc += 3) {
    const uint32_t c = src[x];
    acc[0] += wy * float(c & 255);
    acc[1] += wy * float((c >> 8) & 255);
    acc[2] += wy * float((c >> 16) & 255);
  }
}

}  // namespace

// The constructor fills this by position, so the order of the fields must match its initialiser
// list.
struct RowResizer::State {
  int32_t fromWidth, fromHeight, w, h, stride;
  uint32_t* to;
  bool same;
  Axis across, down;
  int32_t nextRow = 0;   // the source row expected
  int32_t firstOpen = 0;  // output rows firstOpen .. nextOpen - 1 are being blended
  int32_t nextOpen = 0;
  std::vector<int32_t> cursor;               // per open output row, its next tap
  // blended[0] belongs to output row firstOpen, hence the index o - firstOpen in AddRow.
  std::vector<std::vector<float>> blended;   // per open output row, in a ring
};

RowResizer::RowResizer(int32_t fromWidth, int32_t fromHeight, uint32_t* to, int32_t stride, int32_t w, int32_t h)
    : state_(new State{fromWidth, fromHeight, w, h, stride, to, fromWidth == w && fromHeight == h, {}, {}, 0, 0, 0,
                       {}, {}}) {
  // The axes stay empty in these cases; AddRow returns or copies the row before it would read
  // them.
  if (w <= 0 || h <= 0 || fromWidth <= 0 || fromHeight <= 0 || state_->same) return;
  state_->across = MakeAxis(fromWidth, w);
  state_->down = MakeAxis(fromHeight, h);
  state_->cursor.assign(size_t(h), 0);
  for (int32_t y = 0; y < h; ++y) state_->cursor[y] = state_->down.begin[y];
}

RowResizer::~RowResizer() { delete state_; }

void RowResizer::AddRow(const uint32_t* row) {
  State& s = *state_;
  const int32_t y = s.nextRow++;
  if (s.w <= 0 || s.h <= 0 || s.fromWidth <= 0 || y >= s.fromHeight) return;
  if (s.same) {
    uint32_t* dst = s.to + ptrdiff_t(y) * s.stride;
    for (int32_t x = 0; x < s.w; ++x) dst[x] = row[x] | 0xFF000000u;
    return;
  }
  const Axis& down = s.down;
  // Open the output rows whose first tap is this row (or an earlier one:
  // an output row without taps is never opened, and is finished empty).
  while (s.nextOpen < s.h && (down.begin[s.nextOpen] == down.begin[s.nextOpen + 1] ||
                              down.taps[down.begin[s.nextOpen]].index <= y)) {
    s.blended.emplace_back(size_t(s.fromWidth) * 3, 0.0f);
    ++s.nextOpen;
  }
  for (int32_t o = s.firstOpen; o < s.nextOpen; ++o) {
    int32_t& t = s.cursor[o];
    // One test a row is enough, as a source row occurs at most once among an output row's taps.
    // From 5 rows to 2, row 2 is the last tap of output 0 and the first of output 1, so both are
    // open at once.
    if (t < down.begin[o + 1] && down.taps[t].index == y) {
      Blend(row, down.taps[t].weight, s.blended[o - s.firstOpen].data(), s.fromWidth);
      ++t;
    }
  }
  // Finish, in order, the open rows that have all their taps.
  while (s.firstOpen < s.nextOpen && s.cursor[s.firstOpen] == down.begin[s.firstOpen + 1]) {
    FinishRow(s.across, s.blended.front().data(), s.to + ptrdiff_t(s.firstOpen) * s.stride, s.w);
    // The erase and the step of firstOpen go together, or the later open rows would be blended
    // into the wrong accumulators.
    s.blended.erase(s.blended.begin());
    ++s.firstOpen;
  }
}

// The loops below do the arithmetic of Blend and FinishRow in the same order; a change to one side
// must be made to the other, or the two ways of resizing stop giving equal words.
void ResizeWords(const WordsView& from, uint32_t* to, int32_t stride, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || from.width <= 0 || from.height <= 0) return;
  if (from.width == w && from.height == h) {
    for (int32_t y = 0; y < h; ++y) {
      const uint32_t* src = from.words + ptrdiff_t(y) * from.stride;
      uint32_t* dst = to + ptrdiff_t(y) * stride;
      for (int32_t x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    return;
  }
  const Axis across = MakeAxis(from.width, w), down = MakeAxis(from.height, h);
  std::vector<float> blended(size_t(from.width) * 3);
  for (int32_t y = 0; y < h; ++y) {
    std::fill(blended.begin(), blended.end(), 0.0f);
    for (int32_t t = down.begin[y]; t < down.begin[y + 1]; ++t) {
      const uint32_t* src = from.words + ptrdiff_t(down.taps[t].index) * from.stride;
      const float wy = down.taps[t].weight;
      float* acc = blended.data();
      for (int32_t x = 0; x < from.width; ++x, acc += 3) {
        const uint32_t c = src[x];
        acc[0] += wy * float(c & 255);
        acc[1] += wy * float((c >> 8) & 255);
        acc[2] += wy * float((c >> 16) & 255);
      }
    }
    uint32_t* dst = to + ptrdiff_t(y) * stride;
    for (int32_t x = 0; x < w; ++x) {
      float r = 0, g = 0, b = 0;
      for (int32_t t = across.begin[x]; t < across.begin[x + 1]; ++t) {
        const float* acc = blended.data() + ptrdiff_t(across.taps[t].index) * 3;
        const float wx = across.taps[t].weight;
        r += wx * acc[0];
        g += wx * acc[1];
        b += wx * acc[2];
      }
      dst[x] = Channel(r) | Channel(g) << 8 | Channel(b) << 16 | 0xFF000000u;
    }
  }
}
