// What a long loop of the core needs from the windows: a chance, once per row,
// to let pending window events be handled. ProcessEvents returns false once the
// program is closing, so the loop can end early.
#pragma once

class EventPump {
 public:
  virtual bool ProcessEvents() = 0;

 protected:
  ~EventPump() = default;
};

// For benchmarks and tests that have no windows.
class NullPump final : public EventPump {
 public:
  bool ProcessEvents() override { return true; }
};
