// Record rows: with AVX-512 the whole record goes in one masked store that
// leaves the spare byte (and the next record) out, where StoreRecord must
// read the spare byte first and store twice.
#include "image/record_rows.h"

#include "colour/cpu_form.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
__attribute__((target("avx512f,avx512bw,avx512vl"))) void StoreColourRecordsWide(
    PixelRec* out, const uint32_t* colours, const int32_t* h, const int32_t* s, const int32_t* l,
    int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    PixelRec& p = out[x * MaxSide];
    __builtin_prefetch(&p + kAhead, 1);
    const int32_t colour = int32_t(colours[x] & 0xFFFFFFu);
    _mm256_mask_storeu_epi8(&p, 0x000FFF7F,
                            _mm256_setr_epi32(colour, colour, h[x], s[x], l[x], 0, 0, 0));
  }
}

// Each table record read as its twenty bytes.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void StoreTableRecordsWide(
    PixelRec* out, const PixelRec* records, const uint16_t* index, int32_t w) {
  for (int32_t x = 0; x < w; ++x) {
    PixelRec& p = out[x * MaxSide];
    __builtin_prefetch(&p + kAhead, 1);
    _mm256_mask_storeu_epi8(&p, 0x000FFF7F, _mm256_maskz_loadu_epi8(0x000FFFFF, &records[index[x]]));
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
