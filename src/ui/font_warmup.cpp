// FcInit, found at run time and called once on a thread.
#include "ui/font_warmup.h"

#include <dlfcn.h>

FontConfigWarmup::FontConfigWarmup() {
  using FcInitFn = int (*)();
  const auto init = reinterpret_cast<FcInitFn>(dlsym(RTLD_DEFAULT, "FcInit"));
  if (init) thread_ = std::thread([init] { init(); });
}
