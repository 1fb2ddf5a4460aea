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
      const int32_t last = std::min(from, int32_t(std::ceil(b)));
      for (int32_t s = int32_t(a); s < last; ++s) {
        const double overlap = std::min(b, s + 1.0) - std::max(a, double(s));
        if (overlap > 1e-9) axis.taps.push_back({s, float(overlap / scale)});
      }
    } else {
      const double c = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
      const int32_t s = int32_t(c);
      const double f = c - s;
      axis.taps.push_back({s, float(1 - f)});
      if (f > 0) axis.taps.push_back({s + 1, float(f)});
    }
  }
  axis.begin.push_back(int32_t(axis.taps.size()));
  return axis;
}

inline uint32_t Channel(float v) {
  const float r = v + 0.5f;
  return r <= 0 ? 0u : r >= 255 ? 255u : uint32_t(r);
}

}  // namespace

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
