// libFuzzer's entry: a broken promise stops the run with the input that broke it.
#include "jpeg_fuzz.h"

// Smaller limits than the program's keep the runs short; the paths are the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JpegLimits limits;
  limits.maxPixels = 4'000'000;
  limits.maxMemory = 64 << 20;
  if (!FuzzOneJpeg(data, size, limits)) __builtin_trap();
  return 0;
}
