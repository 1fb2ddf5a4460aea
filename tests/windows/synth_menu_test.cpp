// The "Dégradés H&SL", "Dégradés &H" and "&Nuancier" entries of the main
// window's menu: each draws its image into WorkImage and the picture area at
// its own extent, computes the statistics, never memorises, leaves the panels
// enabled without a progress window, and keeps a second command out while it
// runs.
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "window_test_support.h"
#include "app/window/quorvel_main.h"
#include "ui/command_guard.h"
#include "image/frame.h"
#include "image/window/picture_area.h"
#include "image/pixel.h"
#include "image/window/quorvel_wait.h"
#include "image/statistics.h"
#include "synth/colour_chart.h"
#include "synth/gradients.h"

using namespace window_test;

namespace {

// The menu entries in menu order, with the rows each one draws.
struct MenuEntry {
  const char* name;
  bool chart;
  int entry;
  int rows;
};
const MenuEntry kEntries[] = {
    {"MenuItem13", false, 0, 649},  {"MenuItem12", false, 1, 649},  {"MenuItem14", false, 2, 649},
    {"MenuItem27", false, 3, 650},  {"MenuItem28", false, 4, 650},  {"MenuItem29", false, 5, 650},
    {"MenuItem30", false, 6, 650},  {"MenuItem31", false, 7, 650},  {"MenuItem32", false, 8, 650},
    {"MenuItem8", false, 9, 649},   {"MenuItem9", false, 10, 649},  {"MenuItem10", false, 11, 649},
    {"MenuItem16", false, 12, 649}, {"MenuItem17", false, 13, 649}, {"MenuItem18", false, 14, 649},
    {"MenuItem19", false, 15, 649}, {"MenuItem20", false, 16, 649}, {"MenuItem21", false, 17, 649},
    {"MenuItem23", true, 0, 649},   {"MenuItem24", true, 1, 649},
};

}  // namespace

class SynthMenuTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  std::unique_ptr<TWdMain> Ready() { return window_test::ReadyMain(dir_); }

 private slots:
  // Every entry: its image in WorkImage and on the picture over its extent,
  // the statistics of WorkImage, MemImage untouched although CkMem is on.
  void EachEntryDrawsAndMeasures() {
    auto main = Ready();
    Find<QCheckBox>(main.get(), "CkMem")->click();
    const Buffer mem = Copy(MemImage);
    for (const MenuEntry& e : kEntries) {
      const MenuEntry entry = e;
      const Buffer expected = Expected([entry](FrameHost& h) {
        if (entry.chart)
          ColourChart(h, entry.entry);
        else
          GradientEntry(h, entry.entry);
      });
      main->Picture()->ShowLoadedPicture();
      const QImage before = main->Picture()->Shown().copy();
      Entry(main.get(), e.name)->trigger();
      QVERIFY2(Same(WorkImage, expected), e.name);
      QVERIFY2(Same(MemImage, mem), e.name);
      QVERIFY2(Shown(main.get()) == StatisticsTexts(WorkImage), e.name);
      const QImage& shown = main->Picture()->Shown();
      for (const auto& [x, y] : {std::pair{0, 0}, {648, 0}, {300, 200}, {648, e.rows - 1}}) {
        const PixelRec& p = At(WorkImage, x, y);
        QVERIFY2(shown.pixel(x, y) == qRgb(p.r, p.g, p.b), e.name);
      }
      // The last column, and the last row where the image is one row short,
      // keep what the picture showed.
      QVERIFY2(shown.pixel(649, 100) == before.pixel(649, 100), e.name);
      if (e.rows == 649) QVERIFY2(shown.pixel(100, 649) == before.pixel(100, 649), e.name);
    }
  }

  // While a gradient runs, the panels stay enabled, no progress window shows,
  // and a second command started from its event pump does not run.
  void ASecondCommandWaitsOutside() {
    auto main = Ready();
    const Buffer expected = Expected([](FrameHost& h) { GradientEntry(h, 9); });
    bool ran = false, guarded = false, enabled = true, progress = false;
    QTimer::singleShot(0, main.get(), [&] {
      ran = true;
      guarded = CommandGuard::Running();
      for (const char* name : kLocked) enabled = enabled && Find<QWidget>(main.get(), name)->isEnabled();
      progress = main->WdWait()->isVisible();
      Entry(main.get(), "MenuItem24")->trigger();
    });
    Entry(main.get(), "MenuItem8")->trigger();
    QVERIFY(ran);
    QVERIFY(guarded);
    QVERIFY(enabled);
    QVERIFY(!progress);
    QVERIFY(Same(WorkImage, expected));
    QVERIFY(!CommandGuard::Running());
  }
};

QTEST_MAIN(SynthMenuTest)
#include "synth_menu_test.moc"
