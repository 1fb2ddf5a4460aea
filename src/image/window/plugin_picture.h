// TIFF and WebP pictures, read through Qt's image plugins (the package
// qt6-image-formats-plugins) from the bytes already in memory. The limits
// of a JPEG open hold: the size the header declares is checked before a
// pixel is decoded, and Qt's own allocation limit backs it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "image/picture_open.h"

// The file read by the plugin of its kind, as the views of the picture
// area; false with a French reason when it is refused or the plugin is
// missing. An ICC profile the file carries converts the views to sRGB after
// the fit, as a JPEG's does; colour says which.
bool OpenPluginPicture(const uint8_t* data, size_t size, PictureKind kind, OpenedPicture& out, QString& error,
                       PictureColour* colour = nullptr);

// A picture of any format a Qt image plugin reads (format as QImageReader
// names it, name as the messages say it), under the same limits and with
// the same profile conversion.
bool OpenQtPicture(const uint8_t* data, size_t size, const QByteArray& format, const QString& name,
                   OpenedPicture& out, QString& error, PictureColour* colour = nullptr);
// A picture already decoded (an image another program put on the
// clipboard), under the same size limits.
bool OpenQtImage(const QImage& image, OpenedPicture& out, QString& error, PictureColour* colour = nullptr);
