// Without Qt's image plugins (a system without qt6-image-formats-plugins),
// a TIFF or a WebP is refused in French, naming the package to install.
#include <QtTest>

#include <QImageReader>

#include "image/window/plugin_picture.h"

class PluginMissingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The plugins are looked for in an empty folder only: none is found.
    QCoreApplication::setLibraryPaths({dir_.path()});
    QVERIFY(!QImageReader::supportedImageFormats().contains("tiff"));
    QVERIFY(!QImageReader::supportedImageFormats().contains("webp"));
  }

  void RefusedInFrench() {
    const uint8_t tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const uint8_t webp[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'};
    const struct {
      const uint8_t* data;
      size_t size;
      PictureKind kind;
      const char* name;
    } cases[] = {{tiff, sizeof tiff, PictureKind::Tiff, "TIFF"}, {webp, sizeof webp, PictureKind::WebP, "WebP"}};
    for (const auto& c : cases) {
      QCOMPARE(KindOfFile(c.data, c.size), c.kind);
      OpenedPicture opened;
      QString error;
      QVERIFY(!OpenPluginPicture(c.data, c.size, c.kind, opened, error));
      QCOMPARE(error, QStringLiteral("Les images %1 ne peuvent pas être lues : le module d'images %1 de Qt "
                                     "(paquet qt6-image-formats-plugins) n'est pas installé.")
                          .arg(QLatin1String(c.name)));
    }
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(PluginMissingTest)
#include "plugin_missing_test.moc"
