// A map of channel levels, 0..255 to 0..255, applied to R, G and B alike:
// the row work shared by the RGB cube, the tone curves and gamma. The map is
// filled once per run, so a curve costs 256 evaluations whatever the image.
// Also the row work of the operations that rebuild each pixel from its
// stored H, S, L (the hue, saturation and lightness reductions).
#pragma once

#include <array>
#include <cstdint>

#include "image/frame.h"
#include "image/pixel.h"
#include "image/record_rows.h"

using LevelMap = std::array<uint8_t, 256>;

// Row y of WorkImage over w columns from the colour words of its pixels:
// the words, their bytes and their RgbToHsl, a row at a time.
void WriteColourRow(int32_t y, const uint32_t* colours, int32_t w);

// Row y of WorkImage over w columns from the stored H, S, L of MemImage:
// adjust(h, s, l) changes the three values in place, and the pixel becomes
// their HslToRgb. The stored values are read first in a loop of their own,
// which keeps many of the column reads in flight, where the colour work
// would hold them back; the colours are then made a row at a time.
template <typename Adjust>
void RebuildRow(int32_t y, int32_t w, const Adjust& adjust) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  int32_t hue[MaxSide], sat[MaxSide], lum[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& p = in[x * MaxSide];
    __builtin_prefetch(&p + kAhead);
    int32_t h = p.h, s = p.s, l = p.l;
    adjust(h, s, l);
    hue[x] = h;
    sat[x] = s;
    lum[x] = l;
  }
  uint32_t colours[MaxSide];
  HslToRgbRow(hue, sat, lum, w, colours);
  WriteColourRow(y, colours, w);
}

// Row y of WorkImage over w columns: each channel of MemImage through the map.
void MapLevelsRow(const LevelMap& map, int32_t y, int32_t w);

// A per-run table of whole records, for operations whose results take few
// colours: the record of a pixel is records[red[R] + green[G] + blue[B]],
// each channel's levels numbered in the order they first appear in its map.
struct RecordTable {
  static constexpr int32_t MaxRecords = 512;
  std::array<uint16_t, 256> red, green, blue;
  std::array<PixelRec, MaxRecords> records;
};

// The table of the three channel maps; false where their colours are more
// than MaxRecords.
bool MakeRecordTable(const LevelMap& red, const LevelMap& green, const LevelMap& blue,
                     RecordTable& table);

// Row y of WorkImage over w columns: column x a copy of records[index[x]],
// its spare byte kept.
void StoreTableRow(const PixelRec* records, const uint16_t* index, int32_t y, int32_t w);

// Row y of WorkImage over w columns: each pixel's record from the table.
void RecordTableRow(const RecordTable& table, int32_t y, int32_t w);

// The map over the whole image, in the operation frame.
void RunLevelMap(FrameHost& host, const LevelMap& map);
