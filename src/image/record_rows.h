// Rows of records stored into the column-major buffers, and how far ahead
// the row loops read. A row of a buffer is w records 13 KB apart, so every
// store of a row lands in its own cache line: one store per record where
// the processor allows it, two otherwise.
#pragma once

#include <cstdint>
#include <cstring>

#include "image/pixel.h"

// How many rows ahead the row loops ask for the records they will read and
// write: the column reads are 13 KB apart, too far for the processor to
// guess, and a record four rows on lies in the next cache line.
constexpr int32_t kAhead = 4;

// Writes a complete record in two stores, its spare byte kept as it is: the
// first sixteen bytes (colour word; R, G, B and the spare byte; H; S) at
// once, then L. Seven stores of one field each cost more than the memory
// traffic of the whole row.
inline void StoreRecord(PixelRec& p, uint32_t colour, int32_t h, int32_t s, int32_t l) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&p);
  uint32_t spare;
  std::memcpy(&spare, bytes + 4, 4);
  const uint32_t words[4] = {colour, (spare & 0xFF000000u) | colour, uint32_t(h), uint32_t(s)};
  std::memcpy(bytes, words, 16);
  p.l = l;
}

// out[x * MaxSide] for x < w, out the record of column 0 of a row: the
// record of colour word colours[x] (its top byte ignored) and h[x], s[x],
// l[x], the spare byte kept.
void StoreColourRecords(PixelRec* out, const uint32_t* colours, const int32_t* h, const int32_t* s,
                        const int32_t* l, int32_t w);

// out[x * MaxSide] for x < w: a copy of records[index[x]], the spare byte kept.
void StoreTableRecords(PixelRec* out, const PixelRec* records, const uint16_t* index, int32_t w);
