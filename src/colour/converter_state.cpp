/*
 * Guards one process-wide index, so that a stored choice can subscript the working-space table.
 */
#include "colour/converter_state.h"

#include "colour/working_spaces.h"

namespace {
int32_t selectedSpace = SrgbD65Space;
}

int32_t SelectedWorkingSpace() { return selectedSpace; }

void SetSelectedWorkingSpace(int32_t space) {
  if (space >= 0 && space < WorkingSpaceCount) selectedSpace = space;
}
