// Fontconfig's start on a thread of its own. The first font the windows ask
// for makes fontconfig read its configuration and font caches, 5 to 10 ms
// of the start on the window thread; begun before the toolkit, that work
// runs while the toolkit connects to the display. Fontconfig's start is
// safe to race: a second caller waits for, or discards, the first's.
// Fontconfig is reached through the toolkit, which has loaded it, so its
// entry point is looked up at run time; without it nothing is done.
#pragma once

#include <thread>

class FontConfigWarmup {
 public:
  FontConfigWarmup();
  ~FontConfigWarmup() { Join(); }
  FontConfigWarmup(const FontConfigWarmup&) = delete;
  FontConfigWarmup& operator=(const FontConfigWarmup&) = delete;

  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};
