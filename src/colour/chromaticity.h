// Chromaticity diagrams drawn over the picture area.
#pragma once

// Ends a running diagram after its current plane; the main window sets it
// when it closes.
inline bool DiagramStopFlag = false;
