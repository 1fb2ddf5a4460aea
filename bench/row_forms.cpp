// The benchmark program's context says which row forms it runs (the
// processor's widest, or what QUORVEL_SIMD caps it to), so that every figure
// can be read against the form that produced it.
#include <benchmark/benchmark.h>

#include "colour/cpu_form.h"

namespace {

[[maybe_unused]] const bool kNamed = [] {
  benchmark::AddCustomContext("row_forms", CpuFormName(ActiveCpuForm()));
  benchmark::AddCustomContext("processor_offers", CpuFormName(MachineCpuForm()));
  return true;
}();

}  // namespace
