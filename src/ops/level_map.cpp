// Channel level maps over the image.
#include "ops/level_map.h"

#include "colour/cpu_form.h"
#include "image/pixel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

void WriteColourRow(int32_t y, const uint32_t* colours, int32_t w) {
  // H, S, L of the whole row first, from a contiguous row of words, then one
  // pass of stores down the columns. A row is never wider than a buffer.
  if (w > MaxSide) w = MaxSide;
  int32_t h[MaxSide], s[MaxSide], l[MaxSide];
  RgbToHslRow(colours, w, h, s, l);
  StoreColourRecords(&At(WorkImage, 0, y), colours, h, s, l, w);
}

namespace {

#if defined(__x86_64__)
// The map on 64 bytes at once, the table held in four registers; each
// word's top byte comes out 0.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MapWordsWide(const LevelMap& map,
                                                                           uint32_t* colours,
                                                                           int32_t n) {
  const __m512i low = _mm512_loadu_si512(map.data());
  const __m512i high = _mm512_loadu_si512(map.data() + 64);
  const __m512i low2 = _mm512_loadu_si512(map.data() + 128);
  const __m512i high2 = _mm512_loadu_si512(map.data() + 192);
  const __m512i rgb = _mm512_set1_epi32(0xFFFFFF);
  for (int32_t i = 0; i < n; i += 16) {
    const __mmask16 lanes = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
    const __m512i c = _mm512_maskz_loadu_epi32(lanes, colours + i);
    const __m512i below = _mm512_permutex2var_epi8(low, c, high);
    const __m512i above = _mm512_permutex2var_epi8(low2, c, high2);
    const __m512i mapped = _mm512_mask_blend_epi8(_mm512_movepi8_mask(c), below, above);
    _mm512_mask_storeu_epi32(colours + i, lanes, _mm512_and_si512(mapped, rgb));
  }
}

bool MapWordsWideAvailable() {
  return CpuFormAtLeast(CpuForm::kAvx512);
}
#else
void MapWordsWide(const LevelMap&, uint32_t*, int32_t) {}
bool MapWordsWideAvailable() { return false; }
#endif

}  // namespace

void MapLevelsRow(const LevelMap& map, int32_t y, int32_t w) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  uint32_t colours[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  if (MapWordsWideAvailable()) {
    // The colour words as they are, then the map over the row.
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec& p = in[x * MaxSide];
      __builtin_prefetch(&p + kAhead);
      colours[x] = p.colour;
    }
    MapWordsWide(map, colours, w);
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
