// Record rows: with AVX-512 the whole record goes in one masked store that
// leaves the spare byte (and the next record) out, where StoreRecord must
// read the spare byte first and store twice. The store is a single width
// (the narrower units have no byte-masked store), so it needs no lane
// template.
#include "image/record_rows.h"

#include <cstddef>

#include "colour/cpu_form.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
// The record's bytes as eight words: colour, the colour again (its low
// three bytes are R, G, B at offsets 4..6; its top byte, at the spare
// byte's offset 7, is left out), H, S, L. Byte k is stored where bit k of
// the mask is set: 0..6 and 8..19, the twenty bytes of the record less the
// spare one, and nothing past it.
constexpr __mmask32 kRecordBytes = 0x000FFF7F;
static_assert(sizeof(PixelRec) == 20 && offsetof(PixelRec, spare) == 7 && offsetof(PixelRec, h) == 8);

__attribute__((target("avx512f,avx512bw,avx512vl"))) void StoreColourRecordsWide(
    PixelRec* out, const uint32_t* colours, const int32_t* h, const int32_t* s, const int32_t* l,
    int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    PixelRec& p = out[x * MaxSide];
    __builtin_prefetch(&p + kAhead, 1);
    const int32_t colour = int32_t(colours[x] & 0xFFFFFFu);
    _mm256_mask_storeu_epi8(&p, kRecordBytes, _mm256_setr_epi32(colour, colour, h[x], s[x], l[x], 0, 0, 0));
  }
}

// Each table record read as its twenty bytes (the load masked to them too).
__attribute__((target("avx512f,avx512bw,avx512vl"))) void StoreTableRecordsWide(
    PixelRec* out, const PixelRec* records, const uint16_t* index, int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    PixelRec& p = out[x * MaxSide];
    __builtin_prefetch(&p + kAhead, 1);
    _mm256_mask_storeu_epi8(&p, kRecordBytes, _mm256_maskz_loadu_epi8(0x000FFFFF, &records[index[x]]));
  }
}

bool WideAvailable() {
  return CpuFormAtLeast(CpuForm::kAvx512);
}
#else
void StoreColourRecordsWide(PixelRec*, const uint32_t*, const int32_t*, const int32_t*,
                            const int32_t*, int32_t) {}
void StoreTableRecordsWide(PixelRec*, const PixelRec*, const uint16_t*, int32_t) {}
bool WideAvailable() { return false; }
#endif

}  // namespace

void StoreColourRecords(PixelRec* out, const uint32_t* colours, const int32_t* h, const int32_t* s,
                        const int32_t* l, int32_t w) {
  if (w > MaxSide) w = MaxSide;
  if (WideAvailable()) return StoreColourRecordsWide(out, colours, h, s, l, w);
  for (int32_t x = 0; x < w; ++x) {
    __builtin_prefetch(&out[x * MaxSide] + kAhead, 1);
    StoreRecord(out[x * MaxSide], colours[x] & 0xFFFFFFu, h[x], s[x], l[x]);
  }
}

void StoreTableRecords(PixelRec* out, const PixelRec* records, const uint16_t* index, int32_t w) {
  if (w > MaxSide) w = MaxSide;
  if (WideAvailable()) return StoreTableRecordsWide(out, records, index, w);
  for (int32_t x = 0; x < w; ++x) {
    __builtin_prefetch(&out[x * MaxSide] + kAhead, 1);
    const PixelRec& r = records[index[x]];
    StoreRecord(out[x * MaxSide], r.colour, r.h, r.s, r.l);
  }
}
