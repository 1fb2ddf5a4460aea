// The isolated-pixel removal over a plane of colour words.
#include "filters/isolated_pixels.h"

#include <algorithm>
#include <vector>

#include "colour/hsl.h"
#include "filters/filter_frame.h"
#include "image/pixel.h"
#include "image/record_rows.h"

namespace {

class IsolatedJob final : public FilterJob {
 public:
  IsolatedJob(int32_t size, const int32_t& tolerance) : n(size), delta(tolerance) {}

 private:
  int32_t n;
  const int32_t& delta;
  std::vector<uint32_t> plane;  // column-major, h words a column
  std::vector<uint8_t> painted;  // the cells some square covered, laid out as the plane

  void Prepare() override {
    plane.resize(size_t(w) * size_t(h));
    painted.assign(size_t(w) * size_t(h), 0);
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec* src = &At(WorkImage, x, 0);
      uint32_t* col = plane.data() + size_t(x) * size_t(h);
      for (int32_t y = 0; y < h; ++y) col[y] = src[y].colour;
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

  void Row(int32_t y) override {
    const int64_t d = delta;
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
          std::fill_n(last, ny, ref);
          std::fill_n(Marks(last), ny, 1);
        }
        continue;
      }
      // The contour's inside cells: the left column, the top row, the right
      // column and the bottom row where they lie inside.
      if (!ColumnWithin(corner, ny, low, span)) continue;
      if (!AllWithin(corner + stride, nx - 1, stride, low, span)) continue;
      if (nx == n && !ColumnWithin(last, ny, low, span)) continue;
      if (ny == n && !AllWithin(corner + size_t(n - 1), nx, stride, low, span)) continue;
      for (int32_t c = 0; c < nx; ++c) {
        std::fill_n(corner + size_t(c) * stride, ny, ref);
        std::fill_n(Marks(corner + size_t(c) * stride), ny, 1);
      }
      run = true;
    }
  }

  uint8_t* Marks(const uint32_t* cell) { return painted.data() + (cell - plane.data()); }

  // A row is final once its scan is over (squares reach only downwards), so
  // the painted pixels of the rows that ran take their records at the end,
  // in the order the image buffers lie in. A painted run is one colour: its
  // H, S, L are computed once.
  void End(int32_t rowsRun) override {
    uint32_t known = ~0u;
    int32_t hue = 0, sat = 0, light = 0;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t* col = plane.data() + size_t(x) * size_t(h);
      const uint8_t* marks = painted.data() + size_t(x) * size_t(h);
      PixelRec* out = &At(WorkImage, x, 0);
      for (int32_t y = 0; y < rowsRun; ++y) {
        if (!marks[y]) continue;
        const uint32_t c = col[y];
        if (c != known) {
          known = c;
          RgbToHsl(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), hue, sat, light);
        }
        StoreRecord(out[y], c, hue, sat, light);
      }
    }
  }
};

}  // namespace

void RemoveIsolatedPixels(FrameHost& host, int32_t n, const int32_t& delta) {
  if (n < 2 || n > 16) return;
  IsolatedJob job(n, delta);
  RunJob(host, job, SpeckRows);
}
