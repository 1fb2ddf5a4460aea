// The GLib main context's descriptors and next timeout, read after each pass
// of Qt's event loop; GLib is already loaded by QtCore, so its entry points
// are looked up at run time rather than linked.
#include "ui/pending_events.h"

#include <cstring>
#include <ctime>

#include <dlfcn.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace {

// GLib's own declarations, as its documentation gives them; GPollFD has the
// layout of pollfd on this system.
using ContextDefault = void* (*)();
using ContextAcquire = int (*)(void*);
using ContextRelease = void (*)(void*);
using ContextPrepare = int (*)(void*, int*);
using ContextQuery = int (*)(void*, int, int*, pollfd*, int);

struct Glib {
  ContextDefault contextDefault = nullptr;
  ContextAcquire acquire = nullptr;
  ContextRelease release = nullptr;
  ContextPrepare prepare = nullptr;
  ContextQuery query = nullptr;
  bool Found() const { return contextDefault && acquire && release && prepare && query; }
};

const Glib& GlibEntryPoints() {
  static const Glib glib = [] {
    Glib g;
    g.contextDefault = reinterpret_cast<ContextDefault>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    g.acquire = reinterpret_cast<ContextAcquire>(dlsym(RTLD_DEFAULT, "g_main_context_acquire"));
    g.release = reinterpret_cast<ContextRelease>(dlsym(RTLD_DEFAULT, "g_main_context_release"));
    g.prepare = reinterpret_cast<ContextPrepare>(dlsym(RTLD_DEFAULT, "g_main_context_prepare"));
    g.query = reinterpret_cast<ContextQuery>(dlsym(RTLD_DEFAULT, "g_main_context_query"));
    return g;
  }();
  return glib;
}

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

PendingEvents::PendingEvents() {
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  // Qt's GLib dispatchers are the only ones whose wake-ups this can see.
  const bool glibLoop =
      dispatcher && std::strstr(dispatcher->metaObject()->className(), "Glib") != nullptr;
  usable_ = glibLoop && GlibEntryPoints().Found();
  if (usable_) context_ = GlibEntryPoints().contextDefault();
  usable_ = usable_ && context_ != nullptr;
}

bool PendingEvents::Pending() {
  if (!usable_ || fdCount_ == 0) return true;
  const int64_t now = NowNs();
  if (now >= deadlineNs_) return true;
  if (now < nextPollNs_) return false;
  nextPollNs_ = now + kPollEveryNs;
  return ::poll(fds_, nfds_t(fdCount_), 0) != 0;
}

void PendingEvents::AfterPass() {
  if (!usable_) return;
  const Glib& glib = GlibEntryPoints();
  fdCount_ = 0;
  if (!glib.acquire(context_)) return;
  int priority = 0, timeoutMs = -1;
  glib.prepare(context_, &priority);
  const int count = glib.query(context_, priority, &timeoutMs, fds_, kMaxFds);
  glib.release(context_);
  // More descriptors than kept: answer yes until the next pass.
  if (count > kMaxFds) return;
  fdCount_ = count;
  int64_t quiet = kLongestQuietNs;
  if (timeoutMs >= 0 && int64_t(timeoutMs) * 1'000'000 < quiet) quiet = int64_t(timeoutMs) * 1'000'000;
  deadlineNs_ = NowNs() + quiet;
}
