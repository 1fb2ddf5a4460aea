// Channel level maps over the image.
#include "ops/level_map.h"

#include "image/pixel.h"

void MapLevelsRow(const LevelMap& map, int32_t y, int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& in = At(MemImage, x, y);
    SetPixel(At(WorkImage, x, y), map[in.r], map[in.g], map[in.b]);
  }
}

void RunLevelMap(FrameHost& host, const LevelMap& map) {
  RunFrame(host, [&map](int32_t y, int32_t w) { MapLevelsRow(map, y, w); });
}
