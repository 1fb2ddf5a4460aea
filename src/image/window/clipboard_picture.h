// The picture through the system clipboard. A copy offers what the picture
// area shows as a PNG (lossless, so that pasting it back gives the same
// pixels) and as an image for programs that take only that. A paste reads
// the kinds the file opener reads from their bytes, under the same limits,
// before an image already decoded by whoever put it there.
#pragma once

#include <QImage>
#include <QString>

#include "image/picture_open.h"

class QMimeData;

// The shown picture as clipboard data, for QClipboard::setMimeData; null
// when there is nothing shown.
QMimeData* ShownPictureMime(const QImage& shown);

// The clipboard's picture as an open gives it; false with a French reason
// when it holds no picture or a refused one.
bool OpenClipboardPicture(const QMimeData* mime, OpenedPicture& out, PictureColour& colour, QString& refusal);

// What the file name field shows for a pasted picture.
extern const char* const PastedPictureName;
