// Record rows: with AVX-512 the whole record goes in one masked store that
// leaves the spare byte (and the next record) out, where StoreRecord must
// read the spare byte first and store twice. The store is a single width
// (the narrower units have no byte-masked store), so it needs no lane
// template.
#include "image/record_rows.h"

#include <cstddef>

#include "colour/cpu_form.h"

#if defined(__x86_64__)
#include "colour/lanes.h"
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

// Sixteen records at a time are put together in registers from the four
// rows of words, two records to a register by two permutes and a blend,
// where building each record from its five words one by one costs more
// instructions than the rest of an operation's row.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void StoreColourRecordsWide(
    PixelRec* out, const uint32_t* colours, const int32_t* h, const int32_t* s, const int32_t* l,
    int32_t w) {
  // Words 0..7 of a register are record k, 8..15 record k + 1: from the
  // colours and H (16 + k), then S and L (16 + k) blended in at words 3, 4.
  const __m512i colourHue = _mm512_setr_epi32(0, 0, 16, 0, 0, 0, 0, 0, 1, 1, 17, 0, 0, 0, 0, 0);
  const __m512i satLum = _mm512_setr_epi32(0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 1, 17, 0, 0, 0);
  constexpr __mmask16 kSatLumWords = 0x1818;
  const __m512i low24 = _mm512_set1_epi32(0xFFFFFF);
  int32_t x = 0;
  for (; x + 16 <= w; x += 16) {
    const __m512i c = _mm512_and_si512(_mm512_loadu_si512(colours + x), low24);
    const __m512i hv = _mm512_loadu_si512(h + x), sv = _mm512_loadu_si512(s + x), lv = _mm512_loadu_si512(l + x);
    __m512i step = _mm512_setzero_si512();
    for (int32_t k = 0; k < 16; k += 2) {
      PixelRec* p = out + (x + k) * MaxSide;
      __builtin_prefetch(p + kAhead, 1);
      __builtin_prefetch(p + MaxSide + kAhead, 1);
      const __m512i first = _mm512_permutex2var_epi32(c, _mm512_add_epi32(colourHue, step), hv);
      const __m512i second = _mm512_permutex2var_epi32(sv, _mm512_add_epi32(satLum, step), lv);
      const __m512i both = _mm512_mask_blend_epi32(kSatLumWords, first, second);
      _mm256_mask_storeu_epi8(p, kRecordBytes, _mm512_castsi512_si256(both));
      _mm256_mask_storeu_epi8(p + MaxSide, kRecordBytes, _mm512_extracti64x4_epi64(both, 1));
      step = _mm512_add_epi32(step, _mm512_set1_epi32(2));
    }
  }
  for (; x < w; ++x) {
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
