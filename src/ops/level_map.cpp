// Channel level maps over the image.
#include "ops/level_map.h"

#include "colour/cpu_form.h"
#include "colour/lanes.h"
#include "image/pixel.h"

void WriteColourRow(int32_t y, const uint32_t* colours, int32_t w) {
  // H, S, L of the whole row first, from a contiguous row of words, then one
  // pass of stores down the columns. A row is never wider than a buffer.
  if (w > MaxSide) w = MaxSide;
  int32_t h[MaxSide], s[MaxSide], l[MaxSide];
  RgbToHslRow(colours, w, h, s, l);
  StoreColourRecords(&At(WorkImage, 0, y), colours, h, s, l, w);
}

namespace {

#if defined(QUORVEL_LANES)
// The map on the bytes of sixteen words at once, the table held in four
// registers; each word's top byte comes out 0. The narrower units have no
// byte permute over a register table: there the plain loop runs.
QUORVEL_LANES_AVX512 void MapWordsAvx512(const LevelMap& map, uint32_t* colours, int32_t n) {
  Lanes<uint8_t, 64> table[4];
  for (int32_t j = 0; j < 4; ++j) LoadLanes(table[j], map.data() + 64 * j);
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Lanes<uint8_t, 64> bytes;
    LoadLanes(bytes, colours + i);
    LookUpBytes(table, bytes, bytes);
    StoreLanes(colours + i, Lanes<uint32_t, 16>(bytes) & 0xFFFFFFu);
  }
  for (; i < n; ++i) {
    const uint32_t c = colours[i];
    colours[i] = ColourWord(map[c & 255], map[(c >> 8) & 255], map[(c >> 16) & 255]);
  }
}
#endif

bool MapWordsAvailable() {
#if defined(QUORVEL_LANES)
  return CpuFormAtLeast(CpuForm::kAvx512);
#else
  return false;
#endif
}

void MapWords(const LevelMap& map, uint32_t* colours, int32_t n) {
#if defined(QUORVEL_LANES)
  MapWordsAvx512(map, colours, n);
#else
  (void)map, (void)colours, (void)n;
#endif
}

}  // namespace

void MapLevelsRow(const LevelMap& map, int32_t y, int32_t w) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  uint32_t colours[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  if (MapWordsAvailable()) {
    // The colour words as they are, then the map over the row.
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec& p = in[x * MaxSide];
      __builtin_prefetch(&p + kAhead);
      colours[x] = p.colour;
    }
    MapWords(map, colours, w);
  } else {
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec& p = in[x * MaxSide];
      __builtin_prefetch(&p + kAhead);
      colours[x] = ColourWord(map[p.r], map[p.g], map[p.b]);
    }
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

void StoreTableRow(const PixelRec* records, const uint16_t* index, int32_t y, int32_t w) {
  StoreTableRecords(&At(WorkImage, 0, y), records, index, w);
}

void RecordTableRow(const RecordTable& table, int32_t y, int32_t w) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  uint16_t index[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& p = in[x * MaxSide];
    __builtin_prefetch(&p + kAhead);
    index[x] = uint16_t(table.red[p.r] + table.green[p.g] + table.blue[p.b]);
  }
  StoreTableRow(table.records.data(), index, y, w);
}

void RunLevelMap(FrameHost& host, const LevelMap& map) {
  RunRows(host, [&map](int32_t y, int32_t w) { MapLevelsRow(map, y, w); }, PerPixelRows);
}
