// Lanes for the row forms. A row form is written once, as a template over its
// lane count N, in the plain operators of GCC's vector extensions (which
// clang reads too): + - * & | ^ << >> and comparisons work lane by lane, a
// comparison gives all ones or zero per lane, a scalar operand stands for all
// lanes, and __builtin_convertvector converts each lane.
//
// The template carries no target of its own. A wrapper marked
// QUORVEL_LANES_AVX2 or QUORVEL_LANES_AVX512 instantiates it for 256-bit or
// 512-bit registers; `flatten` inlines the template and the primitives below
// into the wrapper, so that the whole form is compiled for that processor.
// The dispatch point chooses the wrapper through CpuFormAtLeast.
//
// The few steps that the operators cannot say are the primitives here, one
// per register width. They take their vectors by reference: a vector passed
// by value into code built without AVX would change the calling convention.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
// GCC 12 takes the intrinsics' own "undefined" start values for unset
// variables (its bug 105593); the values are never read.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define QUORVEL_LANES 1
#define QUORVEL_LANES_AVX2 __attribute__((target("avx2"), flatten))
#define QUORVEL_LANES_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"), flatten))
#endif

template <typename T, int N>
struct LaneVector {
  typedef T type __attribute__((vector_size(sizeof(T) * N)));
};
// N lanes of T.
template <typename T, int N>
using Lanes = typename LaneVector<T, N>::type;

// Loads and stores at any address.
template <typename V>
inline void LoadLanes(V& v, const void* from) {
  std::memcpy(&v, from, sizeof v);
}
template <typename V>
inline void StoreLanes(void* to, const V& v) {
  std::memcpy(to, &v, sizeof v);
}

#if defined(__x86_64__)

// Bit k set where lane k of a comparison's result is all ones.
__attribute__((target("avx2"))) inline uint32_t LaneBits(const Lanes<uint32_t, 8>& m) {
  return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(__m256i(m))));
}
__attribute__((target("avx512f"))) inline uint32_t LaneBits(const Lanes<uint32_t, 16>& m) {
  return _mm512_test_epi32_mask(__m512i(m), __m512i(m));
}

// out[k] = table[index[k] mod N] for each lane: a table of up to N words
// held in a register.
__attribute__((target("avx2"))) inline void PermuteLanes(const Lanes<uint32_t, 8>& table,
                                                         const Lanes<uint32_t, 8>& index,
                                                         Lanes<uint32_t, 8>& out) {
  out = Lanes<uint32_t, 8>(_mm256_permutevar8x32_epi32(__m256i(table), __m256i(index)));
}
__attribute__((target("avx512f"))) inline void PermuteLanes(const Lanes<uint32_t, 16>& table,
                                                            const Lanes<uint32_t, 16>& index,
                                                            Lanes<uint32_t, 16>& out) {
  out = Lanes<uint32_t, 16>(_mm512_permutexvar_epi32(__m512i(index), __m512i(table)));
}

// The top 16 bits of each lane's 32-bit product, on 16-bit lanes.
__attribute__((target("avx512f,avx512bw"))) inline void MultiplyHigh(const Lanes<uint16_t, 32>& a,
                                                                     const Lanes<uint16_t, 32>& b,
                                                                     Lanes<uint16_t, 32>& out) {
  out = Lanes<uint16_t, 32>(_mm512_mulhi_epu16(__m512i(a), __m512i(b)));
}

// Thirty-two 32-bit values into 16-bit lanes, any value outside 0..65535 (a
// negative one read as unsigned) becoming 65535.
__attribute__((target("avx512f,avx512bw"))) inline void LoadNarrowLanes(const int32_t* from,
                                                                        Lanes<uint16_t, 32>& out) {
  const __m256i low = _mm512_cvtusepi32_epi16(_mm512_loadu_si512(from));
  const __m256i high = _mm512_cvtusepi32_epi16(_mm512_loadu_si512(from + 16));
  out = Lanes<uint16_t, 32>(_mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1));
}

// out[k] = table[index[k] mod 32] on 16-bit lanes.
__attribute__((target("avx512f,avx512bw"))) inline void PermuteLanes(const Lanes<uint16_t, 32>& table,
                                                                     const Lanes<uint16_t, 32>& index,
                                                                     Lanes<uint16_t, 32>& out) {
  out = Lanes<uint16_t, 32>(_mm512_permutexvar_epi16(__m512i(index), __m512i(table)));
}

// out[k] = table[index[k]] on 16-bit lanes, for indices below 128: a table
// of 128 bytes held in two registers.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void LookUpBytes(
    const Lanes<uint8_t, 64> (&table)[2], const Lanes<uint16_t, 32>& index, Lanes<uint16_t, 32>& out) {
  const __m512i bytes = _mm512_permutex2var_epi8(__m512i(table[0]), __m512i(index), __m512i(table[1]));
  out = Lanes<uint16_t, 32>(bytes) & 0xFF;
}

// to[k] = low[k] + 65536 high[k] for the 32 lanes: two 16-bit values side
// by side in each of 32 words.
__attribute__((target("avx512f,avx512bw"))) inline void StorePairs(uint32_t* to, const Lanes<uint16_t, 32>& low,
                                                                   const Lanes<uint16_t, 32>& high) {
  // Word k of the first half takes lane k of low and lane k of high (32 + k).
  const __m512i first = _mm512_set_epi16(47, 15, 46, 14, 45, 13, 44, 12, 43, 11, 42, 10, 41, 9, 40, 8, 39, 7,
                                         38, 6, 37, 5, 36, 4, 35, 3, 34, 2, 33, 1, 32, 0);
  const __m512i second = _mm512_add_epi16(first, _mm512_set1_epi16(16));
  _mm512_storeu_si512(to, _mm512_permutex2var_epi16(__m512i(low), first, __m512i(high)));
  _mm512_storeu_si512(to + 16, _mm512_permutex2var_epi16(__m512i(low), second, __m512i(high)));
}

// out[k] = table[bytes[k]] for each of 64 bytes, a 256-byte table held in
// four registers (AVX-512 VBMI's byte permutes; the narrower units have no
// such step).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void LookUpBytes(
    const Lanes<uint8_t, 64> (&table)[4], const Lanes<uint8_t, 64>& bytes, Lanes<uint8_t, 64>& out) {
  const __m512i i = __m512i(bytes);
  const __m512i below = _mm512_permutex2var_epi8(__m512i(table[0]), i, __m512i(table[1]));
  const __m512i above = _mm512_permutex2var_epi8(__m512i(table[2]), i, __m512i(table[3]));
  out = Lanes<uint8_t, 64>(_mm512_mask_blend_epi8(_mm512_movepi8_mask(i), below, above));
}

#endif
