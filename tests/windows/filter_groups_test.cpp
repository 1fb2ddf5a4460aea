// The operation panel's two filter groups: the five "Médian Cut" buttons and
// the "Suppression des pixels isolés" lists with "Delta". Each button's
// size, the statistics after every one of them, auto-memorise, and the
// removal's own road: panels left enabled, statistics refreshed, never
// memorised, and other commands ignored while it runs.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "window_test_support.h"
#include "app/window/quorvel_main.h"
#include "filters/isolated_pixels.h"
#include "filters/median.h"
#include "image/frame.h"
#include "image/pixel.h"
#include "image/window/quorvel_wait.h"
#include "image/statistics.h"

using namespace window_test;

class FilterGroupsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  std::unique_ptr<TWdMain> Ready() { return window_test::ReadyMain(dir_); }

 private slots:
  void Controls() {
    auto main = Ready();
    QWidget* panel = Find<QWidget>(main.get(), "PaSelect");
    const char* labels[] = {"Médian Cut", "Suppression des", "pixels isolés", "Delta"};
    for (const char* text : labels) {
      bool found = false;
      for (QLabel* l : panel->findChildren<QLabel*>()) found |= l->text() == QString::fromUtf8(text);
      QVERIFY2(found, text);
    }
    const struct {
      const char* name;
      const char* caption;
    } buttons[] = {{"SpeedButton10", "3"}, {"SpeedButton13", "5"}, {"SpeedButton15", "7"},
                   {"SpeedButton17", "9"}, {"SpeedButton14", "11"}};
    int top = -1;
    for (const auto& b : buttons) {
      auto* button = Find<QToolButton>(panel, b.name);
      QCOMPARE(button->text(), QString::fromUtf8(b.caption));
      QCOMPARE(button->toolTip(), QString());
      if (top < 0) top = button->geometry().top();
      QCOMPARE(button->geometry().top(), top);  // one row
    }
    auto* sizes = Find<QComboBox>(panel, "ComboBox6");
    QCOMPARE(sizes->count(), 15);
    QCOMPARE(sizes->itemText(0), QStringLiteral("4, 2x2 px"));
    QCOMPARE(sizes->itemText(8), QStringLiteral("100, 10x10 px"));
    QCOMPARE(sizes->itemText(14), QStringLiteral("256, 16x16 px"));
    QCOMPARE(sizes->currentIndex(), 0);
    auto* delta = Find<QComboBox>(panel, "ComboBox2");
    QCOMPARE(delta->count(), 5);
    const QStringList items{"0", "500", "1000", "1500", "2000"};
    for (int i = 0; i < 5; ++i) QCOMPARE(delta->itemText(i), items[i]);
    QCOMPARE(delta->currentText(), QStringLiteral("1000"));
    QVERIFY(sizes->geometry().top() > Find<QWidget>(panel, "SpeedButton7")->geometry().bottom());
  }

  // Every size runs its filter and refreshes the statistics, "9" included.
  void EachMedianButton() {
    auto main = Ready();
    const Buffer mem = Copy(MemImage);
    const struct {
      const char* name;
      int n;
    } cases[] = {{"SpeedButton10", 3}, {"SpeedButton13", 5}, {"SpeedButton15", 7},
                 {"SpeedButton17", 9}, {"SpeedButton14", 11}};
    for (const auto& c : cases) {
      const int n = c.n;
      const Buffer expected = Expected([n](FrameHost& h) { MedianFilter(h, n); });
      Click(main.get(), c.name);
      QVERIFY2(Same(WorkImage, expected), c.name);
      QVERIFY2(Same(MemImage, mem), c.name);
      QVERIFY2(Shown(main.get()) == StatisticsTexts(WorkImage), c.name);
    }
    // The group's table holds exactly these buttons, in this order.
    QCOMPARE(std::size(MedianButtons), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      QCOMPARE(MedianButtons[i].name, cases[i].name);
      QCOMPARE(MedianButtons[i].n, cases[i].n);
    }
    // With CkMem checked the result becomes the next input.
    Find<QCheckBox>(main.get(), "CkMem")->click();
    const Buffer expected = Expected([](FrameHost& h) { MedianFilter(h, 9); });
    Click(main.get(), "SpeedButton17");
    QVERIFY(Same(MemImage, expected));
  }

  // The removal: panels enabled while its rows run, statistics after, never
  // memorised; Delta from its list.
  void IsolatedPixelRemoval() {
    auto main = Ready();
    Find<QCheckBox>(main.get(), "CkMem")->click();
    const Buffer mem = Copy(MemImage);
    auto* sizes = Find<QComboBox>(main.get(), "ComboBox6");
    auto* delta = Find<QComboBox>(main.get(), "ComboBox2");
    const Buffer work = Copy(WorkImage);
    delta->setCurrentIndex(4);  // sets Delta only
    QVERIFY(Same(WorkImage, work));

    const Buffer expected = Expected([](FrameHost& h) { RemoveIsolatedPixels(h, 6, 2000); });
    int rowPumps = 0;
    bool enabled = true;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
      if (!main->WdWait()->isVisible()) return;
      ++rowPumps;
      for (const char* name : kLocked) enabled &= Find<QWidget>(main.get(), name)->isEnabled();
    });
    probe.start();
    sizes->setCurrentIndex(4);
    probe.stop();
    QVERIFY(rowPumps >= 650);
    QVERIFY(enabled);
    QVERIFY(Same(WorkImage, expected));
    QVERIFY(Same(MemImage, mem));
    QCOMPARE(Shown(main.get()), StatisticsTexts(WorkImage));
    QVERIFY(!main->WdWait()->isVisible());

    delta->setCurrentIndex(0);
    const Buffer exact = Expected([](FrameHost& h) { RemoveIsolatedPixels(h, 3, 0); });
    sizes->setCurrentIndex(1);
    QVERIFY(Same(WorkImage, exact));
  }

  // While the removal runs with the panels enabled, another operation's
  // click does nothing, and a second size picked goes back.
  void OtherCommandsWaitForTheRemoval() {
    auto main = Ready();
    auto* sizes = Find<QComboBox>(main.get(), "ComboBox6");
    auto* presets = Find<QComboBox>(main.get(), "CbMatrices");
    const Buffer expected = Expected([](FrameHost& h) { RemoveIsolatedPixels(h, 5, 1000); });
    int frames = 0;
    bool showing = false, tried = false;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
      const bool visible = main->WdWait()->isVisible();
      frames += visible && !showing;
      showing = visible;
      if (!visible || tried) return;
      tried = true;
      Click(main.get(), "SpeedButton10");
      Click(main.get(), "SpeedButton4");
      presets->setCurrentIndex(5);
      sizes->setCurrentIndex(9);
      Find<QCheckBox>(main.get(), "CheckBox1")->click();  // "Stretch" would redraw the picture
    });
    probe.start();
    sizes->setCurrentIndex(3);
    probe.stop();
    QVERIFY(tried);
    QCOMPARE(frames, 1);
    QVERIFY(Same(WorkImage, expected));
    QCOMPARE(sizes->currentIndex(), 3);
    QCOMPARE(presets->currentIndex(), 0);
    QVERIFY(Find<QCheckBox>(main.get(), "CheckBox1")->isChecked());
  }

  // A list without a selection runs nothing.
  void NoSelection() {
    auto main = Ready();
    const Buffer work = Copy(WorkImage);
    Find<QComboBox>(main.get(), "ComboBox6")->setCurrentIndex(-1);
    Find<QComboBox>(main.get(), "ComboBox2")->setCurrentIndex(-1);
    QVERIFY(Same(WorkImage, work));
  }
};

QTEST_MAIN(FilterGroupsTest)
#include "filter_groups_test.moc"
