// The hook around every command: the main window watches each command start
// and end, which is where the state before a command can be kept.
#pragma once

class CommandObserver {            // the main window, set once
 public:
  virtual void CommandStarting() = 0;  // guard taken, nothing run yet
  virtual void CommandEnded() = 0;     // action returned, guard still held
 protected:
  ~CommandObserver() = default;
};
void SetCommandObserver(CommandObserver* observer);
// The observer set, or null.
CommandObserver* CurrentCommandObserver();
