/*
 * Holds one observer pointer, not owned and null until set, and returns it.
 */
#include "ui/command.h"

namespace {

CommandObserver* observer_ = nullptr;

}  // namespace

void SetCommandObserver(CommandObserver* observer) { observer_ = observer; }
CommandObserver* CurrentCommandObserver() { return observer_; }
