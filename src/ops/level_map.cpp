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
    __builtin_prefetch(&out[x * MaxSide] + kAhead, 1);
    StoreRecord(out[x * MaxSide], colours[x] & 0xFFFFFFu, h[x], s[x], l[x]);
  }
}

void MapLevelsRow(const LevelMap& map, int32_t y, int32_t w) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  uint32_t colours[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& p = in[x * MaxSide];
    __builtin_prefetch(&p + kAhead);
    colours[x] = ColourWord(map[p.r], map[p.g], map[p.b]);
  }
  WriteColourRow(y, colours, w);
}

namespace {

// Numbers the distinct levels of a map in the order they first appear;
// index[v] is the number of map[v], levels[k] the level numbered k.
int32_t NumberLevels(const LevelMap& map, std::array<uint16_t, 256>& index, LevelMap& levels) {
  std::array<int16_t, 256> number;
  number.fill(-1);
  int32_t count = 0;
  for (int32_t v = 0; v < 256; ++v) {
    if (number[map[v]] < 0) {
      number[map[v]] = int16_t(count);
      levels[count++] = map[v];
    }
    index[v] = uint16_t(number[map[v]]);
  }
  return count;
}

}  // namespace

bool MakeRecordTable(const LevelMap& red, const LevelMap& green, const LevelMap& blue,
                     RecordTable& table) {
  LevelMap r, g, b;
  const int32_t nr = NumberLevels(red, table.red, r);
  const int32_t ng = NumberLevels(green, table.green, g);
  const int32_t nb = NumberLevels(blue, table.blue, b);
  if (nr * ng * nb > RecordTable::MaxRecords) return false;
  for (uint16_t& i : table.red) i = uint16_t(i * ng * nb);
  for (uint16_t& i : table.green) i = uint16_t(i * nb);
  for (int32_t i = 0; i < nr; ++i)
    for (int32_t j = 0; j < ng; ++j)
      for (int32_t k = 0; k < nb; ++k) {
        PixelRec& p = table.records[(i * ng + j) * nb + k];
        p = PixelRec{};
        SetPixel(p, r[i], g[j], b[k]);
      }
  return true;
}

void RecordTableRow(const RecordTable& table, int32_t y, int32_t w) {
  const PixelRec* in = &At(MemImage, 0, y);
  PixelRec* out = &At(WorkImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& p = in[x * MaxSide];
    __builtin_prefetch(&p + kAhead);
    __builtin_prefetch(&out[x * MaxSide] + kAhead, 1);
    const PixelRec& r = table.records[table.red[p.r] + table.green[p.g] + table.blue[p.b]];
    StoreRecord(out[x * MaxSide], r.colour, r.h, r.s, r.l);
  }
}

void RunLevelMap(FrameHost& host, const LevelMap& map) {
  RunFrame(host, [&map](int32_t y, int32_t w) { MapLevelsRow(map, y, w); });
}
