// The operation panel's buttons as data, one row each: the control's name,
// its caption and hint, the routine its click runs with its argument, and
// what the handler does once the frame has run. The panel lays the groups
// out and connects every button from here; its window test walks the same
// rows, so a button added here is laid out, connected and tested at once.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/commands.h"
#include "image/frame.h"

struct OperationButton {
  const char* name;
  const char* caption;
  const char* hint;  // "" where the button has none
  void (*run)(FrameHost& host, int32_t argument);
  int32_t argument;
  AfterOperation after;
};

// Buttons under a title (none where title is null), perRow to a row across
// the column (1: the column's whole width), then spaceAfter pixels.
struct OperationGroup {
  const char* title;
  int32_t perRow;
  int32_t pointSize;
  int32_t spaceAfter;
  std::span<const OperationButton> buttons;
};

// From the top of the column: the four colour reductions (the median group
// follows them), the grey conversions and negative, lighten and darken (the
// gamma row follows them), then the two contrast curves.
extern const std::array<OperationGroup, 4> ReductionGroups;
extern const std::array<OperationGroup, 2> ToneGroups;
extern const std::array<OperationGroup, 1> ContrastGroups;
