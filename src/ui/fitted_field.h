// A narrow edit field whose text must always read in full, such as a kernel
// cell that a step takes from "999" to "1000": the field keeps its size and
// place, and its font gives way instead.
#pragma once

class QLineEdit;

// Narrows the field's side margins by a pixel each, then, each time its text
// changes, gives it the largest font, in half points from its present size
// down to 6 points, at which the whole text fits; a text that fits at the
// present size keeps it.
void KeepTextInFull(QLineEdit* field);

// The width in pixels that the field's text may take without scrolling, as
// Qt lays out a line edit: its contents less its text margins and Qt's own
// two pixels on each side, one pixel kept for the cursor.
int FieldTextRoom(const QLineEdit* field);
