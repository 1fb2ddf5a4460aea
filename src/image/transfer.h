// Transfers between the picture area's pixels and the buffers. The picture
// area's pixels are 32-bit words read as little-endian R, G, B, X bytes: the
// colour word with a top byte the display ignores. Rows are stride words apart.
#pragma once

#include <cstdint>

#include "image/event_pump.h"
#include "image/frame.h"
#include "image/pixel.h"

// Fills OrigImage, MemImage and WorkImage from the shown pixels over w x h, a
// job in the frame with events after each row. MemImage and WorkImage take the
// captured rows when the capture ends (or stops early because the program is
// closing: the result is then Stopped).
JobEnd CaptureImage(const uint32_t* shown, int32_t stride, int32_t w, int32_t h, EventPump& pump);

// Row y of WorkImage's colour words over w columns, into a surface row (top byte 0xFF).
void PaintBufferRow(uint32_t* row, int32_t y, int32_t w);

// "Img initiale": OrigImage copied into MemImage and WorkImage over w x h;
// and row y of OrigImage's colour words over w columns, into a surface row.
void RecallOriginalBuffers(int32_t w, int32_t h);
void PaintOriginalRow(uint32_t* row, int32_t y, int32_t w);

// Copies the seven fields of MemImage into WorkImage over w x h.
void CopyMemToWork(int32_t w, int32_t h);

// Copies the whole of WorkImage into MemImage, whatever the image extent.
void CopyWorkToMem();
