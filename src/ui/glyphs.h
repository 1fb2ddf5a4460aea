// The pictures of the picture buttons, drawn at run time.
#pragma once

#include <QIcon>

enum class GlyphKind { Recall, Memorise, Histogram, Open, Save };

QIcon Glyph(GlyphKind kind);
