// Transfers between the picture area's pixels and the buffers. The picture
// area's pixels are 32-bit words read as little-endian R, G, B, X bytes: the
// colour word with a top byte the display ignores. Rows are stride words apart.
#pragma once

#include <cstdint>

#include "image/event_pump.h"
#include "image/pixel.h"

// Fills OrigImage, MemImage and WorkImage from the shown pixels over w x h,
// events handled after each row. MemImage and WorkImage take the captured rows
// when the capture ends (or stops early because the program is closing).
void CaptureImage(const uint32_t* shown, int32_t stride, int32_t w, int32_t h, EventPump& pump);

// Writes the colour words of WorkImage over w x h into a surface (top byte 0xFF).
void PaintBuffer(uint32_t* surface, int32_t stride, int32_t w, int32_t h, EventPump& pump);
// Row y of it over w columns: what PaintBuffer writes between two event pumps.
void PaintBufferRow(uint32_t* row, int32_t y, int32_t w);

// Copies OrigImage into MemImage and WorkImage over w x h and writes the
// colour words into a surface; no events are handled inside.
void RecallOriginal(uint32_t* surface, int32_t stride, int32_t w, int32_t h);
// Its two halves: the copy into MemImage and WorkImage, and row y of
// OrigImage's colour words over w columns.
void RecallOriginalBuffers(int32_t w, int32_t h);
void PaintOriginalRow(uint32_t* row, int32_t y, int32_t w);

// Copies the whole of WorkImage into MemImage, whatever the image extent.
void CopyWorkToMem();
