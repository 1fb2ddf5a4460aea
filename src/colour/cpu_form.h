// The widest form of the row loops this run may use: the processor's own,
// capped by QUORVEL_SIMD=scalar|avx2|avx512 when it is set. Every dispatch
// point asks here, so one variable runs the whole program (and every proof)
// on the plain forms, the AVX2 forms or the AVX-512 forms.
#pragma once

enum class CpuForm { kScalar = 0, kAvx2 = 1, kAvx512 = 2 };

// What the processor offers: AVX-512 counts only with F, BW, VL and VBMI,
// the set every AVX-512 loop here is built for (colour/lanes.h).
CpuForm MachineCpuForm();
// The form asked for by QUORVEL_SIMD (the machine's when unset or unknown),
// read once.
CpuForm RequestedCpuForm();
// The smaller of the two: what the dispatch points run.
CpuForm ActiveCpuForm();
inline bool CpuFormAtLeast(CpuForm form) { return ActiveCpuForm() >= form; }
const char* CpuFormName(CpuForm form);
