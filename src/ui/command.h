// The one road every command takes. A control that starts a command (a
// button, a box, a list, a field, a menu entry) is connected through
// ConnectCommand, and anything else that starts one (a drop, a wheel, the
// start timer) runs it through RunCommand. Either way the action runs only
// when no other command runs, under one CommandGuard held for its whole road
// (frame, statistics, memorise, paint), between the observer's two calls.
// A command that arrives while another runs is ignored; a box, list or field
// whose change was refused is put back to what it showed, silently, so that
// a control never claims what the program did not do.
//
// So a plain connect() on a command control is a fault to see in review:
//
//   ConnectCommand(button, &QToolButton::clicked, [this] { SomethingClick(); });
//   ConnectCommand(list, &QComboBox::currentIndexChanged, [this](int i) { ListChange(i); },
//                  PutBackIndex(list, [this] { return lastIndex_; }));
#pragma once

#include <type_traits>
#include <utility>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QString>

#include "ui/command_guard.h"

// What follows every command (the undo history), told by the road itself.
class CommandObserver {  // the undo history, set once
 public:
  virtual void CommandStarting() = 0;  // guard taken, nothing run yet
  virtual void CommandEnded() = 0;     // action returned, guard still held
 protected:
  ~CommandObserver() = default;
};

namespace command_road {
inline CommandObserver* observer = nullptr;
}  // namespace command_road

inline void SetCommandObserver(CommandObserver* observer) { command_road::observer = observer; }

// Runs action as a command; false, with nothing run, while another runs.
template <typename Action>
bool RunCommand(Action&& action) {
  const CommandGuard guard;
  if (guard.Refused()) return false;
  CommandObserver* const observer = command_road::observer;
  if (observer) observer->CommandStarting();
  std::forward<Action>(action)();
  if (observer) observer->CommandEnded();
  return true;
}

// Connects control's signal to action as a command. The action takes the
// signal's arguments it has use for (clicked's bool is dropped where it
// takes none); putBack runs, with no arguments, when the command is refused.
template <typename Control, typename Signal, typename Action, typename PutBack>
QMetaObject::Connection ConnectCommand(Control* control, Signal signal, Action action, PutBack putBack) {
  return QObject::connect(
      control, signal, control,
      [action = std::move(action), putBack = std::move(putBack)](auto&&... args)
        requires std::is_invocable_v<const Action&, decltype(args)...>
      {
        if (!RunCommand([&] { action(std::forward<decltype(args)>(args)...); })) putBack();
      });
}

template <typename Control, typename Signal, typename Action>
QMetaObject::Connection ConnectCommand(Control* control, Signal signal, Action action) {
  return ConnectCommand(control, signal, std::move(action), [] {});
}

// What a refused change puts back. A box that toggled goes back to the other
// state.
inline auto PutBackToggle(QAbstractButton* box) {
  return [box] {
    const QSignalBlocker quiet(box);
    box->setChecked(!box->isChecked());
  };
}

// A list goes back to the entry shown() names: the last one its command took.
template <typename Shown>
auto PutBackIndex(QComboBox* list, Shown shown) {
  return [list, shown = std::move(shown)] {
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(shown());
  };
}

// A field goes back to the text shown() gives: the last one its command took.
template <typename Shown>
auto PutBackText(QLineEdit* field, Shown shown) {
  return [field, shown = std::move(shown)] {
    const QSignalBlocker quiet(field);
    field->setText(shown());
  };
}
