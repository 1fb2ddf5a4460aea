// The processor's form, read once, and the cap set by QUORVEL_SIMD.
#include "colour/cpu_form.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CpuForm MachineCpuForm() {
#if defined(__x86_64__)
  static const CpuForm form = [] {
    __builtin_cpu_init();
    // A processor with F, BW and VL but no VBMI falls through to the AVX2 test.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi"))
      return CpuForm::kAvx512;
    if (__builtin_cpu_supports("avx2")) return CpuForm::kAvx2;
    return CpuForm::kScalar;
  }();
  return form;
#else
  return CpuForm::kScalar;
#endif
}

CpuForm RequestedCpuForm() {
  // The static is initialised once, so changing the variable after the first call has no effect.
  static const CpuForm form = [] {
    const char* asked = std::getenv("QUORVEL_SIMD");
    if (asked == nullptr) return MachineCpuForm();
    if (std::strcmp(asked, "scalar") == 0) return CpuForm::kScalar;
    if (std::strcmp(asked, "avx2") == 0) return CpuForm::kAvx2;
    if (std::strcmp(asked, "avx512") == 0) return CpuForm::kAvx512;
    // The comparisons are case-sensitive: "AVX2" counts as unknown and ends here.
    return MachineCpuForm();
  }();
  return form;
}

CpuForm ActiveCpuForm() {
  // The enumerators rise with width, so min is the cap: avx512 asked of an AVX2 machine gives
  // kAvx2.
  static const CpuForm form = std::min(MachineCpuForm(), RequestedCpuForm());
  return form;
}

const char* CpuFormName(CpuForm form) {
  switch (form) {
    case CpuForm::kScalar: return "scalar";
    case CpuForm::kAvx2: return "avx2";
    case CpuForm::kAvx512: return "avx512";
  }
  return "scalar";
}
