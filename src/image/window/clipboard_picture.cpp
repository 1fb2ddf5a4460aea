/*
 * Turns the shown picture into clipboard data, and clipboard data into an opened picture. A paste
 * goes through the offers in a fixed order: PNG, JPEG, other plugin formats, then an image already
 * decoded. The first offer with bytes settles the outcome, so a failure there is reported and
 * later offers are not tried.
 */
#include "image/window/clipboard_picture.h"

#include <QImageReader>
#include <QMimeData>
#include <QStringList>

#include "image/file_io.h"
#include "image/png_codec.h"
#include "image/window/plugin_picture.h"
#include "ui/surface.h"

const char* const PastedPictureName = "Presse-papiers";

namespace {

const QString kPng = QStringLiteral("image/png");

// Rounds the size up to whole units of 1 << 20 bytes: 1048577 bytes shows as 2, not 1.
QString TooLarge(qsizetype bytes) {
  return QStringLiteral("Image trop grande : %1 Mo de données (la limite est de %2 Mo)")
      .arg((qint64(bytes) + (1 << 20) - 1) >> 20)
      .arg(qint64(MaxReadBytes >> 20));
}

}  // namespace

// The caller owns the result until QClipboard::setMimeData takes it. If the PNG encoding fails,
// the error is dropped and only the plain image is offered.
QMimeData* ShownPictureMime(const QImage& shown) {
  if (shown.isNull()) return nullptr;
  std::vector<uint8_t> png;
  std::string error;
  auto* mime = new QMimeData;
  if (EncodePng(SurfaceRow(shown, 0), SurfaceStride(shown), shown.width(), shown.height(), png, error))
    mime->setData(kPng, QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
  mime->setImageData(shown.convertToFormat(QImage::Format_RGB32));
  return mime;
}

bool OpenClipboardPicture(const QMimeData* mime, OpenedPicture& out, PictureColour& colour, QString& refusal) {
  if (!mime) {
    refusal = QStringLiteral("Le presse-papiers ne contient pas d'image.");
    return false;
  }
  const QStringList formats = mime->formats();
  // PNG and JPEG through our own decoders, as a file of that kind opens.
  for (const QString& kind : {kPng, QStringLiteral("image/jpeg")}) {
    if (!formats.contains(kind)) continue;
    const QByteArray bytes = mime->data(kind);
    if (bytes.isEmpty()) continue;
    if (uint64_t(bytes.size()) > MaxReadBytes) {
      refusal = TooLarge(bytes.size());
      return false;
    }
    std::string error;
    // Both views are decoded now, because a pasted picture has no file to read again when the
    // other view is wanted.
    if (OpenPicture(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), out, error,
                    PictureViews::Both, &colour))
      return true;
    refusal = QString::fromStdString(error);
    return false;
  }
  // Any other kind of picture a Qt image plugin reads (BMP, TIFF, WebP, GIF...).
  const QList<QByteArray> readable = QImageReader::supportedImageFormats();
  for (const QString& kind : formats) {
    if (!kind.startsWith(QLatin1String("image/"))) continue;
    // Drops the six characters of "image/": "image/bmp" gives "bmp", the form the plugin list
    // uses.
    const QByteArray format = kind.mid(6).toLatin1();
    if (!readable.contains(format)) continue;
    const QByteArray bytes = mime->data(kind);
    if (bytes.isEmpty()) continue;
    if (uint64_t(bytes.size()) > MaxReadBytes) {
      refusal = TooLarge(bytes.size());
      return false;
    }
    return OpenQtPicture(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), format,
                         QString::fromLatin1(format).toUpper(), out, refusal, &colour);
  }
  // Reached only when no offer above had bytes to decode.
  if (mime->hasImage()) return OpenQtImage(qvariant_cast<QImage>(mime->imageData()), out, refusal, &colour);
  refusal = QStringLiteral("Le presse-papiers ne contient pas d'image.");
  return false;
}
