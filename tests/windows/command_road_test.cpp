// Every control that starts a command, in every window, takes the one road:
// the census knows each by its window and object name and finds no enabled
// button, box, list, field or menu entry that is neither a command nor named
// as no command; each command, started alone, is one command the observer
// sees, guard held; and while the isolated-pixel removal runs with the
// panels enabled, all of them arriving at once start nothing, and every box,
// list and field they changed shows again what it showed.
#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "window_test_support.h"
#include "app/window/quorvel_Aide.h"
#include "app/window/quorvel_main.h"
#include "colour/window/quorvel_convert.h"
#include "filters/isolated_pixels.h"
#include "filters/median.h"
#include "image/window/quorvel_wait.h"
#include "inspect/window/quorvel_Histo.h"
#include "ops/operation_buttons.h"
#include "ui/command.h"
#include "ui/controls.h"
#include "ui/dialogs.h"

using namespace window_test;

namespace {

// How a command reaches its control.
enum class Kind {
  Button,  // a click
  Toggle,  // a click on a box, which toggles it
  List,    // another entry picked
  Field,   // another text
  Entry,   // a menu entry triggered
  Chart,   // the mouse moved over it
  Wheel,   // the wheel turned over it
  Drop,    // a file dropped on it
};

// Where a control lives: the main window's client area, another window, or
// the menu bar. Names repeat between windows (the converter has its own
// ComboBox1 and ComboBox2).
struct Place {
  const char* scope;
  const char* name;
};

struct CommandControl {
  Place place;
  Kind kind;
};

constexpr const char* kClient = "Client";
constexpr const char* kConvert = "WdConvert";
constexpr const char* kMenu = "MainMenu1";
constexpr const char* kMain = "WdMain";

// The command controls that are not rows of the operation or median tables.
const CommandControl kFixedCommands[] = {
    // The top bar.
    {{kClient, "SpdImg0"}, Kind::Button},
    {{kClient, "SpdMem"}, Kind::Button},
    {{kClient, "CkMem"}, Kind::Toggle},
    {{kClient, "SpdHisto"}, Kind::Button},
    // The operation panel besides its table.
    {{kClient, "Spd00"}, Kind::Button},
    {{kClient, "ComboBox1"}, Kind::List},
    {{kClient, "SpeedButton43"}, Kind::Button},
    {{kClient, "SpeedButton51"}, Kind::Button},
    {{kClient, "ComboBox6"}, Kind::List},
    // The kernel panel.
    {{kClient, "CbMatrices"}, Kind::List},
    {{kClient, "ComboBox4"}, Kind::List},
    {{kClient, "SpeedButton18"}, Kind::Button},
    {{kClient, "SpeedButton12"}, Kind::Button},
    {{kClient, "SpdNv1"}, Kind::Button},
    {{kClient, "SpdNv2"}, Kind::Button},
    {{kClient, "SpdPlus"}, Kind::Button},
    {{kClient, "SpdMoins"}, Kind::Button},
    {{kClient, "SpeedButton3"}, Kind::Button},
    {{kClient, "SpeedButton4"}, Kind::Button},
    {{kClient, "EdC11"}, Kind::Wheel},
    // The file panel.
    {{kClient, "SpBLoad"}, Kind::Button},
    {{kClient, "SpeedButton5"}, Kind::Button},
    {{kClient, "CheckBox1"}, Kind::Toggle},
    {{kMain, "WdMain"}, Kind::Drop},
    // The converter.
    {{kConvert, "ComboBox1"}, Kind::List},
    {{kConvert, "ComboBox2"}, Kind::List},
    {{kConvert, "EdRe"}, Kind::Field},
    {{kConvert, "EdGe"}, Kind::Field},
    {{kConvert, "EdBe"}, Kind::Field},
    {{kConvert, "SpeedButton1"}, Kind::Button},
    {{kConvert, "ImgCl"}, Kind::Chart},
    // The menu, every entry but "&Quitter".
    {{kMenu, "MenuItem6"}, Kind::Entry},
    {{kMenu, "MenuItem5"}, Kind::Entry},
    {{kMenu, "MenuItemAnnuler"}, Kind::Entry},
    {{kMenu, "MenuItemRetablir"}, Kind::Entry},
    {{kMenu, "MenuItemCopier"}, Kind::Entry},
    {{kMenu, "MenuItemColler"}, Kind::Entry},
    {{kMenu, "MenuItem13"}, Kind::Entry},
    {{kMenu, "MenuItem12"}, Kind::Entry},
    {{kMenu, "MenuItem14"}, Kind::Entry},
    {{kMenu, "MenuItem27"}, Kind::Entry},
    {{kMenu, "MenuItem28"}, Kind::Entry},
    {{kMenu, "MenuItem29"}, Kind::Entry},
    {{kMenu, "MenuItem30"}, Kind::Entry},
    {{kMenu, "MenuItem31"}, Kind::Entry},
    {{kMenu, "MenuItem32"}, Kind::Entry},
    {{kMenu, "MenuItem8"}, Kind::Entry},
    {{kMenu, "MenuItem9"}, Kind::Entry},
    {{kMenu, "MenuItem10"}, Kind::Entry},
    {{kMenu, "MenuItem16"}, Kind::Entry},
    {{kMenu, "MenuItem17"}, Kind::Entry},
    {{kMenu, "MenuItem18"}, Kind::Entry},
    {{kMenu, "MenuItem19"}, Kind::Entry},
    {{kMenu, "MenuItem20"}, Kind::Entry},
    {{kMenu, "MenuItem21"}, Kind::Entry},
    {{kMenu, "MenuItem23"}, Kind::Entry},
    {{kMenu, "MenuItem24"}, Kind::Entry},
    {{kMenu, "MenuItem34"}, Kind::Entry},
    {{kMenu, "MenuItem35"}, Kind::Entry},
    {{kMenu, "MenuItem36"}, Kind::Entry},
    {{kMenu, "MenuItem40"}, Kind::Entry},
    {{kMenu, "MenuItem41"}, Kind::Entry},
    {{kMenu, "MenuItem42"}, Kind::Entry},
    {{kMenu, "MenuItem4"}, Kind::Entry},
    {{kMenu, "MenuItem11"}, Kind::Entry},
    {{kMenu, "MenuItem25"}, Kind::Entry},
    {{kMenu, "MenuItem26"}, Kind::Entry},
    {{kMenu, "MenuItem39"}, Kind::Entry},
};

// Enabled controls that start no command, and why.
const Place kNoCommand[] = {
    {kClient, "ComboBox2"},  // "Delta": the running removal takes it from its next row
    {kClient, "Edit4"},      // the amplitude as the list or the steps set it
    {"WdAide", "CheckAide"},  // a setting for the next start, written on closing
    {kMenu, "MenuItem2"},     // "&Quitter" ends the running command
    // The menus themselves, which only open.
    {kMenu, "MenuItem1"}, {kMenu, "MenuItem7"}, {kMenu, "MenuItem15"}, {kMenu, "MenuItem22"},
    {kMenu, "MenuItem33"}, {kMenu, "MenuItemDiagramme"},
};
// The kernel cells EdC11 .. EdC55 hold the kernel "Valider" loads; a text
// that is no integer only turns back to "0".
bool IsKernelCell(const Place& p) {
  return QLatin1String(p.scope) == QLatin1String(kClient) && QString::fromUtf8(p.name).startsWith("EdC");
}

std::vector<CommandControl> AllCommands() {
  std::vector<CommandControl> all(std::begin(kFixedCommands), std::end(kFixedCommands));
  auto table = [&](std::span<const OperationGroup> groups) {
    for (const OperationGroup& g : groups)
      for (const OperationButton& b : g.buttons) all.push_back({{kClient, b.name}, Kind::Button});
  };
  table(ReductionGroups);
  table(ToneGroups);
  table(ContrastGroups);
  for (const MedianButton& b : MedianButtons) all.push_back({{kClient, b.name}, Kind::Button});
  return all;
}

QString Key(const Place& p) { return QString::fromUtf8(p.scope) + '/' + QString::fromUtf8(p.name); }

// Counts the commands the road runs, and checks the hook's promises: the
// guard is held from before the action to after it, and no command starts
// inside another.
class CountingObserver final : public CommandObserver {
 public:
  int starts = 0;
  int ends = 0;
  bool broken = false;
  void CommandStarting() override {
    broken |= !CommandGuard::Running() || starts != ends;
    ++starts;
  }
  void CommandEnded() override {
    broken |= !CommandGuard::Running() || ends + 1 != starts;
    ++ends;
  }
};

// No dialog opens: every open and save is a cancel, every error recorded.
class CountingDialogs final : public UserDialogs {
 public:
  int asked = 0;
  QStringList errors;
  QString ChooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override {
    ++asked;
    return {};
  }
  QString ChooseSaveFile(QWidget*, const QString&, const QString&, const QString&, QString*) override {
    ++asked;
    return {};
  }
  void ShowError(QWidget*, const QString& message) override { errors << message; }
};

}  // namespace

class CommandRoadTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  CountingDialogs dialogs_;
  CountingObserver observer_;
  std::unique_ptr<TWdMain> main_;

  QWidget* Scope(const char* scope) {
    if (QLatin1String(scope) == QLatin1String(kClient)) return main_->centralWidget();
    if (QLatin1String(scope) == QLatin1String(kMain)) return main_.get();
    if (QLatin1String(scope) == QLatin1String(kMenu)) return main_->menuBar();
    return Find<QWidget>(main_.get(), scope);
  }

  QObject* Control(const Place& p) {
    if (QLatin1String(p.scope) == QLatin1String(kMain)) return main_.get();
    if (QLatin1String(p.scope) == QLatin1String(kMenu)) return Entry(main_.get(), p.name);
    return Find<QWidget>(Scope(p.scope), p.name);
  }

  // What a user does to start the command; the drop's own command comes
  // from the event loop.
  void Deliver(const CommandControl& c) {
    QObject* control = Control(c.place);
    switch (c.kind) {
      case Kind::Button:
      case Kind::Toggle: qobject_cast<QAbstractButton*>(control)->click(); break;
      case Kind::List: {
        auto* list = qobject_cast<QComboBox*>(control);
        list->setCurrentIndex((list->currentIndex() + 1) % list->count());
        break;
      }
      case Kind::Field: {
        auto* field = qobject_cast<QLineEdit*>(control);
        field->setText(field->text() == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7"));
        break;
      }
      case Kind::Entry: {
        // "Annuler" and "Rétablir" are greyed while there is no step to take;
        // chosen all the same, they are commands like the others.
        auto* entry = qobject_cast<QAction*>(control);
        entry->setEnabled(true);
        entry->trigger();
        break;
      }
      case Kind::Chart: {
        auto* chart = qobject_cast<QWidget*>(control);
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 30), chart->mapToGlobal(QPointF(20, 30)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
        break;
      }
      case Kind::Wheel: {
        auto* cell = qobject_cast<QWidget*>(control);
        QWheelEvent wheel(QPointF(5, 5), cell->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(cell, &wheel);
        break;
      }
      case Kind::Drop: {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("absent.jpg")))});
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main_.get(), &enter);
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main_.get(), &drop);
        break;
      }
    }
  }

  // What the controls show that a command could change.
  struct Shown {
    QStringList states;
    bool convert, histo, aide;
  };
  Shown ShownNow() {
    Shown s;
    for (const char* scope : {kClient, kConvert})
      for (QWidget* w : Scope(scope)->findChildren<QWidget*>()) {
        QString state;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) state = QString::number(b->isChecked()) + b->text();
        if (auto* l = qobject_cast<QComboBox*>(w)) state = QString::number(l->currentIndex());
        if (auto* f = qobject_cast<QLineEdit*>(w)) state = f->text();
        if (!state.isNull()) s.states << QString::fromUtf8(scope) + '/' + w->objectName() + '=' + state;
      }
    s.convert = main_->WdConvert()->isVisible();
    s.histo = main_->WdHisto()->isVisible();
    s.aide = main_->WdAide()->isVisible();
    return s;
  }

 private slots:
  void init() {
    dialogs_ = {};
    main_ = ReadyMain(dir_, &dialogs_);
    // The converter on screen, its chart drawn, as a user would have it.
    Entry(main_.get(), "MenuItem4")->trigger();
    QVERIFY(main_->WdConvert()->isVisible());
    observer_ = {};
    SetCommandObserver(&observer_);
  }

  void cleanup() {
    SetCommandObserver(nullptr);
    main_.reset();
  }

  // Every enabled control of every window is a known command or is named
  // as none; every known command exists.
  void EveryControlIsKnown() {
    QSet<QString> known;
    for (const CommandControl& c : AllCommands()) {
      QVERIFY2(Control(c.place), qPrintable(Key(c.place)));
      known << Key(c.place);
    }
    for (const Place& p : kNoCommand) known << Key(p);

    QStringList unknown;
    auto check = [&](const char* scope, QObject* control) {
      const QByteArray name = control->objectName().toUtf8();
      const Place named{scope, name.constData()};
      if (name.startsWith("qt_") || IsKernelCell(named)) return;  // Qt's own parts
      if (!known.contains(Key(named))) unknown << Key(named);
    };
    for (const char* scope : {kClient, kConvert, "WdAide", "WdHisto", "WdWait"}) {
      QWidget* root = Scope(scope);
      for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isEnabled() || w->window() != root->window()) continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             (qobject_cast<QLineEdit*>(w) && !qobject_cast<QLineEdit*>(w)->isReadOnly() &&
                              !qobject_cast<QComboBox*>(w->parentWidget()));
        if (control) check(scope, w);
      }
    }
    std::function<void(const QList<QAction*>&)> entries = [&](const QList<QAction*>& actions) {
      for (QAction* a : actions) {
        if (a->isSeparator() || !a->isEnabled()) continue;
        check(kMenu, a);
        if (a->menu()) entries(a->menu()->actions());
      }
    };
    entries(main_->menuBar()->actions());
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("not known as a command or as none: ") +
                                           unknown.join(QStringLiteral(", "))));
  }

  // Each command alone is one command of the road, seen before and after
  // by the observer, the guard held.
  void EachCommandTakesTheRoad() {
    for (const CommandControl& c : AllCommands()) {
      const QByteArray key = Key(c.place).toUtf8();
      // A box goes both ways, so that SpdMem is enabled again after CkMem.
      for (int times = 0; times < (c.kind == Kind::Toggle ? 2 : 1); ++times) {
        const int before = observer_.starts;
        Deliver(c);
        QTRY_VERIFY2(observer_.starts == before + 1, key.constData());
        QCOMPARE(observer_.ends, observer_.starts);
        QVERIFY2(!CommandGuard::Running(), key.constData());
      }
    }
    QVERIFY(!observer_.broken);
    QCOMPARE(dialogs_.asked, 4);  // the open and save of the file panel and of the menu, cancelled
  }

  // While the removal runs, its rows pumping events with the panels
  // enabled, every other command arrives and none runs: the removal's result
  // is the one expected, nothing was memorised or opened, and every box,
  // list and field shows what it showed.
  void NoCommandRunsInsideAnother() {
    auto* sizes = Find<QComboBox>(Scope(kClient), "ComboBox6");
    const Buffer mem = Copy(MemImage);
    const Buffer expected = Expected([](FrameHost& h) { RemoveIsolatedPixels(h, 5, DeltaAtStart); });
    SetIndexSilently(sizes, 3);  // what the list shows once the removal has started
    Shown before = ShownNow();
    SetIndexSilently(sizes, 0);
    const int asked = dialogs_.asked;
    const int errors = int(dialogs_.errors.size());

    int frames = 0, delivered = 0;
    bool showing = false;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
      const bool visible = main_->WdWait()->isVisible();
      frames += visible && !showing;
      showing = visible;
      if (!visible || delivered) return;
      for (const CommandControl& c : AllCommands()) {
        Deliver(c);
        ++delivered;
      }
    });
    probe.start();
    sizes->setCurrentIndex(3);
    // The drop's own command comes later from the event loop; the pumps of
    // the removal's last rows take it.
    QTest::qWait(0);
    probe.stop();

    QCOMPARE(delivered, int(AllCommands().size()));
    QCOMPARE(observer_.starts, 1);
    QCOMPARE(observer_.ends, 1);
    QVERIFY(!observer_.broken);
    QCOMPARE(frames, 1);
    QVERIFY(Same(WorkImage, expected));
    QVERIFY(Same(MemImage, mem));
    QCOMPARE(dialogs_.asked, asked);
    QCOMPARE(int(dialogs_.errors.size()), errors);
    const Shown after = ShownNow();
    for (qsizetype i = 0; i < before.states.size() && i < after.states.size(); ++i)
      QCOMPARE(after.states[i], before.states[i]);
    QCOMPARE(after.states.size(), before.states.size());
    QCOMPARE(after.convert, before.convert);
    QCOMPARE(after.histo, before.histo);
    QCOMPARE(after.aide, before.aide);
  }
};

QTEST_MAIN(CommandRoadTest)
#include "command_road_test.moc"
