// The RGB cube reduction: one level map per run, from the band table.
#include "ops/rgb_cube.h"

bool RgbCubeLevels(int32_t n, LevelMap& levels) {
  bool found = false;
  for (const CubeBand& band : RgbCubeBands) {
    if (band.n != n) continue;
    found = true;
    for (int32_t v = band.first; v <= band.last; ++v) levels[v] = uint8_t(band.value);
  }
  return found;
}

void RgbCubeQuantize(FrameHost& host, int32_t n) {
  LevelMap levels{};
  if (!RgbCubeLevels(n, levels)) return;
  RunLevelMap(host, levels);
}
