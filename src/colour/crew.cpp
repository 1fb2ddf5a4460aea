/*
 * Hands a loop's tasks to parked threads through two counters. Take claims the crew; Start writes
 * the task and raises generation_, which wakes the threads; each lowers running_ when done, and
 * FinishAndGive waits for zero before it releases the claim. CrewRun starts threads of its own
 * when the claim fails.
 */
#include "colour/crew.h"

#include <algorithm>
#include <utility>

#include <climits>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

// The futex call works on a plain 32-bit word, so the atomic must be exactly that.
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free);

void WaitCounter::WaitWhile(int32_t value) {
  for (int spin = 0; spin < 256; ++spin) {
    if (value_.load(std::memory_order_acquire) != value) return;
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
  }
  // The waiter registers before it looks again, and a changer stores before it reads waiters_, so
  // at least one sees the other and no wake is lost.
  waiters_.fetch_add(1, std::memory_order_seq_cst);
  while (value_.load(std::memory_order_seq_cst) == value)
    syscall(SYS_futex, reinterpret_cast<int32_t*>(&value_), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
  waiters_.fetch_sub(1, std::memory_order_seq_cst);
}

void WaitCounter::Wake() {
  if (waiters_.load(std::memory_order_seq_cst) > 0)
    syscall(SYS_futex, reinterpret_cast<int32_t*>(&value_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

Crew& Crew::Get() {
  static Crew crew;
  return crew;
}

Crew::~Crew() {
  // quit_ is not atomic: the generation change after it publishes it.
  quit_ = true;
  generation_.Add(1);
  for (std::thread& t : threads_) t.join();
}

bool Crew::Take() { return !taken_.exchange(true, std::memory_order_acquire); }

void Crew::Start(int32_t count, std::function<void(int32_t)> task) {
  task_ = std::move(task);
  count_ = count;
  // New threads get the generation from before the raise, so a late starter still sees this start.
  const int32_t now = generation_.Load();
  while (int32_t(threads_.size()) < count)
    threads_.emplace_back([this, now, t = int32_t(threads_.size())] { Loop(t, now); });
  // Every thread answers, those without a task too, so that none is still
  // reading this start's task when the next one writes it.
  running_.Store(int32_t(threads_.size()));
  // Raised last: a thread woken earlier could read the old task or lower running_ before it is
  // set.
  generation_.Store(now + 1);
}

void Crew::FinishAndGive() {
  for (int32_t left = running_.Load(); left > 0; left = running_.Load()) running_.WaitWhile(left);
  task_ = nullptr;
  taken_.store(false, std::memory_order_release);
}

void Crew::Loop(int32_t t, int32_t seen) {
  for (;;) {
    generation_.WaitWhile(seen);
    seen = generation_.Load();
    if (quit_) return;
    if (t < count_) task_(t);
    running_.Add(-1);
  }
}

int32_t CrewSize() {
  cpu_set_t set;
  int32_t cpus = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
  return std::clamp(cpus, 1, 4);
}

void CrewRun::Start(int32_t count, std::function<void(int32_t)> task) {
  onCrew_ = Crew::Get().Take();
  if (onCrew_) {
    Crew::Get().Start(count, std::move(task));
    return;
  }
  for (int32_t t = 0; t < count; ++t) own_.emplace_back(task, t);
}

void CrewRun::Finish() {
  // The exchange keeps the destructor's Finish from giving the crew back twice.
  if (std::exchange(onCrew_, false)) Crew::Get().FinishAndGive();
  for (std::thread& t : own_) t.join();
  own_.clear();
}
