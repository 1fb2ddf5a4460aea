// Channel level maps over the image.
#include "ops/level_map.h"

#include "image/pixel.h"

void WriteColourRow(int32_t y, const uint32_t* colours, int32_t w) {
  // H, S, L of the whole row first, from a contiguous row of words, then one
  // pass of stores down the columns. A row is never wider than a buffer.
  if (w > MaxSide) w = MaxSide;
  int32_t h[MaxSide], s[MaxSide], l[MaxSide];
  RgbToHslRow(colours, w, h, s, l);
  PixelRec* out = &At(WorkImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    PixelRec& p = out[x * MaxSide];
    const uint32_t c = colours[x];
    p.colour = c;
    p.r = uint8_t(c);
    p.g = uint8_t(c >> 8);
    p.b = uint8_t(c >> 16);
    p.h = h[x];
    p.s = s[x];
    p.l = l[x];
  }
}

void MapLevelsRow(const LevelMap& map, int32_t y, int32_t w) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  uint32_t colours[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& p = in[x * MaxSide];
    colours[x] = ColourWord(map[p.r], map[p.g], map[p.b]);
  }
  WriteColourRow(y, colours, w);
}

void RunLevelMap(FrameHost& host, const LevelMap& map) {
  RunFrame(host, [&map](int32_t y, int32_t w) { MapLevelsRow(map, y, w); });
}
