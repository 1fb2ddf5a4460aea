// libFuzzer's entry for the PNG and profile readers: a broken promise stops
// the run with the input that broke it.
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Smaller limits than the program's keep the runs short; the paths are the same.
  PngLimits limits;
  limits.maxPixels = 4'000'000;
  limits.maxMemory = 64 << 20;
  if (!FuzzOnePicture(data, size, limits) || !FuzzOneProfile(data, size)) __builtin_trap();
  return 0;
}
