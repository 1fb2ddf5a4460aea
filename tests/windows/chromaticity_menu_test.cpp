// The three entries of "&Diagramme de chromaticité" in the main window: the
// plot over the picture area only (buffers, statistics and the last row and
// column untouched), the locked panels while it runs, and closing the main
// window during a diagram.
#include <QtTest>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <memory>
#include <vector>

#include "window_test_support.h"
#include "app/window/quorvel_main.h"
#include "colour/chromaticity.h"
#include "synth/chromaticity_planes.h"
#include "image/frame.h"
#include "image/window/picture_area.h"
#include "image/pixel.h"
#include "image/window/quorvel_wait.h"
#include "ui/surface.h"

using namespace window_test;

namespace {

uint32_t Shown(const PictureArea* p, int x, int y) { return SurfaceRow(p->Shown(), y)[x] & 0xFFFFFFu; }

// The core's diagram without its title.
std::vector<uint32_t> Reference(int kind, int wd, int hd) {
  NullHost host(wd + 1, hd + 1);
  ChromaticityPlanes job(kind, 1);  // white, with the locus, on one thread
  RunChromaticityDiagram(host, job);
  return job.Words();
}

}  // namespace

class ChromaticityMenuTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  std::unique_ptr<TWdMain> Ready() { return window_test::ReadyMain(dir_); }

 private slots:
  void EachEntryPlotsOverThePictureOnly() {
    auto main = Ready();
    PictureArea* picture = main->Picture();
    QCOMPARE(picture->ImageWidth(), 650);
    QCOMPARE(picture->ImageHeight(), 650);
    const struct {
      const char* entry;
      const char* caption;
      int kind;
    } entries[] = {{"MenuItem11", "&CIE 1931", 1}, {"MenuItem25", "C&IE sRGB D50", 2}, {"MenuItem26", "CI&E sRGB D65", 3}};
    for (const auto& e : entries) {
      QTest::qWait(0);
      picture->ShowLoadedPicture();
      const QImage before = picture->Shown().copy();
      const auto mem = Copy(MemImage), work = Copy(WorkImage);
      const QString lum = Text(main.get(), "PaLumRGB");
      std::vector<bool> locked;
      // The panels are locked while the planes are plotted.
      QTimer::singleShot(0, main.get(), [&] {
        for (const char* name : kLocked) locked.push_back(Find<QWidget>(main.get(), name)->isEnabled());
      });
      QAction* action = Entry(main.get(), e.entry);
      QCOMPARE(action->text(), QString::fromUtf8(e.caption));
      action->trigger();
      QCOMPARE(locked, std::vector<bool>(4, false));
      for (const char* name : kLocked) QVERIFY(Find<QWidget>(main.get(), name)->isEnabled());
      QVERIFY(!main->WdWait()->isVisible());
      // Buffers, statistics: untouched.
      QVERIFY(std::memcmp(MemImage, mem.data(), sizeof(ImageBuffer)) == 0);
      QVERIFY(std::memcmp(WorkImage, work.data(), sizeof(ImageBuffer)) == 0);
      QCOMPARE(Text(main.get(), "PaLumRGB"), lum);
      // Pixel for pixel the core's plot, except around the title.
      const std::vector<uint32_t> ref = Reference(e.kind, 649, 649);
      int differ = 0, titleInk = 0;
      for (int y = 0; y < 649; ++y)
        for (int x = 0; x < 649; ++x) {
          const bool title = x >= 550 && y >= 20 && y < 45;
          const bool same = Shown(picture, x, y) == ref[size_t(y) * 649 + x];
          if (!title) differ += !same;
          else titleInk += !same;
        }
      QCOMPARE(differ, 0);
      QVERIFY(titleInk > 20);
      // The last column and the last row keep the picture.
      for (int i = 0; i < 650; ++i) {
        QCOMPARE(Shown(picture, 649, i), SurfaceRow(before, i)[649] & 0xFFFFFFu);
        QCOMPARE(Shown(picture, i, 649), SurfaceRow(before, 649)[i] & 0xFFFFFFu);
      }
    }
    // Kind 3's primaries where they belong.
    QCOMPARE(Shown(picture, 522, 395), 0x0000FFu);
    QCOMPARE(Shown(picture, 270, 195), 0x00FF00u);
    QCOMPARE(Shown(picture, 159, 595), 0xFF0000u);
    QCOMPARE(Shown(picture, 279, 396), 0xFFFFFFu);
    QCOMPARE(Shown(picture, 48, 639), 0u);
  }

  void ClosingDuringADiagramEndsItThenTheProgram() {
    auto main = Ready();
    QTimer::singleShot(0, main.get(), [&] { Entry(main.get(), "MenuItem26")->trigger(); });
    // Delivered by the first plane's event pump.
    QTimer::singleShot(0, main.get(), [&] { main->close(); });
    QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!main->isVisible());
    QVERIFY(!main->WdWait()->isVisible());
    PictureArea* picture = main->Picture();
    // Plane G = 0 was plotted, and nothing after it: pure red is there, pure
    // green (plane 255) is not.
    QCOMPARE(Shown(picture, 522, 395), 0x0000FFu);
    QVERIFY(Shown(picture, 270, 195) != 0x00FF00u);
  }
};

QTEST_MAIN(ChromaticityMenuTest)
#include "chromaticity_menu_test.moc"
