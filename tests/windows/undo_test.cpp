// Undo, redo, copy and paste in the main window: the menu entries and their
// keys, states brought back record for record with the statistics panels,
// a new history at each open, the paste of the clipboard's picture and its
// refusals; and the undo history on its own parts, as the program closes.
#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>

#include <functional>
#include <vector>

#include "window_test_support.h"
#include "app/window/quorvel_main.h"
#include "image/pixel.h"
#include "image/file_state.h"
#include "image/window/file_panel.h"
#include "image/window/picture_area.h"
#include "image/window/picture_undo.h"
#include "image/window/statistics_panel.h"
#include "png_maker.h"
#include "scratch_fs.h"
#include "ui/command.h"
#include "ui/command_guard.h"
#include "ui/dialogs.h"

namespace {

using window_test::Entry;
using window_test::Find;

// Drives the real main window through its tool buttons, menu entries and keys, and checks undo and
// redo by comparing snapshots taken before and after. Look copies the three global image buffers,
// the displayed picture, the statistics texts and the name into a Seen, and a test passes when a
// later Seen equals an earlier one. Steps enter the history from the event loop, so the tests let
// events run or wait before they count steps. Opening and pasting finish in a capture that the
// tests force by running the start timer. The last test builds the history from separate parts,
// with commands that only note what they are asked to measure.
class Dialogs : public UserDialogs {
 public:
  QString file;
  QStringList errors;
  QString ChooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
  void ShowError(QWidget*, const QString& message) override { errors << message; }
};

// All the user can observe of the picture.
struct Seen {
  int w = 0, h = 0;
  std::vector<PixelRec> records;
  QImage shown;
  QStringList panels;
  QString name;

  // The sizes are compared before the records because the loop indexes both vectors by the length
  // of this one. Look stores 3 * w * h records, so equal w and h keep the index within o.records.
  bool operator==(const Seen& o) const {
    if (w != o.w || h != o.h || shown != o.shown || panels != o.panels || name != o.name) return false;
    for (size_t i = 0; i < records.size(); ++i) {
      const PixelRec& a = records[i];
      const PixelRec& b = o.records[i];
      if (a.colour != b.colour || a.r != b.r || a.g != b.g || a.b != b.b || a.h != b.h || a.s != b.s || a.l != b.l)
        return false;
    }
    return records.size() == o.records.size();
  }
};

Seen Look(TWdMain* main) {
  Seen s;
  s.w = main->ImageWidth();
  s.h = main->ImageHeight();
  // The order matters to callers: whole buffers follow each other, each column by column. With n =
  // w * h, pixel (x, y) of buffer k is at k * n + x * h + y, so WorkImage starts at 2 * n.
  for (const ImageBuffer* buffer : {&OrigImage, &MemImage, &WorkImage})
    for (int x = 0; x < s.w; ++x)
      for (int y = 0; y < s.h; ++y) s.records.push_back(At(*buffer, x, y));
  // A deep copy, so the snapshot keeps its pixels when the window's own image is drawn into later.
  s.shown = main->Picture()->Shown().copy();
  // A label that is not found adds no text and stops nothing, unlike the name field below, where
  // Find ends the run.
  for (const char* name : {"PaLumRGB", "PaLumHSL", "PaLa", "PaHa"})
    if (auto* label = main->findChild<QLabel*>(QString::fromUtf8(name))) s.panels << label->text();
  s.name = Find<QLineEdit>(main, "Edit1")->text();
  return s;
}

// A click of an operation button, then the step it makes.
void Press(TWdMain* main, const char* button) {
  Find<QToolButton>(main, button)->click();
  // This wait tells something only for the first step. Once a step can be undone the entry is
  // already enabled and the wait ends at once, so tests with several steps also wait for the step
  // count or for the redo entry.
  QTRY_VERIFY(Entry(main, "MenuItemAnnuler")->isEnabled());
  // The entry can be enabled before the step is in the history; running the pending events gives
  // the step its chance to be taken.
  QCoreApplication::processEvents();
}

void Key(TWdMain* main, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(main, key, modifiers);
  QCoreApplication::processEvents();
}

// A PNG whose header declares a picture of w x h; its data is a single
// empty row, never read.
QByteArray HugePng(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = PngSignature();
  for (const auto& chunk : {PngChunk("IHDR", PngHeader(w, h, 8, 2)), PngChunk("IDAT", Deflate({0, 0, 0, 0})),
                            PngChunk("IEND", {})})
    png.insert(png.end(), chunk.begin(), chunk.end());
  // The bytes are copied, so the result outlives the local vector.
  return QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
}

// The commands the undo history calls: it measures only, and says which buffer.
class MeasuringCommands final : public ImageCommands, public FrameHost {
 public:
  // Buffers in the order they were asked for, so a test can check both which one was measured and
  // how many times.
  std::vector<StatisticsOf> measured;
  FrameHost& Frame() override { return *this; }
  void ComputeStatistics(StatisticsOf buffer) override { measured.push_back(buffer); }
  bool AutoMemoriseOn() override { return false; }
  void MemoriseResult() override {}
  void RecallOriginal() override {}
  bool ProcessEvents() override { return true; }
  void SetControlsEnabled(bool) override {}
  int32_t ImageWidth() override { return 0; }
  int32_t ImageHeight() override { return 0; }
  void ShowProgress() override {}
  void SetProgressCell(int32_t, uint32_t) override {}
  void HideProgress() override {}
  void PaintWorkImage(int32_t, int32_t) override {}
};

}  // namespace

