// The core's worker threads, for the loops that one thread cannot run within
// a display frame (the chromaticity planes, the per-pixel rows). They are
// started once and parked between loops: a loop that started its own spent
// milliseconds before its first step, the window thread waiting for a core
// to start each one. One loop at a time has the crew; one that finds it
// taken runs its tasks on threads of its own.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// A counter that threads wait on. A waiter looks a moment, then sleeps in
// the kernel until the counter changes: it never yields its core, which on
// a busy processor handed it to another program for a whole time slice,
// many times what the wait was for.
class WaitCounter {
 public:
  int32_t Load() const { return value_.load(std::memory_order_acquire); }
  void Store(int32_t value) {
    value_.store(value, std::memory_order_seq_cst);
    Wake();
  }
  // The value after the addition.
  int32_t Add(int32_t delta) {
    const int32_t now = value_.fetch_add(delta, std::memory_order_seq_cst) + delta;
    Wake();
    return now;
  }
  // Returns once the value is not `value`.
  void WaitWhile(int32_t value);
  void WaitUntilAtLeast(int32_t target) {
    for (int32_t seen = Load(); seen < target; seen = Load()) WaitWhile(seen);
  }

 private:
  void Wake();
  std::atomic<int32_t> value_{0};
  std::atomic<int32_t> waiters_{0};
};

class Crew {
 public:
  static Crew& Get();
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // False while another loop has the crew.
  bool Take();
  // Runs task(0) .. task(count - 1), one a thread, without waiting.
  void Start(int32_t count, std::function<void(int32_t)> task);
  // Waits until every task of the last start has returned, and gives the
  // crew back.
  void FinishAndGive();

 private:
  Crew() = default;
  void Loop(int32_t t, int32_t seen);

  std::atomic<bool> taken_{false};
  WaitCounter generation_;
  WaitCounter running_;
  std::function<void(int32_t)> task_;
  int32_t count_ = 0;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

// How many threads such a loop takes: the processors this program may run
// on, up to four.
int32_t CrewSize();

// The tasks of one loop, on the crew when it is free and on threads of
// their own otherwise; Finish waits for them all.
class CrewRun {
 public:
  CrewRun() = default;
  ~CrewRun() { Finish(); }
  CrewRun(const CrewRun&) = delete;
  CrewRun& operator=(const CrewRun&) = delete;

  void Start(int32_t count, std::function<void(int32_t)> task);
  void Finish();

 private:
  bool onCrew_ = false;
  std::vector<std::thread> own_;
};

// Runs work(0) .. work(items - 1) on up to `threads` threads of the crew,
// which take them in turn, and returns once all are done; with one thread,
// here, in order. Which thread runs an item must not change what it does.
template <typename F>
void ShareOut(int32_t items, int32_t threads, const F& work) {
  threads = std::min(items, threads);
  if (threads <= 1) {
    for (int32_t i = 0; i < items; ++i) work(i);
    return;
  }
  std::atomic<int32_t> next{0};
  CrewRun run;
  run.Start(threads, [&](int32_t) {
    for (int32_t i = next.fetch_add(1, std::memory_order_relaxed); i < items;
         i = next.fetch_add(1, std::memory_order_relaxed))
      work(i);
  });
  run.Finish();
}
