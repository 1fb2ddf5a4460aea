// A picture with transparency is laid over white, as a PNG is; a TIFF of
// several pages shows its first, and one of very many pages is refused, as
// a sign of a made-up file.
#include "image/window/plugin_picture.h"

#include "colour/colour_profile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace {

constexpr qint64 kMaxPixels = 300'000'000;
constexpr qint64 kMaxMegabytes = 300;
constexpr int kMaxPages = 100;

inline uint32_t OverWhite(uint32_t c, uint32_t a) { return (c * a + 255 * (255 - a) + 127) / 255; }

}  // namespace

bool OpenPluginPicture(const uint8_t* data, size_t size, PictureKind kind, OpenedPicture& out, QString& error,
                       PictureColour* colour) {
  const QByteArray format = kind == PictureKind::Tiff ? QByteArrayLiteral("tiff") : QByteArrayLiteral("webp");
  const QString name = kind == PictureKind::Tiff ? QStringLiteral("TIFF") : QStringLiteral("WebP");
  if (!QImageReader::supportedImageFormats().contains(format)) {
    error = QStringLiteral("Les images %1 ne peuvent pas être lues : le module d'images %1 de Qt "
                           "(paquet qt6-image-formats-plugins) n'est pas installé.")
                .arg(name);
    return false;
  }
  return OpenQtPicture(data, size, format, name, out, error, colour);
}

namespace {

bool WithinLimits(QSize declared, qint64 fileBytes, QString& error) {
  const qint64 pixels = qint64(declared.width()) * declared.height();
  if (pixels > kMaxPixels) {
    error = QStringLiteral("Image trop grande : %1 x %2 pixels (la limite est de %3 mégapixels)")
                .arg(declared.width())
                .arg(declared.height())
                .arg(kMaxPixels / 1000000);
    return false;
  }
  // The file, the decoded picture (up to 8 bytes a pixel at 16 bits) and
  // the words made from it.
  const qint64 megabytes = (fileBytes + pixels * 12 + (1 << 20) - 1) >> 20;
  if (megabytes > kMaxMegabytes) {
    error = QStringLiteral("Image trop grande : %1 x %2 pixels, dont le décodage demande %3 Mo (la limite est de %4 Mo)")
                .arg(declared.width())
                .arg(declared.height())
                .arg(megabytes)
                .arg(kMaxMegabytes);
    return false;
  }
  return true;
}

// The views of a decoded picture, converted to sRGB by the profile it carries.
OpenedPicture ViewsOf(QImage image, PictureColour& found) {
  // The profile as the file carries it, before Qt's conversion of the
  // samples (which keeps their values and only relabels them).
  const QByteArray icc = image.colorSpace().iccProfile();
  const bool grey = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
  image = image.convertToFormat(QImage::Format_RGBA8888);
  DecodedImage full;
  full.width = image.width();
  full.height = image.height();
  full.pixels.resize(size_t(full.width) * full.height);
  for (int y = 0; y < full.height; ++y) {
    const uchar* p = image.constScanLine(y);
    uint32_t* row = full.pixels.data() + size_t(y) * full.width;
    for (int x = 0; x < full.width; ++x, p += 4) {
      const uint32_t a = p[3];
      row[x] = a == 255 ? (p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0xFF000000u)
                        : (OverWhite(p[0], a) | OverWhite(p[1], a) << 8 | OverWhite(p[2], a) << 16 | 0xFF000000u);
    }
  }
  image = QImage();
  OpenedPicture picture = OpenDecodedPicture(full);
  found = {};
  if (!icc.isEmpty()) {
    ProfileTransform transform;
    const ProfileVerdict verdict =
        PrepareProfileTransform(reinterpret_cast<const uint8_t*>(icc.constData()), size_t(icc.size()),
                                grey ? ProfileSamples::Grey : ProfileSamples::Rgb, transform);
    found.verdict = verdict == ProfileVerdict::Convert ? PictureColour::Verdict::Converted
                    : verdict == ProfileVerdict::Srgb  ? PictureColour::Verdict::Srgb
                                                       : PictureColour::Verdict::Damaged;
    if (transform.Ready()) {
      found.profileName = transform.Name();
      transform.Apply(picture.whole.pixels.data(), picture.whole.pixels.size());
      transform.Apply(picture.topLeft.pixels.data(), picture.topLeft.pixels.size());
    }
  }
  return picture;
}

}  // namespace

bool OpenQtPicture(const uint8_t* data, size_t size, const QByteArray& format, const QString& name,
                   OpenedPicture& out, QString& error, PictureColour* colour) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(true);
  // Qt's own bound on one image's memory, in megabytes; the checks below
  // refuse first, with their own words.
  QImageReader::setAllocationLimit(int(kMaxMegabytes));
  // Counted first: once the header is read, Qt's TIFF reader counts one page.
  if (format == "tiff") {
    const int pages = reader.imageCount();
    if (pages > kMaxPages) {
      error = QStringLiteral("Fichier TIFF de %1 pages refusé (la limite est de %2)").arg(pages).arg(kMaxPages);
      return false;
    }
  }
  const QSize declared = reader.size();
  if (!declared.isValid() || declared.isEmpty()) {
    error = QStringLiteral("Fichier %1 illisible (%2)").arg(name, reader.errorString());
    return false;
  }
  if (!WithinLimits(declared, qint64(size), error)) return false;
  QImage image = reader.read();
  if (image.isNull()) {
    error = QStringLiteral("Fichier %1 illisible (%2)").arg(name, reader.errorString());
    return false;
  }
  PictureColour found;
  out = ViewsOf(std::move(image), found);
  if (colour) *colour = found;
  return true;
}

bool OpenQtImage(const QImage& image, OpenedPicture& out, QString& error, PictureColour* colour) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    error = QStringLiteral("L'image est vide.");
    return false;
  }
  if (!WithinLimits(image.size(), 0, error)) return false;
  PictureColour found;
  out = ViewsOf(image, found);
  if (colour) *colour = found;
  return true;
}
