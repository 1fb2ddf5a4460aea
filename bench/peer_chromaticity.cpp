// Planes G, then B, then R, every triple through the matrix, in the order of
// the products the program forms, the last triple of a pixel winning.
#include "peer_chromaticity.h"

#include <cmath>

void PeerChromaticityLoop(const double (&m)[3][3], uint32_t* words, int32_t wd, int32_t hd) {
  for (int32_t g = 0; g < 256; ++g)
    for (int32_t b = 0; b < 256; ++b)
      for (int32_t r = 0; r < 256; ++r) {
        const double x = (m[0][0] * r + m[0][1] * g) + m[0][2] * b;
        const double y = (m[1][0] * r + m[1][1] * g) + m[1][2] * b;
        const double z = (m[2][0] * r + m[2][1] * g) + m[2][2] * b;
        const double s = (x + y) + z;
        const double cx = s == 0 ? 0.0 : x / s;
        const double cy = s == 0 ? 0.0 : y / s;
        const int32_t px = int32_t(std::rint(wd * cx * 1.14)) + 48;
        const int32_t py = hd - int32_t(std::rint(hd * cy * 1.14)) - 10;
        if (px >= 0 && px < wd && py >= 0 && py < hd)
          words[int64_t(py) * wd + px] = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
      }
}
