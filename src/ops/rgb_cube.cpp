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
  // Up to 8 levels the result has at most 512 colours: their whole records
  // once, then a copy per pixel.
  RecordTable table;
  if (MakeRecordTable(levels, levels, levels, table)) {
    RunRows(host, [&table](int32_t y, int32_t w) { RecordTableRow(table, y, w); }, PerPixelRows);
    return;
  }
  RunLevelMap(host, levels);
}
