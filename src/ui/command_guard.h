// The one-command-at-a-time flag under ui/command.h. Every long loop handles
// window events once per row, so a menu entry, a button that is not locked,
// a key or a drop can arrive while a command runs; it must not start inside
// it. The command road (RunCommand, ConnectCommand) holds a CommandGuard for
// a command's whole road (frame, statistics, memorise, paint); a second one
// taken while the first lives is refused. Outside the road only tests take
// one, to stand for a command that runs, and the frame's host asks Running().
#pragma once

class CommandGuard {
 public:
  CommandGuard() noexcept : owner_(!running_) { running_ = true; }
  ~CommandGuard() {
    if (owner_) running_ = false;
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
