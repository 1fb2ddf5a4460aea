// One command at a time. Every long loop handles window events once per row,
// so a menu entry, a button that is not locked, a key or a drop can arrive
// while a command runs; it must not start inside it. Each command's entry
// point holds a CommandGuard for its whole road (frame, statistics,
// memorise); a second one taken while the first lives is refused, and the
// command that asked for it simply returns.
//
//   void SomethingClick() {
//     const CommandGuard guard;
//     if (guard.Refused()) return;
//     ...
//   }
//
// or, around a handler: connect(button, &QToolButton::clicked, Guarded([this] { ... }));
#pragma once

#include <type_traits>
#include <utility>

#include "ui/command.h"

class CommandGuard {
 public:
  // The observer hears the start and the end of every command that runs.
  CommandGuard() : owner_(!running_) {
    running_ = true;
    if (CommandObserver* observer = owner_ ? CurrentCommandObserver() : nullptr) observer->CommandStarting();
  }
  ~CommandGuard() {
    if (!owner_) return;
    if (CommandObserver* observer = CurrentCommandObserver()) observer->CommandEnded();
    running_ = false;
  }
  CommandGuard(const CommandGuard&) = delete;
  CommandGuard& operator=(const CommandGuard&) = delete;

  // True when another command was already running: do nothing.
  bool Refused() const noexcept { return !owner_; }
  // Whether a command is running now.
  static bool Running() noexcept { return running_; }

 private:
  inline static bool running_ = false;
  bool owner_;
};

// Wraps a handler so that it runs only when no other command is running.
// The wrapper accepts exactly the arguments the handler does, so that Qt's
// connect drops a signal's arguments (clicked's bool) the handler has no use for.
template <typename F>
auto Guarded(F handler) {
  return [handler = std::move(handler)](auto&&... args)
    requires std::is_invocable_v<const F&, decltype(args)...>
  {
    const CommandGuard guard;
    if (guard.Refused()) return;
    handler(std::forward<decltype(args)>(args)...);
  };
}
