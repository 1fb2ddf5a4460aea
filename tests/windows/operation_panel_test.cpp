// The operation panel PaSelect in the main window: its controls and layout,
// each button's operation, the whole road of one click (locked panels during
// the rows, statistics after, auto-memorise), the gamma list and its buttons,
// and the "&R-G-B" menu.
#include <QtTest>

#include <QAbstractItemView>
#include <QScrollBar>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "window_test_support.h"
#include "app/window/quorvel_main.h"
#include "image/frame.h"
#include "image/window/picture_area.h"
#include "image/pixel.h"
#include "image/window/quorvel_wait.h"
#include "image/statistics.h"
#include "image/transfer.h"
#include "ops/channels.h"
#include "ops/hue_bands.h"
#include "ops/operation_buttons.h"
#include "ops/percent_bands.h"
#include "ops/rgb_cube.h"
#include "ops/tone.h"

using namespace window_test;

class OperationPanelTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  std::unique_ptr<TWdMain> Ready() { return window_test::ReadyMain(dir_); }

  static QComboBox* Gamma(TWdMain* main) { return Find<QComboBox>(main, "ComboBox1"); }

 private slots:
  void ControlsCaptionsAndHints() {
    auto main = Ready();
    const struct {
      const char* name;
      const char* caption;
      const char* hint;
    } buttons[] = {
        {"Spd00", "Img initiale", " Rappel image originale "},
        {"SpdImg2", "Img 2", " Rappel Image 2 "},
        {"Spdn1", "1", ""}, {"Spdn2", "2", ""}, {"Spdn9", "3", ""}, {"Spdn12", "4", ""},
        {"Spdn15", "5", ""}, {"Spdn24", "8", ""}, {"Spdn48", "16", ""}, {"Spdn96", "32", ""},
        {"SpeedButton26", "2", ""}, {"SpeedButton27", "4", ""}, {"SpeedButton28", "6", ""},
        {"SpeedButton29", "8a", ""}, {"SpeedButton50", "8b", ""}, {"SpeedButton30", "10", ""},
        {"SpeedButton31", "12", ""}, {"SpeedButton32", "24", ""}, {"SpeedButton33", "36", ""},
        {"SpeedButton34", "72", ""}, {"SpeedButton37", "2", ""}, {"SpeedButton38", "4", ""},
        {"SpeedButton39", "5", ""}, {"SpeedButton40", "10", ""}, {"SpeedButton41", "20", ""},
        {"SpeedButton42", "25", ""}, {"SpeedButton45", "2", ""}, {"SpeedButton46", "4", ""},
        {"SpeedButton47", "5", ""}, {"SpeedButton48", "10", ""}, {"SpeedButton49", "20", ""},
        {"SpeedButton52", "34", ""}, {"SpeedButton35", "Nhsl", " Noir & blanc HSL "},
        {"SpeedButton44", "Ny", " Noir et blanc RGB "}, {"SpeedButton36", "Nég.", " Négatif "},
        {"SpeedButton1", "Eclaircissement", ""}, {"SpeedButton2", "Obscurcissement", ""},
        {"SpeedButton43", "+", ""}, {"SpeedButton51", "-", ""},
        {"SpeedButton6", "Contraste  +", ""},
        {"SpeedButton7", "Contraste  -", ""},
    };
    QWidget* panel = Find<QWidget>(main.get(), "PaSelect");
    for (const auto& b : buttons) {
      auto* button = Find<QToolButton>(panel, b.name);
      QCOMPARE(button->text(), QString::fromUtf8(b.caption));
      QCOMPARE(button->toolTip(), QString::fromUtf8(b.hint));
      QVERIFY2(button->isEnabled() == (std::strcmp(b.name, "SpdImg2") != 0), b.name);
    }
    QComboBox* gamma = Gamma(main.get());
    QCOMPARE(gamma->parentWidget(), panel);
    QCOMPARE(gamma->count(), 52);
    QCOMPARE(gamma->itemText(0), QStringLiteral("0.05"));
    QCOMPARE(gamma->itemText(1), QStringLiteral("0.1"));
    QCOMPARE(gamma->itemText(50), QStringLiteral("5.0"));
    QCOMPARE(gamma->itemText(51), QString());
    QCOMPARE(gamma->currentText(), QStringLiteral("1.0"));
  }

  // Groups from top to bottom in their order, every caption readable, no
  // two controls overlapping, and room left for the median group and the
  // isolated-pixel removal.
  void LayoutFromTopToBottom() {
    auto main = Ready();
    QWidget* panel = Find<QWidget>(main.get(), "PaSelect");
    auto label = [&](const char* text) -> QLabel* {
      for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8(text)) return l;
      qFatal("label %s not found", text);
    };
    auto top = [&](const char* name) { return Find<QWidget>(panel, name)->geometry().top(); };
    auto bottom = [&](const char* name) { return Find<QWidget>(panel, name)->geometry().bottom(); };
    const int order[] = {
        top("Spd00"),
        top("SpdImg2"),
        label("nCubes RGB")->geometry().top(),
        top("Spdn1"),
        top("Spdn15"),
        label("nCubes H")->geometry().top(),
        top("SpeedButton26"),
        top("SpeedButton30"),
        label("nCubes S")->geometry().top(),
        top("SpeedButton37"),
        top("SpeedButton40"),
        label("nCubes L")->geometry().top(),
        top("SpeedButton45"),
        top("SpeedButton48"),
        label("Noirs et Blancs")->geometry().top(),
        top("SpeedButton35"),
        top("SpeedButton1"),
        top("SpeedButton2"),
        label("Gamma")->geometry().top(),
        top("ComboBox1"),
        top("SpeedButton6"),
        top("SpeedButton7"),
    };
    for (size_t i = 1; i < std::size(order); ++i)
      QVERIFY2(order[i - 1] < order[i], qPrintable(QString::number(i)));
    // "Médian Cut": a title and a row of buttons between the L group and "Noirs et Blancs".
    QVERIFY(label("Noirs et Blancs")->geometry().top() - bottom("SpeedButton52") >= 15 + 20);
    // "Suppression des" / "pixels isolés", two lists and "Delta" below everything.
    QVERIFY(bottom("SpeedButton7") <= panel->height() - 110);

    const QList<QWidget*> controls =
        panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(controls.size() >= 47);
    const QRect inside = panel->contentsRect();
    for (QWidget* a : controls) {
      const QString what = a->objectName() + QLatin1Char(' ') + a->property("text").toString();
      QVERIFY2(inside.contains(a->geometry()), qPrintable(what));
      for (QWidget* b : controls)
        if (a != b)
          QVERIFY2(!a->geometry().intersects(b->geometry()),
                   qPrintable(what + " / " + b->objectName()));
      if (auto* button = qobject_cast<QToolButton*>(a)) {
        const QFontMetrics m(button->font());
        QVERIFY2(m.horizontalAdvance(button->text()) + 4 <= button->width(), qPrintable(what));
        QVERIFY2(m.height() + 2 <= button->height(), qPrintable(what));
      } else if (auto* l = qobject_cast<QLabel*>(a)) {
        const QFontMetrics m(l->font());
        QVERIFY2(m.horizontalAdvance(l->text()) <= l->width(), qPrintable(what));
        QVERIFY2(m.height() <= l->height(), qPrintable(what));
      } else if (auto* list = qobject_cast<QComboBox*>(a)) {
        QVERIFY2(list->sizeHint().width() <= list->width(),
                 qPrintable(QString::number(list->sizeHint().width())));
      }
    }
  }

  // Every button runs its own operation with its own argument.
  void EachButtonRunsItsOperation() {
    auto main = Ready();
    using Op = std::function<void(FrameHost&)>;
    struct Case {
      const char* name;
      Op op;
    };
    auto cube = [](int n) -> Op { return [n](FrameHost& h) { RgbCubeQuantize(h, n); }; };
    auto hue = [](int v) -> Op { return [v](FrameHost& h) { HueQuantize(h, v); }; };
    auto sat = [](int b) -> Op { return [b](FrameHost& h) { SaturationQuantize(h, b); }; };
    auto light = [](int b) -> Op { return [b](FrameHost& h) { LightnessQuantize(h, b); }; };
    auto tone = [](ToneKind k) -> Op { return [k](FrameHost& h) { ToneOperation(h, k); }; };
    const Case cases[] = {
        {"Spdn1", cube(1)},          {"Spdn2", cube(2)},          {"Spdn9", cube(3)},
        {"Spdn12", cube(4)},         {"Spdn15", cube(5)},         {"Spdn24", cube(8)},
        {"Spdn48", cube(16)},        {"Spdn96", cube(32)},        {"SpeedButton26", hue(2)},
        {"SpeedButton27", hue(4)},   {"SpeedButton28", hue(6)},   {"SpeedButton29", hue(8)},
        {"SpeedButton50", hue(88)},  {"SpeedButton30", hue(10)},  {"SpeedButton31", hue(12)},
        {"SpeedButton32", hue(24)},  {"SpeedButton33", hue(36)},  {"SpeedButton34", hue(72)},
        {"SpeedButton37", sat(2)},   {"SpeedButton38", sat(4)},   {"SpeedButton39", sat(5)},
        {"SpeedButton40", sat(10)},  {"SpeedButton41", sat(20)},  {"SpeedButton42", sat(34)},
        {"SpeedButton45", light(2)}, {"SpeedButton46", light(4)}, {"SpeedButton47", light(5)},
        {"SpeedButton48", light(10)}, {"SpeedButton49", light(20)}, {"SpeedButton52", light(34)},
        {"SpeedButton35", [](FrameHost& h) { HslGrey(h); }},
        {"SpeedButton44", tone(ToneKind::LumaGrey)},
        {"SpeedButton36", tone(ToneKind::Negative)},
        {"SpeedButton1", tone(ToneKind::Lighten)},
        {"SpeedButton2", tone(ToneKind::Darken)},
        {"SpeedButton6", tone(ToneKind::ContrastUp)},
        {"SpeedButton7", tone(ToneKind::ContrastDown)},
    };
    const Buffer mem = Copy(MemImage);
    for (const Case& c : cases) {
      const Buffer expected = Expected(c.op);
      QVERIFY2(!Same(WorkImage, expected), c.name);  // each click changes what is shown
      Click(main.get(), c.name);
      QVERIFY2(Same(WorkImage, expected), c.name);
      QVERIFY2(Same(MemImage, mem), c.name);  // auto-memorise is off
      QCOMPARE(Shown(main.get()), StatisticsTexts(WorkImage));
    }
    // The panel's table holds exactly these buttons, each memorising as the
    // usual road does: a row added to it cannot go untested.
    QStringList tableNames, caseNames;
    for (const Case& c : cases) caseNames << QString::fromUtf8(c.name);
    auto walk = [&](std::span<const OperationGroup> groups) {
      for (const OperationGroup& g : groups)
        for (const OperationButton& b : g.buttons) {
          tableNames << QString::fromUtf8(b.name);
          QVERIFY2(b.after == AfterOperation::StatisticsAndMemorise, b.name);
        }
    };
    walk(ReductionGroups);
    walk(ToneGroups);
    walk(ContrastGroups);
    tableNames.sort();
    caseNames.sort();
    QCOMPARE(tableNames, caseNames);
    // The picture area shows the last result.
    const QImage shown = main->Picture()->Shown();
    for (int y = 0; y < 650; y += 13)
      for (int x = 0; x < 650; x += 11)
        QCOMPARE(QColor(shown.pixel(x, y)),
                 QColor(At(WorkImage, x, y).r, At(WorkImage, x, y).g, At(WorkImage, x, y).b));
  }

  // The panel from its table: every row is a button of PaSelect with the
  // row's caption, hint and size, and its click, with CkMem checked, runs
  // the row's routine with the row's argument and then the steps the row
  // names after it.
  void EveryRowOfTheTableIsItsButton() {
    auto main = Ready();
    QWidget* panel = Find<QWidget>(main.get(), "PaSelect");
    Find<QCheckBox>(main.get(), "CkMem")->click();
    int rows = 0;
    auto walk = [&](std::span<const OperationGroup> groups) {
      for (const OperationGroup& g : groups)
        for (const OperationButton& b : g.buttons) {
          ++rows;
          auto* button = Find<QToolButton>(panel, b.name);
          QVERIFY2(button->text() == QString::fromUtf8(b.caption), b.name);
          QVERIFY2(button->toolTip() == QString::fromUtf8(b.hint), b.name);
          QVERIFY2(button->font().pointSize() == g.pointSize, b.name);
          const Buffer mem = Copy(MemImage);
          const Buffer expected = Expected([&b](FrameHost& h) { b.run(h, b.argument); });
          button->click();
          QVERIFY2(Same(WorkImage, expected), b.name);
          const bool memorises = b.after == AfterOperation::StatisticsAndMemorise;
          QVERIFY2(Same(MemImage, memorises ? expected : mem), b.name);
          if (b.after != AfterOperation::Nothing)
            QVERIFY2(Shown(main.get()) == StatisticsTexts(WorkImage), b.name);
        }
    };
    walk(ReductionGroups);
    walk(ToneGroups);
    walk(ContrastGroups);
    QCOMPARE(rows, 37);
  }

  // One click's whole road: the frame with the panels locked and the
  // statistics untouched while the rows run, then the statistics of the
  // result, then, with CkMem checked, the result memorised.
  void OneClicksWholeRoad() {
    auto main = Ready();
    Find<QCheckBox>(main.get(), "CkMem")->click();
    const Buffer mem = Copy(MemImage);
    const Buffer expected = Expected([](FrameHost& h) { ToneOperation(h, ToneKind::Negative); });
    const QStringList before = Shown(main.get());

    // Pumps before the progress window shows (its cells reset), while it
    // shows (the rows), and after it hides (the statistics' own rows).
    int startPumps = 0, rowPumps = 0, afterPumps = 0;
    bool lockedInFrame = true, statisticsKept = true, memoriseLast = true;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
      bool locked = true;
      for (const char* name : kLocked) locked &= !Find<QWidget>(main.get(), name)->isEnabled();
      if (main->WdWait()->isVisible()) {
        ++rowPumps;
      } else if (rowPumps == 0) {
        ++startPumps;
      } else {
        ++afterPumps;
        memoriseLast &= Same(MemImage, mem) && !locked;
        return;
      }
      lockedInFrame &= locked;
      statisticsKept &= Shown(main.get()) == before;
    });
    probe.start();
    Click(main.get(), "SpeedButton36");
    probe.stop();

    QVERIFY(startPumps >= 42);
    QVERIFY(rowPumps >= 650);
    QVERIFY(afterPumps > 0);
    QVERIFY(lockedInFrame);
    QVERIFY(statisticsKept);
    QVERIFY(memoriseLast);
    QVERIFY(Same(WorkImage, expected));
    QVERIFY(Shown(main.get()) != before);
    QCOMPARE(Shown(main.get()), StatisticsTexts(WorkImage));
    QVERIFY(Same(MemImage, expected));
    QVERIFY(!main->WdWait()->isVisible());
    for (const char* name : kLocked) QVERIFY(Find<QWidget>(main.get(), name)->isEnabled());
    // The lock held the panels' repaints back; the unlock gives them back.
    for (const char* name : kLocked) QVERIFY(Find<QWidget>(main.get(), name)->updatesEnabled());
  }

  // With CkMem checked, "+" twice from "1.0" shows gamma 1.2 of the
  // memorised image, not 1.1 applied twice.
  void GammaNeverMemorises() {
    auto main = Ready();
    Find<QCheckBox>(main.get(), "CkMem")->click();
    const Buffer mem = Copy(MemImage);
    QComboBox* gamma = Gamma(main.get());
    QCOMPARE(gamma->currentIndex(), 10);
    Click(main.get(), "SpeedButton43");
    Click(main.get(), "SpeedButton43");
    QCOMPARE(gamma->currentText(), QStringLiteral("1.2"));
    QVERIFY(Same(MemImage, mem));
    QVERIFY(Same(WorkImage, Expected([](FrameHost& h) { ApplyGamma(h, 1.2); })));
    QCOMPARE(At(WorkImage, 300, 200).r, GammaLevel(At(MemImage, 300, 200).r, 1.2));
    QCOMPARE(Shown(main.get()), StatisticsTexts(WorkImage));

    // Picking an entry applies its gamma, also without memorising.
    gamma->setCurrentIndex(20);
    QVERIFY(Same(MemImage, mem));
    QVERIFY(Same(WorkImage, Expected([](FrameHost& h) { ApplyGamma(h, 2.0); })));
    QCOMPARE(Shown(main.get()), StatisticsTexts(WorkImage));
  }

  void GammaButtonsAtTheEndsOfTheList() {
    auto main = Ready();
    QComboBox* gamma = Gamma(main.get());
    struct Case {
      const char* what;
      int index;
      const char* button;
      int newIndex;
      double applied;  // 0: nothing runs
    };
    const Case cases[] = {
        {"- at 0.05", 0, "SpeedButton51", 0, 0},
        {"+ at 0.05", 0, "SpeedButton43", 1, 0.1},
        {"- at 0.1", 1, "SpeedButton51", 0, 0.05},
        {"+ at 5.0", 50, "SpeedButton43", 50, 0},
        {"- at 5.0", 50, "SpeedButton51", 49, 4.9},
        {"+ at the empty entry", 51, "SpeedButton43", 51, 0},
        {"- at the empty entry", 51, "SpeedButton51", 50, 5.0},
        {"- with no selection", -1, "SpeedButton51", -1, 0},
        {"+ with no selection", -1, "SpeedButton43", 0, 0.05},
    };
    for (const Case& c : cases) {
      // A recognisable working image, to see whether anything ran.
      for (int i = 0; i < BufferSize; ++i) SetPixel(WorkImage[i], 1, 2, 3);
      const Buffer work = Copy(WorkImage);
      const QStringList before = Shown(main.get());
      {
        const QSignalBlocker quiet(gamma);
        gamma->setCurrentIndex(c.index);
      }
      // Frames run, counted as the progress window shows: one click runs one gamma.
      int frames = 0;
      bool showing = false;
      QTimer probe;
      probe.setInterval(0);
      connect(&probe, &QTimer::timeout, this, [&] {
        frames += main->WdWait()->isVisible() && !showing;
        showing = main->WdWait()->isVisible();
      });
      probe.start();
      Click(main.get(), c.button);
      probe.stop();
      QVERIFY2(gamma->currentIndex() == c.newIndex, c.what);
      if (c.applied == 0) {
        QVERIFY2(frames == 0 && Same(WorkImage, work) && Shown(main.get()) == before, c.what);
      } else {
        QVERIFY2(frames == 1, c.what);
        const double g = c.applied;
        QVERIFY2(Same(WorkImage, Expected([g](FrameHost& h) { ApplyGamma(h, g); })), c.what);
        QVERIFY2(Shown(main.get()) == StatisticsTexts(WorkImage), c.what);
      }
    }
  }

  // Its style sheet reaches the popup when it is built, at its first
  // opening: the closed list looks the same before and after.
  void GammaListOpensAsAScrolledListOfFifteen() {
    auto main = Ready();
    auto* list = Find<QComboBox>(main.get(), "ComboBox1");
    QVERIFY(list->count() > 15);
    const QImage closed = list->grab().toImage();
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTRY_VERIFY(view->isVisible());
    const int row = view->sizeHintForRow(0);
    QVERIFY(view->height() >= 14 * row && view->height() <= 16 * row + 8);
    QVERIFY(view->verticalScrollBar()->maximum() > 0);  // the rest is scrolled to
    list->hidePopup();
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(list->grab().toImage(), closed);
  }

  // No list's popup exists before it first opens; once open, each shows
  // its list's font, as a popup built with the list would.
  void ListPopupsAreBuiltOnFirstOpenWithTheirListsFont() {
    auto main = Ready();
    auto popups = [&main] {
      int n = 0;
      for (QObject* o : main->findChildren<QObject*>())
        if (QByteArray(o->metaObject()->className()) == "QComboBoxPrivateContainer") ++n;
      return n;
    };
    QCOMPARE(popups(), 0);
    const QList<QComboBox*> lists = Find<QWidget>(main.get(), "Client")->findChildren<QComboBox*>();
    QCOMPARE(lists.size(), 5);
    for (QComboBox* list : lists) {
      const QByteArray name = list->objectName().toUtf8();
      list->showPopup();
      QAbstractItemView* view = list->view();
      QTRY_VERIFY2(view->isVisible(), name);
      QVERIFY2(view->font() == list->font(), name);
      QVERIFY2(view->window()->font() == list->font(), name);
      list->hidePopup();
    }
    QCOMPARE(popups(), 5);
  }

  void ChoosingTheEmptyEntryAppliesGamma51() {
    auto main = Ready();
    Gamma(main.get())->setCurrentIndex(51);
    QVERIFY(Same(WorkImage, Expected([](FrameHost& h) { ApplyGamma(h, 5.1); })));
  }

  // Memorising puts the list back to "1.0" without applying anything.
  void MemorisingResetsTheGammaList() {
    auto main = Ready();
    QComboBox* gamma = Gamma(main.get());
    Click(main.get(), "SpeedButton43");
    QCOMPARE(gamma->currentText(), QStringLiteral("1.1"));
    const Buffer work = Copy(WorkImage);
    const QStringList shown = Shown(main.get());
    Click(main.get(), "SpdMem");
    QCOMPARE(gamma->currentText(), QStringLiteral("1.0"));
    QVERIFY(Same(WorkImage, work));
    QVERIFY(Same(MemImage, work));
    QCOMPARE(Shown(main.get()), shown);
    // The recall does the same.
    Click(main.get(), "SpeedButton51");
    QCOMPARE(gamma->currentText(), QStringLiteral("0.9"));
    Click(main.get(), "Spd00");
    QCOMPARE(gamma->currentText(), QStringLiteral("1.0"));
    QVERIFY(Same(WorkImage, Copy(OrigImage)));
  }

  // The six "&R-G-B" entries: statistics, never memorised, whatever CkMem says.
  void ChannelMenu() {
    auto main = Ready();
    Find<QCheckBox>(main.get(), "CkMem")->click();
    const Buffer mem = Copy(MemImage);
    const struct {
      const char* entry;
      ChannelMask kept;
    } entries[] = {
        {"MenuItem34", ChannelRed},
        {"MenuItem35", ChannelGreen},
        {"MenuItem36", ChannelBlue},
        {"MenuItem40", ChannelRed | ChannelGreen},
        {"MenuItem41", ChannelRed | ChannelBlue},
        {"MenuItem42", ChannelGreen | ChannelBlue},
    };
    for (const auto& e : entries) {
      const ChannelMask kept = e.kept;
      const Buffer expected = Expected([kept](FrameHost& h) { IsolateChannels(h, kept); });
      main->findChild<QAction*>(QString::fromUtf8(e.entry))->trigger();
      QVERIFY2(Same(WorkImage, expected), e.entry);
      QVERIFY2(Same(MemImage, mem), e.entry);
      QVERIFY2(Shown(main.get()) == StatisticsTexts(WorkImage), e.entry);
    }
  }
};

QTEST_MAIN(OperationPanelTest)
#include "operation_panel_test.moc"
