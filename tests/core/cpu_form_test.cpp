// The core tests' start, and the form every dispatch point runs in this
// process: the tests are registered once per form (QUORVEL_SIMD=scalar,
// avx2, avx512), so every row form is proven on every processor that can run
// it; a form the processor lacks ends the run as skipped (exit 77) and says
// why, rather than passing it unproven.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "colour/cpu_form.h"

namespace {

TEST(CpuForm, TheSwitchCapsTheProcessorsForm) {
  const char* asked = std::getenv("QUORVEL_SIMD");
  EXPECT_LE(ActiveCpuForm(), MachineCpuForm());
  EXPECT_EQ(ActiveCpuForm(), std::min(RequestedCpuForm(), MachineCpuForm()));
  if (asked == nullptr) {
    EXPECT_EQ(ActiveCpuForm(), MachineCpuForm());
  } else if (std::string(asked) == "scalar") {
    EXPECT_EQ(ActiveCpuForm(), CpuForm::kScalar);
  }
}

}  // namespace

// A form the processor lacks skips the run (CTest reads exit 77 as skipped).
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (RequestedCpuForm() > MachineCpuForm()) {
    std::printf("Skipped: QUORVEL_SIMD asks for the %s form, which this processor cannot run (it offers %s)\n",
                CpuFormName(RequestedCpuForm()), CpuFormName(MachineCpuForm()));
    return 77;
  }
  std::printf("Row forms: %s (the processor offers %s)\n", CpuFormName(ActiveCpuForm()),
              CpuFormName(MachineCpuForm()));
  return RUN_ALL_TESTS();
}
