// The isolated-pixel removal over a plane of colour words.
#include "filters/isolated_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "colour/crew.h"
#include "colour/hsl.h"
#include "image/pixel.h"
#include "image/record_rows.h"

namespace {

// The records are written once the rows are over, every one of the extent:
// a painted cell takes the record of its colour, any other MemImage's, so
// that WorkImage needs no copy of MemImage first. The planes before the rows
// and the records after them are shared out by bands of columns among the
// host's threads: no event is handled meanwhile, and each column is one
// thread's alone.
class IsolatedJob final : public FrameJob {
 public:
  IsolatedJob(int32_t size, const int32_t& tolerance, int32_t threadCount)
      : n(size), delta(tolerance), threads(threadCount) {}

  JobExtent Begin(int32_t width, int32_t height) override {
    w = width;
    h = height;
    plane.resize(size_t(w) * size_t(h));
    painted.resize(size_t(w) * size_t(h));
    ByColumns([this](int32_t x0, int32_t x1) { Planes(x0, x1); });
    return {w, h};
  }

  void Row(int32_t y) override { Scan(y, delta); }

  // Stopped part way (the program closing), the rows that ran keep their
  // squares and the others MemImage's records.
  void End(int32_t rowsRun) override {
    ByColumns([this, rowsRun](int32_t x0, int32_t x1) { Records(x0, x1, rowsRun); });
  }

 private:
  int32_t n;
  const int32_t& delta;
  int32_t threads;
  int32_t w = 0, h = 0;

  // Below this many columns a band is not worth a thread's wake-up.
  static constexpr int32_t kBandColumns = 64;

  // work(x0, x1) over bands of columns covering 0 .. w - 1, one a thread.
  template <typename Work>
  void ByColumns(const Work& work) {
    const int32_t bands = std::clamp(w / kBandColumns, 1, std::max(1, threads));
    const auto edge = [this, bands](int32_t b) { return int32_t(int64_t(w) * b / bands); };
    ShareOut(bands, bands, [&](int32_t b) { work(edge(b), edge(b + 1)); });
  }
  std::vector<uint32_t> plane;   // column-major, h words a column
  std::vector<uint8_t> painted;  // the cells some square covered, laid out as the plane

  // Columns x0 .. x1 - 1 of the plane from MemImage, none painted.
  void Planes(int32_t x0, int32_t x1) {
    for (int32_t x = x0; x < x1; ++x) {
      const PixelRec* src = &At(MemImage, x, 0);
      uint32_t* col = plane.data() + size_t(x) * size_t(h);
      for (int32_t y = 0; y < h; ++y) col[y] = src[y].colour;
      std::fill_n(painted.data() + size_t(x) * size_t(h), h, 0);
    }
  }

  // Every one of count words, stride apart, lies in lo..lo + span.
  static bool AllWithin(const uint32_t* p, int32_t count, size_t stride, uint32_t lo, uint32_t span) {
    for (int32_t i = 0; i < count; ++i)
      if (p[size_t(i) * stride] - lo > span) return false;
    return true;
  }
  static bool ColumnWithin(const uint32_t* p, int32_t count, uint32_t lo, uint32_t span) {
    uint32_t outside = 0;
    for (int32_t i = 0; i < count; ++i) outside |= uint32_t(p[i] - lo > span);
    return outside == 0;
  }

  // The squares of row y in scan order.
  void Scan(int32_t y, int64_t d) {
    const int32_t ny = std::min(n, h - y);
    const size_t stride = size_t(h);
    // Whether the square at x - 1 was painted: the one at x then has the
    // same colour at its corner (painted with it), and all its columns but
    // the last already hold that colour, so only the last can fail or change.
    bool run = false;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t* corner = plane.data() + size_t(x) * stride + size_t(y);
      const uint32_t ref = *corner;
      const int64_t lo = std::max<int64_t>(0, int64_t(ref) - d);
      const int64_t hi = std::min<int64_t>(16777215, int64_t(ref) + d);
      if (hi < lo) continue;  // a negative tolerance: no cell passes
      const uint32_t low = uint32_t(lo), span = uint32_t(hi - lo);
      const int32_t nx = std::min(n, w - x);
      uint32_t* last = corner + size_t(n - 1) * stride;
      if (run) {
        if (nx == n) {
          if (!ColumnWithin(last, ny, low, span)) {
            run = false;
            continue;
          }
          PaintColumn(last, ny, ref);
        }
        continue;
      }
      // The contour's inside cells: the left column, the top row, the right
      // column and the bottom row where they lie inside.
      if (!ColumnWithin(corner, ny, low, span)) continue;
      if (!AllWithin(corner + stride, nx - 1, stride, low, span)) continue;
      if (nx == n && !ColumnWithin(last, ny, low, span)) continue;
      if (ny == n && !AllWithin(corner + size_t(n - 1), nx, stride, low, span)) continue;
      for (int32_t c = 0; c < nx; ++c) PaintColumn(corner + size_t(c) * stride, ny, ref);
      run = true;
    }
  }

  // A square's column: a whole one (the usual case) in stores of a known size.
  void PaintColumn(uint32_t* cells, int32_t count, uint32_t ref) {
    uint8_t* marks = Marks(cells);
    if (count == 16) {
      std::fill_n(cells, 16, ref);
      std::memset(marks, 1, 16);
      return;
    }
    std::fill_n(cells, count, ref);
    std::memset(marks, 1, size_t(count));
  }

  uint8_t* Marks(const uint32_t* cell) { return painted.data() + (cell - plane.data()); }

  // The records of columns x0 .. x1 - 1, in the order the image buffers lie
  // in: rows before `rows` as their squares left them, the others as
  // MemImage has them. A painted run is one colour: its H, S, L are
  // computed once.
  void Records(int32_t x0, int32_t x1, int32_t rows) {
    uint32_t known = ~0u;
    int32_t hue = 0, sat = 0, light = 0;
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t* col = plane.data() + size_t(x) * size_t(h);
      const uint8_t* marks = painted.data() + size_t(x) * size_t(h);
      const PixelRec* in = &At(MemImage, x, 0);
      PixelRec* out = &At(WorkImage, x, 0);
      int32_t y = 0;
      while (y < h) {
        if (y < rows && marks[y]) {
          const uint32_t c = col[y];
          if (c != known) {
            known = c;
            RgbToHsl(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), hue, sat, light);
          }
          StoreRecord(out[y], c, hue, sat, light);
          ++y;
          continue;
        }
        // A stretch left as it was, copied whole.
        int32_t end = y + 1;
        while (end < h && (end >= rows || !marks[end])) ++end;
        std::memcpy(out + y, in + y, sizeof(PixelRec) * size_t(end - y));
        y = end;
      }
    }
  }
};

}  // namespace

void RemoveIsolatedPixels(FrameHost& host, int32_t n, const int32_t& delta) {
  if (n < 2 || n > 16) return;
  IsolatedJob job(n, delta, host.RowThreads());
  RunJob(host, job, SpeckRows);
}
