// libjpeg's messages in French. The library's own table stays as it is: a
// message is formatted from our French text, and the library's English text
// follows it in parentheses, so that a user can still search for it.
#pragma once

#include <cstddef>

struct jpeg_common_struct;

// The French form of libjpeg's message code, with the same printf
// conversions in the same order as the library's English text; nullptr for
// a code the library's table does not hold.
const char* FrenchJpegMessage(int code);

// The number of codes the French table holds: every code of the library's
// table, from 0 to its last message.
int FrenchJpegMessageCount();

// The message the library left in cinfo's error manager (its code and
// parameters), as "French text (English text)", cut to size bytes with its
// terminating zero. A code outside both tables is formatted by the library.
void FormatJpegMessage(jpeg_common_struct* cinfo, char* buffer, size_t size);
