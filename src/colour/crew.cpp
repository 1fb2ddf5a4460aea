#include "colour/crew.h"

#include <algorithm>
#include <utility>

#include <sched.h>

Crew& Crew::Get() {
  static Crew crew;
  return crew;
}

Crew::~Crew() {
  quit_ = true;
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool Crew::Take() { return !taken_.exchange(true, std::memory_order_acquire); }

void Crew::Start(int32_t count, std::function<void(int32_t)> task) {
  task_ = std::move(task);
  count_ = count;
  const uint32_t now = generation_.load(std::memory_order_relaxed);
  while (int32_t(threads_.size()) < count)
    threads_.emplace_back([this, now, t = int32_t(threads_.size())] { Loop(t, now); });
  // Every thread answers, those without a task too, so that none is still
  // reading this start's task when the next one writes it.
  running_.store(int32_t(threads_.size()), std::memory_order_relaxed);
  generation_.store(now + 1, std::memory_order_release);
  generation_.notify_all();
}

void Crew::FinishAndGive() {
  for (int32_t left = running_.load(std::memory_order_acquire); left > 0;
       left = running_.load(std::memory_order_acquire))
    running_.wait(left, std::memory_order_acquire);
  task_ = nullptr;
  taken_.store(false, std::memory_order_release);
}

void Crew::Loop(int32_t t, uint32_t seen) {
  for (;;) {
    for (uint32_t g = generation_.load(std::memory_order_acquire); g == seen;
         g = generation_.load(std::memory_order_acquire))
      generation_.wait(g, std::memory_order_acquire);
    seen = generation_.load(std::memory_order_acquire);
    if (quit_) return;
    if (t < count_) task_(t);
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_all();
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
  if (std::exchange(onCrew_, false)) Crew::Get().FinishAndGive();
  for (std::thread& t : own_) t.join();
  own_.clear();
}