// Qt Test runs the private slots on one object in their order of declaration, so dialogs_, the
// clipboard and the global image buffers carry over from one test to the next.
class UndoTest : public QObject {
  Q_OBJECT

 private:
  ScratchDir dir_;
  Dialogs dialogs_;

  // The temporary directory, with the settings file in it, is removed on return; the start has
  // been run by then. Errors left by an earlier test or by the start are dropped, so a test sees
  // only its own.
  std::unique_ptr<TWdMain> Ready() {
    QTemporaryDir dir;
    auto main = window_test::ReadyMain(dir, &dialogs_);
    dialogs_.errors.clear();
    // Shortcuts with window scope answer only in the active window, which the tests using Key
    // depend on.
    QApplication::setActiveWindow(main.get());
    return main;
  }

 private slots:
  void EntriesKeysAndGreying() {
    auto main = Ready();
    QAction* undo = Entry(main.get(), "MenuItemAnnuler");
    QAction* redo = Entry(main.get(), "MenuItemRetablir");
    QCOMPARE(undo->text(), QStringLiteral("Annuler"));
    QCOMPARE(redo->text(), QStringLiteral("Rétablir"));
    QCOMPARE(Entry(main.get(), "MenuItemCopier")->text(), QStringLiteral("Copier l'image"));
    QCOMPARE(Entry(main.get(), "MenuItemColler")->text(), QStringLiteral("Coller une image"));
    QCOMPARE(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    // The order of the list is checked too: the first shortcut is the one the menu shows.
    QCOMPARE(redo->shortcuts(),
             (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
    QCOMPARE(Entry(main.get(), "MenuItemCopier")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(Entry(main.get(), "MenuItemColler")->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    // Nothing to undo or redo after the start.
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    Press(main.get(), "SpeedButton36");  // "Nég."
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    undo->trigger();
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
  }

  // Each state is the one the same commands reached going forward.
  void KeysWalkTheHistoryBackAndForth() {
    auto main = Ready();
    const Seen start = Look(main.get());
    Press(main.get(), "SpeedButton36");  // "Nég."
    const Seen negative = Look(main.get());
    // Without a visible change here, the comparisons below would pass even if undo did nothing.
    QVERIFY(!(negative == start));
    Find<QToolButton>(main.get(), "SpdMem")->click();
    // The negative is step 1 and the memorising step 2. The undo entry was already enabled, so
    // only the count shows that the second step has been taken.
    QTRY_COMPARE(main->History().UndoSteps(), size_t(2));
    const Seen memorised = Look(main.get());
    Press(main.get(), "Spdn2");  // a cube reduction, read from the memorised negative
    const Seen cube = Look(main.get());
    QTRY_COMPARE(main->History().UndoSteps(), size_t(3));

    // With the states numbered start 0, negative 1, memorised 2 and cube 3, the keys below go 3 to
    // 2, 1, back to 2, 3, then three undos to 0. One more undo stays at 0, and a redo gives 1.
    Key(main.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Look(main.get()) == memorised);
    Key(main.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Look(main.get()) == negative);
    Key(main.get(), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Look(main.get()) == memorised);
    Key(main.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Look(main.get()) == cube);
    Key(main.get(), Qt::Key_Z, Qt::ControlModifier);
    Key(main.get(), Qt::Key_Z, Qt::ControlModifier);
    Key(main.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Look(main.get()) == start);
    Key(main.get(), Qt::Key_Z, Qt::ControlModifier);  // nothing more: refused
    QVERIFY(Look(main.get()) == start);
    // A new command drops what could be redone.
    Key(main.get(), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Look(main.get()) == negative);
    Press(main.get(), "Spdn2");
    // Two states, memorised and cube, could still be redone from the negative. The greyed entry
    // shows that the new step has replaced them, so the redo key after it finds nothing.
    QTRY_VERIFY(!Entry(main.get(), "MenuItemRetablir")->isEnabled());
    Key(main.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(main->History().RedoSteps(), size_t(0));
  }

  void UndoIsACommandOfItsOwn() {
    auto main = Ready();
    const Seen start = Look(main.get());
    Press(main.get(), "SpeedButton36");
    const Seen negative = Look(main.get());
    {
      const CommandGuard running;  // another command under way
      // Refused while the guard is held. The same trigger succeeds after the block, which shows
      // that the guard stopped it and not an empty history.
      Entry(main.get(), "MenuItemAnnuler")->trigger();
      QVERIFY(Look(main.get()) == negative);
    }
    Entry(main.get(), "MenuItemAnnuler")->trigger();
    QVERIFY(Look(main.get()) == start);
  }

  void OpeningAFileStartsANewHistory() {
    auto main = Ready();
    Press(main.get(), "SpeedButton36");
    std::vector<uint16_t> samples(40 * 30 * 3, 90);
    const std::vector<uint8_t> png = MakePng(samples, 40, 30);
    dialogs_.file = QString::fromStdString(dir_.File("small.png"));
    QFile out(dialogs_.file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
    // Closed before the open is triggered, so that the whole PNG is on disk when it is read.
    out.close();
    Entry(main.get(), "MenuItem6")->trigger();
    QVERIFY(!Entry(main.get(), "MenuItemAnnuler")->isEnabled());  // until the capture
    // Runs the waiting capture at once instead of leaving it to the timer.
    main->RunStartTimerNow();
    QCoreApplication::processEvents();
    QVERIFY(!Entry(main.get(), "MenuItemAnnuler")->isEnabled());
    QVERIFY(!main->History().CanUndo());
    // A paste while the open waits for its capture is still the open's new history.
    Press(main.get(), "SpeedButton36");
    Entry(main.get(), "MenuItem6")->trigger();
    QGuiApplication::clipboard()->setImage(QImage(30, 20, QImage::Format_RGB32));
    Entry(main.get(), "MenuItemColler")->trigger();
    main->RunStartTimerNow();
    QCoreApplication::processEvents();
    QVERIFY(!main->History().CanUndo());
    // The name shows that the paste did replace the opened file, though it left no step to undo.
    QCOMPARE(Find<QLineEdit>(main.get(), "Edit1")->text(), QStringLiteral("Presse-papiers"));
  }

  void CopyThenPasteGivesTheSameRecords() {
    auto main = Ready();
    Press(main.get(), "SpeedButton36");
    const Seen before = Look(main.get());
    Entry(main.get(), "MenuItemCopier")->trigger();
    Entry(main.get(), "MenuItemColler")->trigger();
    QVERIFY2(dialogs_.errors.isEmpty(), qPrintable(dialogs_.errors.join('\n')));
    QCOMPARE(Find<QLineEdit>(main.get(), "Edit1")->text(), QStringLiteral("Presse-papiers"));
    main->RunStartTimerNow();
    QCoreApplication::processEvents();
    // The pasted picture, captured into all three buffers: the negative, shown as it was.
    const Seen pasted = Look(main.get());
    QCOMPARE(pasted.w, before.w);
    QCOMPARE(pasted.h, before.h);
    QCOMPARE(pasted.shown, before.shown);
    // Records in one buffer; the loops compare the old WorkImage with each of the three new
    // buffers. The r, g and b fields are not part of this comparison, while the equality of Seen
    // includes them.
    const size_t n = size_t(before.w) * size_t(before.h);
    for (size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        const PixelRec& a = before.records[2 * n + i];  // the negative in WorkImage
        const PixelRec& b = pasted.records[size_t(k) * n + i];
        QVERIFY(a.colour == b.colour && a.h == b.h && a.s == b.s && a.l == b.l);
      }
    // A paste is a step: the picture before it comes back, and its name.
    QTRY_VERIFY(Entry(main.get(), "MenuItemAnnuler")->isEnabled());
    Entry(main.get(), "MenuItemAnnuler")->trigger();
    QVERIFY(Look(main.get()) == before);
    Entry(main.get(), "MenuItemRetablir")->trigger();
    QVERIFY(Look(main.get()) == pasted);
  }

  void PasteOfAnotherSizeAndBack() {
    auto main = Ready();
    const Seen start = Look(main.get());
    QImage small(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x) small.setPixel(x, y, qRgb(x * 2, y * 3, 77));
    QGuiApplication::clipboard()->setImage(small);
    Key(main.get(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(dialogs_.errors.isEmpty(), qPrintable(dialogs_.errors.join('\n')));
    main->RunStartTimerNow();
    QCoreApplication::processEvents();
    // The picture is enlarged to 650 wide with its proportions kept: 80 * 650 / 120 = 433.3, hence
    // 433 rows.
    QCOMPARE(main->ImageWidth(), 650);
    QCOMPARE(main->ImageHeight(), 433);
    const Seen pasted = Look(main.get());
    QTRY_VERIFY(Entry(main.get(), "MenuItemAnnuler")->isEnabled());
    Key(main.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Look(main.get()) == start);
    Key(main.get(), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Look(main.get()) == pasted);
  }

  void PasteRefusals() {
    auto main = Ready();
    const Seen start = Look(main.get());
    struct Case {
      const char* what;
      // A function rather than an object, because the clipboard takes ownership of the data it is
      // given: each case hands over a new one.
      std::function<QMimeData*()> mime;
      const char* reason;
    };
    const Case cases[] = {
        {"text only",
         [] {
           auto* m = new QMimeData;
           m->setText(QStringLiteral("une phrase"));
           return m;
         },
         "Le presse-papiers ne contient pas d'image."},
        {"a 20000 x 20000 PNG",
         [] {
           auto* m = new QMimeData;
           // The header declares 400 million pixels over a few bytes of data, so the reason
           // expected rests on the declared size.
           m->setData(QStringLiteral("image/png"), HugePng(20000, 20000));
           return m;
         },
         "Image trop grande"},
    };
    for (const Case& c : cases) {
      dialogs_.errors.clear();
      QGuiApplication::clipboard()->setMimeData(c.mime());
      Entry(main.get(), "MenuItemColler")->trigger();
      // Checked first, since the lines below read errors[0].
      QVERIFY2(dialogs_.errors.size() == 1, c.what);
      QVERIFY2(dialogs_.errors[0].startsWith(QStringLiteral("Impossible de coller l'image\n")), c.what);
      QVERIFY2(dialogs_.errors[0].contains(QString::fromUtf8(c.reason)), qPrintable(dialogs_.errors[0]));
      // A refused paste must leave no capture waiting, or the picture could still change later.
      QVERIFY(!main->StartTimerActive());
      QVERIFY(Look(main.get()) == start);
    }
    // The clipboard outlasts this test, so the oversized PNG is not left in it.
    QGuiApplication::clipboard()->clear();
  }

  // Outside the main window: a command's step, its undo with the statistics
  // of the buffer they described before it, and nothing recorded once the
  // program is closing.
  void NothingRecordedWhileClosing() {
    QFrame frame;
    frame.resize(24, 14);
    PictureArea picture(&frame);
    QImage grey(20, 10, QImage::Format_RGB32);
    grey.fill(qRgb(90, 90, 90));
    picture.LoadPicture(24, 14, grey, grey);
    // The frame of 24 x 14 is 4 larger each way than the picture of 20 x 10; the width reported is
    // the picture's.
    QCOMPARE(picture.ImageWidth(), 20);
    FilePanel file(nullptr);
    StatisticsPanel stats(nullptr);
    FileState files;
    MeasuringCommands commands;
    QAction undo(QStringLiteral("Annuler"));
    QAction redo(QStringLiteral("Rétablir"));
    bool closing = false;
    // Declared after the parts it works on, so it is destroyed before them. The lambda reads
    // closing by reference, so the change made further down reaches the history already built.
    PictureUndo history({picture, file, stats, files, commands, &undo, &redo, [&] { return closing; }});
    QVERIFY(!undo.isEnabled());
    QVERIFY(!redo.isEnabled());
    // The two calls bracket a load: the picture as captured becomes the starting state and is not
    // itself a step.
    history.AwaitCapture();
    history.Captured();
    QVERIFY(!undo.isEnabled());

    const auto firstWord = [&] { return picture.Shown().pixel(0, 0); };
    const QRgb before = firstWord();
    // One whole command: it changes the first pixel and notes that the statistics now describe
    // WorkImage. RunCommand's result is checked, so a command that was refused fails the test.
    const auto paint = [&](QRgb colour) {
      QVERIFY(RunCommand([&] {
        int width = 0;
        picture.ShownRowForWriting(0, width)[0] = colour;
        history.NoteStatistics(StatisticsOf::Work);
      }));
    };
    paint(qRgb(200, 10, 10));
    QVERIFY(undo.isEnabled());  // before its step is taken
    QTRY_COMPARE(history.History().UndoSteps(), size_t(1));
    QVERIFY(RunCommand([&] { history.Undo(); }));
    QCOMPARE(firstWord(), before);
    // Exactly one measurement, and of the original: undoing goes back to the buffer described
    // before paint noted Work.
    QCOMPARE(commands.measured, std::vector<StatisticsOf>{StatisticsOf::Original});
    QVERIFY(!undo.isEnabled());
    QVERIFY(redo.isEnabled());

    closing = true;
    paint(qRgb(10, 200, 10));
    QVERIFY(!undo.isEnabled());
    // Gives a delayed step the chance to arrive, so that the zero below is not just a matter of
    // counting too early.
    QCoreApplication::processEvents();
    QCOMPARE(history.History().UndoSteps(), size_t(0));
    // The step undone earlier can still be redone; recording the new paint would have dropped it.
    QCOMPARE(history.History().RedoSteps(), size_t(1));
  }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
