// Keeping a window within reach: a window placed by its own rule relative to
// the main window may fall partly off a small screen, and a control off the
// screen cannot be reached.
#pragma once

class QWidget;

// Moves a top-level window just enough for its frame to lie wholly on the
// available area (the screen less its panels) of the screen it is on, or of
// the nearest one. A window larger than that area keeps its top-left corner
// on it. Before the window is first shown its frame is not known yet; the
// frame of the window that owns it stands in for it.
void KeepOnAvailableScreen(QWidget* window);
