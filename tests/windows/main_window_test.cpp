// The main window in-process: first display, start timer, statistics, help
// window, memorise and auto-memorise, progress window, menu and closing.
#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <vector>

#include <unistd.h>

#include "scratch_fs.h"
#include "window_test_support.h"
#include "app/window/app_paths.h"
#include "app/window/quorvel_Aide.h"
#include "app/window/quorvel_main.h"
#include "app/start_picture_job.h"
#include "colour/window/quorvel_convert.h"
#include "ui/command_guard.h"
#include "image/frame.h"
#include "image/window/picture_area.h"
#include "image/pixel.h"
#include "image/window/quorvel_wait.h"
#include "image/statistics.h"
#include "inspect/window/quorvel_Histo.h"
#include "ui/pending_events.h"

namespace {

using window_test::Find;
using window_test::kLocked;
using window_test::Text;

QString ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void WriteFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// A folder the program cannot write, as /usr is for a user: a read-only
// mount as root, or a folder without write permission otherwise.
class ReadOnlyFolder {
 public:
  // Holds a settings file with this text when text is not empty.
  explicit ReadOnlyFolder(const QByteArray& text = {}) : mount_(64 * 1024, true) {
    if (mount_.Available()) {
      path_ = QString::fromStdString(mount_.Path());
      if (!text.isEmpty()) WriteFile(path_ + QStringLiteral("/Quorvel.ini"), text);
      ok_ = mount_.MakeReadOnly();
    } else if (::geteuid() != 0) {
      path_ = plain_.path();
      if (!text.isEmpty()) WriteFile(path_ + QStringLiteral("/Quorvel.ini"), text);
      ok_ = QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
    }
  }
  ~ReadOnlyFolder() {
    if (!mount_.Available()) QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  bool Available() const { return ok_; }
  const QString& Path() const { return path_; }

 private:
  MountedFolder mount_;
  QTemporaryDir plain_;
  QString path_;
  bool ok_ = false;
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString Ini() const { return dir_.filePath(QStringLiteral("Quorvel.ini")); }

  // A shown main window whose start timer has run.
  std::unique_ptr<TWdMain> Ready() {
    auto main = std::make_unique<TWdMain>();
    main->SetSettingsPath(Ini());
    main->WdWait()->SetShowDelayMs(0);  // mapped at once, to be seen in every row
    main->show();
    main->RunStartTimerNow();
    return main;
  }

 private slots:
  void init() { QFile::remove(Ini()); }

  void WindowsAndLayout() {
    auto main = Ready();
    QCOMPARE(main->windowTitle(), QStringLiteral("Quorvel 2.0.9"));
    QCOMPARE(main->size(), QSize(942, 712));
    // A fixed size, and no maximise button that could not keep it.
    QCOMPARE(main->minimumSize(), main->maximumSize());
    QVERIFY(!(main->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(main->centralWidget()->size(), QSize(942, 692));
    QCOMPARE(main->menuBar()->height(), 20);
    QCOMPARE(main->pos(), QPoint((1280 - 942) / 2, (1024 - 712) / 2));
    const struct {
      const char* name;
      QRect geometry;
    } regions[] = {
        {"Pa02", {0, 0, 658, 34}},       {"Pa03", {658, 0, 284, 34}},   {"PaImg0", {0, 34, 658, 658}},
        {"Pa10", {658, 34, 192, 592}},   {"PaFile", {658, 626, 192, 66}}, {"PaSelect", {850, 34, 92, 658}},
    };
    for (const auto& r : regions) QCOMPARE(Find<QWidget>(main.get(), r.name)->geometry(), r.geometry);
    QCOMPARE(Find<QWidget>(main.get(), "PaImg1")->size(), QSize(654, 654));
    QCOMPARE(Find<QWidget>(main.get(), "Img1")->size(), QSize(650, 650));
    QCOMPARE(Find<QWidget>(main.get(), "Img1")->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!Find<QWidget>(main.get(), "SpdImg2")->isEnabled());
    QCOMPARE(Find<QToolButton>(main.get(), "SpdMem")->toolTip(),
             QStringLiteral(" Mémorisation de l'image modifiée "));
    QCOMPARE(Find<QCheckBox>(main.get(), "CkMem")->toolTip(), QStringLiteral(" Mem. dernière modif. auto "));
    // The picture-only buttons say what they do to a screen reader and on hover.
    for (const char* name : {"SpdImg0", "SpdMem", "SpdHisto", "SpBLoad", "SpeedButton5"}) {
      const QToolButton* button = Find<QToolButton>(main.get(), name);
      QVERIFY2(button->text().isEmpty(), name);
      QVERIFY2(!button->accessibleName().isEmpty(), name);
      QVERIFY2(!button->toolTip().trimmed().isEmpty(), name);
    }
    QCOMPARE(Find<QToolButton>(main.get(), "SpBLoad")->accessibleName(), QStringLiteral("Ouvrir une image Jpeg"));
    QCOMPARE(Find<QToolButton>(main.get(), "SpeedButton5")->toolTip(), QStringLiteral(" Sauver l'image (Jpeg) "));
    QVERIFY(Find<QCheckBox>(main.get(), "CheckBox1")->isChecked());
    // The other windows exist, hidden, as children of the main window.
    QVERIFY(!main->WdWait()->isVisible());
    QVERIFY(!main->WdHisto()->isVisible());
    QCOMPARE(main->WdWait()->size(), QSize(424, 24));
    QCOMPARE(main->WdHisto()->windowTitle(), QStringLiteral(" Histogramme"));
    QCOMPARE(main->WdAide()->size(), QSize(541, 540));
    QCOMPARE(main->WdHisto()->pos(), QPoint(main->x() + 298, main->y() + 412));
    for (QWidget* w : {static_cast<QWidget*>(main->WdWait()), static_cast<QWidget*>(main->WdHisto()),
                       static_cast<QWidget*>(main->WdAide())})
      QCOMPARE(w->parentWidget(), main.get());
  }

  // The panels' colours, as numbers: a change of the named palette shows here.
  void PanelsKeepTheirColours() {
    auto main = Ready();
    QWidget* wait = main->WdWait();
    QWidget* aide = main->WdAide();
    const QRgb cream = qRgb(255, 244, 217), field = qRgb(255, 251, 240), orange = qRgb(253, 211, 134),
               teal = qRgb(51, 191, 174);
    const struct {
      QWidget* root;
      const char* name;
      QPalette::ColorRole role;
      QRgb colour;
    } panels[] = {
        {main.get(), "Client", QPalette::Window, qRgb(255, 255, 255)},
        {main.get(), "Pa02", QPalette::Window, orange},
        {main.get(), "Pa03", QPalette::Window, orange},
        {main.get(), "PaImg1", QPalette::Window, qRgb(210, 210, 210)},
        {main.get(), "Pa10", QPalette::Window, cream},
        {main.get(), "PaXY", QPalette::Window, cream},
        {main.get(), "PaSelect", QPalette::Window, cream},
        {main.get(), "PaFile", QPalette::Window, cream},
        {main.get(), "Edit1", QPalette::Base, field},
        {main.get(), "PaNbre", QPalette::Window, field},
        {main.get(), "PaNbre", QPalette::WindowText, qRgb(0, 0, 255)},
        {main.get(), "PaLa", QPalette::Window, field},
        {main.get(), "PaMoyR", QPalette::Window, qRgb(255, 200, 200)},
        {main.get(), "PaMoyG", QPalette::Window, qRgb(200, 255, 200)},
        {main.get(), "PaMoyB", QPalette::Window, qRgb(200, 220, 255)},
        {main.get(), "PaMoyY", QPalette::Window, field},
        {main.get(), "PaTitreMatrices", QPalette::Window, teal},
        {wait, "Panel1", QPalette::Window, field},
        {aide, "Panel1", QPalette::Window, field},
        {aide, "PaMatrices", QPalette::Window, teal},
    };
    for (const auto& p : panels) {
      const QColor shown = Find<QWidget>(p.root, p.name)->palette().color(p.role);
      QVERIFY2(shown.rgba() == p.colour, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(p.name), shown.name())));
    }
    // Where an unstretched picture does not reach, the area shows the panel's grey.
    QCOMPARE(PictureArea::PanelGrey, qRgb(210, 210, 210));
  }

  void FirstDisplayLocksUntilTheTimer() {
    TWdMain main;
    main.SetSettingsPath(Ini());
    main.show();
    QVERIFY(!main.isEnabled());
    QVERIFY(main.StartTimerActive());
    for (const char* name : kLocked) QVERIFY2(!Find<QWidget>(&main, name)->isEnabled(), name);
    QVERIFY(Text(&main, "PaLumRGB").isEmpty());
    QCOMPARE(Text(&main, "PaLa"), QStringLiteral("650"));
    QCOMPARE(Text(&main, "PaHa"), QStringLiteral("650"));
    QCOMPARE(Find<QLineEdit>(&main, "Edit1")->text(), QStringLiteral("Oiseau.jpg"));
    QVERIFY(!main.WdWait()->isVisible());  // the cells were reset without showing it

    main.RunStartTimerNow();
    QVERIFY(main.isEnabled());
    QVERIFY(!main.StartTimerActive());
    for (const char* name : kLocked) QVERIFY2(Find<QWidget>(&main, name)->isEnabled(), name);

    // The buffers hold the start picture as shown, and the panels its statistics.
    const QImage shown = main.Picture()->Shown();
    QCOMPARE(shown.size(), QSize(650, 650));
    const QRgb px = shown.pixel(17, 400);
    QCOMPARE(At(OrigImage, 17, 400).colour, uint32_t(qRed(px) | qGreen(px) << 8 | qBlue(px) << 16));
    Statistics s;
    struct : EventPump {
      bool ProcessEvents() override { return true; }
    } pump;
    MeasureImage(OrigImage, 650, 650, pump, s);
    QCOMPARE(Text(&main, "PaLumRGB"), QString::number(s.lumRgb));
    QCOMPARE(Text(&main, "PaLumHSL"), QString::number(s.lumHsl));
    QCOMPARE(Text(&main, "PaMoyR"), QString::number(s.moyR));
    QCOMPARE(Text(&main, "PaMoyY"), QString::number(s.moyY));

    // The help window, at its place.
    QVERIFY(main.WdAide()->isVisible());
    QCOMPARE(main.WdAide()->pos(), QPoint(main.x() - 140, 712 / 2 - 40));
  }

  void RealTimerFiresAfter600ms() {
    TWdMain main;
    main.SetSettingsPath(Ini());
    QElapsedTimer clock;
    main.show();
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(main.isEnabled(), 3000);
    QVERIFY2(clock.elapsed() >= 590, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(main.WdAide()->isVisible());
  }

  void CheckedSettingHidesTheHelpWindow() {
    WriteFile(Ini(), "[Init]\nAide=1\n");
    auto main = Ready();
    QVERIFY(Find<QCheckBox>(main->WdAide(), "CheckAide")->isChecked());
    QVERIFY(!main->WdAide()->isVisible());
    // "&Aide" still shows it.
    main->findChild<QAction*>(QStringLiteral("MenuItem39"))->trigger();
    QVERIFY(main->WdAide()->isVisible());
  }

  void GarbageSettingReadsUnchecked() {
    WriteFile(Ini(), "\xff\xfe[Init\nAide");
    auto main = Ready();
    QVERIFY(!Find<QCheckBox>(main->WdAide(), "CheckAide")->isChecked());
    QVERIFY(main->WdAide()->isVisible());
  }

  void MemoriseAndAutoMemorise() {
    auto main = Ready();
    auto* mem = Find<QToolButton>(main.get(), "SpdMem");
    auto* ck = Find<QCheckBox>(main.get(), "CkMem");
    QCOMPARE(ck->text(), QStringLiteral("Off"));
    for (int i = 0; i < BufferSize; ++i) SetPixel(WorkImage[i], 10, 20, 30);
    mem->click();
    QCOMPARE(std::memcmp(MemImage, WorkImage, sizeof(ImageBuffer)), 0);

    for (int i = 0; i < BufferSize; ++i) SetPixel(WorkImage[i], 40, 50, 60);
    ck->click();  // memorises at once
    QCOMPARE(ck->text(), QStringLiteral("On"));
    QVERIFY(!mem->isEnabled());
    QCOMPARE(At(MemImage, 649, 649).r, 40);
    QVERIFY(main->AutoMemoriseOn());
    ck->click();
    QCOMPARE(ck->text(), QStringLiteral("Off"));
    QVERIFY(mem->isEnabled());

    // Recall brings back the captured image and its statistics.
    const QString lum = Text(main.get(), "PaLumRGB");
    Find<QToolButton>(main.get(), "SpdImg0")->click();
    QCOMPARE(std::memcmp(MemImage, OrigImage, sizeof(PixelRec) * 650), 0);
    QCOMPARE(At(WorkImage, 300, 300).colour, At(OrigImage, 300, 300).colour);
    QCOMPARE(Text(main.get(), "PaLumRGB"), lum);
    Find<QToolButton>(main.get(), "Spd00")->click();
    QCOMPARE(At(MemImage, 649, 649).colour, At(OrigImage, 649, 649).colour);
  }

  void FrameLocksShowsProgressAndPaints() {
    auto main = Ready();
    int rows = 0;
    bool lockedInside = true, progressCentred = true;
    RunRows(main->Frame(), [&](int y, int w) {
      ++rows;
      for (const char* name : kLocked) lockedInside &= !Find<QWidget>(main.get(), name)->isEnabled();
      QWidget* wait = main->WdWait();
      progressCentred &= wait->isVisible() &&
                         wait->pos() == QPoint(main->x() + (942 - 424) / 2, main->y() + (712 - 24) / 2);
      for (int x = 0; x < w; ++x) SetPixel(At(WorkImage, x, y), 0, 0, 255);
    });
    QCOMPARE(rows, 650);
    QVERIFY(lockedInside);
    QVERIFY(progressCentred);
    QVERIFY(!main->WdWait()->isVisible());
    for (const char* name : kLocked) QVERIFY(Find<QWidget>(main.get(), name)->isEnabled());
    QCOMPARE(main->Picture()->Shown().pixel(100, 600), qRgb(0, 0, 255));
    // Every cell took its colour; the last one is rose again.
    QCOMPARE(main->WdWait()->CellColour(42), 201u + 130u * 256 + 134u * 65536);
    QVERIFY(main->WdWait()->findChild<QWidget*>(QStringLiteral("Pn01")));
  }

  // With its own delay the progress window is mapped only for an operation
  // that is still running a display frame after it started: a short one
  // colours every cell and paints its picture without mapping it, a long
  // one maps it centred while its rows run. Each row's pump runs a pass of
  // the event loop here (the probe is a zero timer), so what the window
  // does between rows is seen.
  void ProgressWindowOnlyForAnOperationLongerThanAFrame() {
    struct Case {
      const char* what;
      int rowSleepUs;  // 650 rows of 100 us outlast the delay, whatever the load
      bool mapped;
    };
    for (const Case& c : {Case{"short", 0, false}, Case{"long", 100, true}}) {
      auto main = Ready();
      TWdWait* wait = main->WdWait();
      QCOMPARE(TWdWait(main.get()).ShowDelayMs(), 16);  // a display frame, by default
      wait->SetShowDelayMs(c.mapped ? 16 : 60'000);
      bool everMapped = false, centred = true, lockedInside = true;
      int rows = 0;
      QTimer probe;
      probe.setInterval(0);
      connect(&probe, &QTimer::timeout, this, [&] {
        if (!wait->isVisible()) return;
        everMapped = true;
        centred &= wait->pos() == QPoint(main->x() + (942 - 424) / 2, main->y() + (712 - 24) / 2);
      });
      probe.start();
      RunRows(main->Frame(), [&](int y, int w) {
        ++rows;
        for (const char* name : kLocked) lockedInside &= !Find<QWidget>(main.get(), name)->isEnabled();
        for (int x = 0; x < w; ++x) SetPixel(At(WorkImage, x, y), 255, 0, uint8_t(y));
        if (c.rowSleepUs) QThread::usleep(c.rowSleepUs);
      });
      probe.stop();
      QVERIFY2(rows == 650, c.what);
      QVERIFY2(lockedInside, c.what);
      QVERIFY2(everMapped == c.mapped, c.what);
      QVERIFY2(centred, c.what);
      QVERIFY2(!wait->isVisible(), c.what);
      // The cells took their colours all the same, for the next time it shows.
      QVERIFY2(wait->CellColour(1) == 201u + 130u * 256 + 134u * 65536, c.what);
      QVERIFY2(wait->CellColour(42) == 201u + 130u * 256 + 134u * 65536, c.what);
      QVERIFY2(main->Picture()->Shown().pixel(100, 600) == qRgb(255, 0, 600 % 256), c.what);
      for (const char* name : kLocked) QVERIFY2(Find<QWidget>(main.get(), name)->isEnabled(), c.what);
    }
  }

  // The start picture made on the thread main() starts shows exactly as the
  // one the window makes itself.
  void TheStartPictureFromItsThreadIsTheSame() {
    BeginStartPicture(650, 650);
    TWdMain early;
    const QImage fromThread = early.Picture()->Shown();
    TWdMain plain;
    QCOMPARE(fromThread.size(), QSize(650, 650));
    QVERIFY(fromThread == plain.Picture()->Shown());
    QVERIFY(fromThread.pixel(325, 325) != PictureArea::PanelGrey);
    // The thread's view in the screen's order paints as the view converted
    // here, and a write after it is painted, not the thread's old words.
    const QImage expected = fromThread.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(early.Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    QCOMPARE(plain.Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    int width = 0;
    uint32_t* row = early.Picture()->ShownRowForWriting(7, width);
    for (int x = 0; x < width; ++x) row[x] = 0xFF102030u;
    QCOMPARE(early.Picture()->grab().toImage().pixel(100, 7), qRgb(0x30, 0x20, 0x10));
  }

  // A per-pixel frame under a command shows the rows it took as they were
  // computed; without a command, or when a row is written again after it
  // was taken, the painting reads WorkImage as it stands. Either way the
  // picture shown is WorkImage's.
  void PerPixelRowsShowWorkImageAsItEnds() {
    struct Case {
      const char* what;
      bool command;
      bool rewriteRowZero;  // row 400 writes row 0 again
    };
    for (const Case& c : {Case{"under a command", true, false}, Case{"without a command", false, false},
                          Case{"a row written again, no command", false, true}}) {
      auto main = Ready();
      for (int round = 0; round < 2; ++round) {  // the second round reuses the taken rows' image
        const uint8_t shade = uint8_t(40 + 100 * round);
        auto row = [&](int y, int w) {
          for (int x = 0; x < w; ++x) SetPixel(At(WorkImage, x, y), uint8_t(x), shade, uint8_t(y));
          if (c.rewriteRowZero && y == 400)
            for (int x = 0; x < w; ++x) SetPixel(At(WorkImage, x, 0), 9, 9, 9);
        };
        if (c.command) {
          const CommandGuard guard;
          RunRows(main->Frame(), row, PerPixelRows);
        } else {
          RunRows(main->Frame(), row, PerPixelRows);
        }
        const QImage& shown = main->Picture()->Shown();
        bool same = shown.size() == QSize(650, 650);
        for (int y = 0; y < 650 && same; ++y)
          for (int x = 0; x < 650 && same; ++x) {
            const PixelRec& p = At(WorkImage, x, y);
            same = shown.pixel(x, y) == qRgb(p.r, p.g, p.b);
          }
        QVERIFY2(same, c.what);
        QVERIFY2(shown.pixel(5, 0) == (c.rewriteRowZero ? qRgb(9, 9, 9) : qRgb(5, shade, 0)), c.what);
      }
    }
  }

  // The picture area hands the painter its shown image in the screen's word
  // order: what it puts on screen is the shown image, pixel for pixel, for a
  // whole repaint and for a part of one.
  void ThePictureOnScreenIsTheShownImage() {
    auto main = Ready();
    for (int x = 0; x < 650; ++x)
      for (int y = 0; y < 650; ++y)
        SetPixel(At(WorkImage, x, y), uint8_t(x * 7 + y), uint8_t(y * 3), uint8_t(x ^ y));
    main->PaintBuffer(650, 650);
    PictureArea* area = main->Picture();
    for (const QRect& part : {QRect(0, 0, 650, 650), QRect(17, 301, 100, 3), QRect(649, 0, 1, 650)}) {
      const QImage onScreen = area->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
      const QImage shown = area->Shown().copy(part).convertToFormat(QImage::Format_RGB32);
      QVERIFY(onScreen == shown);
    }
    QCOMPARE(area->Shown().pixel(640, 5), qRgb(uint8_t(640 * 7 + 5), 15, 640 ^ 5));
  }

  // A click that ends within a frame, with the window's own delay: the
  // picture and the statistics change, and the progress window never maps.
  void AShortClickMapsNoProgressWindow() {
    auto main = Ready();
    main->WdWait()->SetShowDelayMs(60'000);
    bool everMapped = false;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] { everMapped |= main->WdWait()->isVisible(); });
    const QString before = Text(main.get(), "PaLumRGB");
    probe.start();
    Find<QToolButton>(main.get(), "SpeedButton36")->click();
    probe.stop();
    QVERIFY(!everMapped);
    QVERIFY(Text(main.get(), "PaLumRGB") != before);
    const PixelRec& p = At(WorkImage, 10, 10);
    QCOMPARE(main->Picture()->Shown().pixel(10, 10), qRgb(p.r, p.g, p.b));
    QCOMPARE(p.r, uint8_t(255 - At(MemImage, 10, 10).r));
  }

  // Rows whose pumps have nothing to do return at once, but an event that
  // arrives during a row is handled by that row's pump, a queued call as
  // much as a repaint, and a timer that falls due while the rows run fires
  // before they end. (The pumps look at the event loop's descriptors at
  // most once per PendingEvents::kPollEveryNs: each row here lasts longer.)
  void EventsArrivingDuringARowAreHandledByItsPump() {
    auto main = Ready();
    struct Arrival {
      int postedAt, handledAt;
    };
    std::vector<Arrival> calls;
    int timerRow = -1, row = -1;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [&] { timerRow = row; });
    RunRows(main->Frame(), [&](int y, int w) {
      row = y;
      if (y == 0) timer.start(1);
      if (y % 50 == 10) {
        calls.push_back({y, -1});
        const size_t i = calls.size() - 1;
        QMetaObject::invokeMethod(
            main.get(), [&, i] { calls[i].handledAt = row; }, Qt::QueuedConnection);
      }
      // Long enough rows that the timer falls due well inside the image.
      for (int x = 0; x < w; ++x) SetPixel(At(WorkImage, x, y), uint8_t(x), uint8_t(y), 7);
      QThread::usleep(unsigned(PendingEvents::kPollEveryNs / 1000 + 10));
    });
    QVERIFY(!calls.empty());
    for (const Arrival& a : calls) QCOMPARE(a.handledAt, a.postedAt);
    QVERIFY(timerRow >= 0);
    QVERIFY(timerRow < 649);
  }

  void MenuCaptionsInOrder() {
    auto main = Ready();
    QStringList got;
    for (QAction* top : main->menuBar()->actions()) {
      got << top->text();
      if (QMenu* menu = top->menu())
        for (QAction* entry : menu->actions()) got << QStringLiteral("  ") + entry->text();
    }
    const QStringList expected = {
        "&Fichier", "  &Ouvrir image (Jpeg) sous...", "  &Sauver image (Jpeg) sous...", "  Annuler",
        "  Rétablir", "  Copier l'image", "  Coller une image", "  &Quitter",
        "Dégradés H&SL", "  &L-Luminosité", "  &S-Saturation", "  S,L-S&aturation et Luminosité",
        "  H,L-Rouge -> Jaune", "  H,L-Jaune -> Vert", "  H,L-Vert -> Bleu", "  H,L-Bleu clair -> Bleu foncé",
        "  H,L-Bleu foncé -> Violet", "  H,L-Violet -> Rouge", "  &H-Spectre : Teinte",
        "  H,S-Spectre : &Teinte et Saturation", "  H,&L-Spectre : Teinte et L&uminosité",
        "Dégradés &H", "  H-&0..60", "  H-&60..120", "  H-1&20..180", "  H-1&80..240", "  H-2&40..300",
        "  H-&300..360", "&Nuancier", "  &6x15 éléments", "  &10x18 éléments", "&R-G-B",
        "  &Rouge uniquement", "  &Vert uniquement", "  &Bleu uniquement", "  R&ouge et Vert uniquement",
        "  Ro&uge et Bleu uniquement", "  Ver&t et Bleu uniquement", "&Convertisseur RGB",
        "&Diagramme de chromaticité", "  &CIE 1931", "  C&IE sRGB D50", "  CI&E sRGB D65", "&Aide",
    };
    QCOMPARE(got, expected);
    // The menus of the synthetic images go by their layout names.
    for (const auto& [name, caption] : {std::pair{"MenuItem7", "Dégradés H&SL"}, {"MenuItem15", "Dégradés &H"},
                                        {"MenuItem22", "&Nuancier"}, {"MenuItem33", "&R-G-B"}}) {
      QAction* menu = main->findChild<QAction*>(QString::fromUtf8(name));
      QVERIFY2(menu && menu->menu(), name);
      QCOMPARE(menu->text(), QString::fromUtf8(caption));
    }
    main->findChild<QAction*>(QStringLiteral("MenuItem4"))->trigger();
    QVERIFY(main->WdConvert()->isVisible());
    QCOMPARE(main->WdConvert()->windowTitle(), QStringLiteral(" Convertisseur RBG"));
  }

  void QuitWritesTheSetting() {
    auto main = Ready();
    Find<QCheckBox>(main->WdAide(), "CheckAide")->setChecked(true);
    QTimer::singleShot(0, main.get(), [&] { main->findChild<QAction*>(QStringLiteral("MenuItem2"))->trigger(); });
    QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });  // watchdog
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!main->isVisible());
    QCOMPARE(ReadFile(Ini()), QStringLiteral("[Init]\nAide=1\n"));
  }

  void CloseButtonWritesTheSetting() {
    auto main = Ready();
    QTimer::singleShot(0, main.get(), [&] { main->close(); });
    QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });
    QCOMPARE(qApp->exec(), 0);
    QCOMPARE(ReadFile(Ini()), QStringLiteral("[Init]\nAide=0\n"));
  }

  void ClosingDuringAnOperationEndsCleanly() {
    auto main = Ready();
    int rows = 0;
    QTimer::singleShot(0, main.get(), [&] {
      RunRows(main->Frame(), [&](int y, int) {
        ++rows;
        if (y == 10) main->close();  // as if the close button were clicked mid-operation
      });
    });
    QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(rows < 650);
    QCOMPARE(ReadFile(Ini()), QStringLiteral("[Init]\nAide=0\n"));
  }

  // A command that arrives through the events an operation handles (here a
  // menu entry, queued before the click and so delivered by the operation's
  // first pump) does not start inside it, and works once the operation is over.
  void MenuEntryDuringAnOperationIsIgnored() {
    auto main = Ready();
    const PixelRec before = At(MemImage, 3, 649);
    bool inside = false;
    QTimer::singleShot(0, main.get(), [&] {
      inside = CommandGuard::Running();
      main->findChild<QAction*>(QStringLiteral("MenuItem34"))->trigger();  // red only
      main->findChild<QAction*>(QStringLiteral("MenuItem4"))->trigger();   // the converter
    });
    Find<QToolButton>(main.get(), "SpeedButton36")->click();  // "Nég."
    QVERIFY(inside);
    QVERIFY(!main->WdConvert()->isVisible());
    // The negative ran on every row, from the memorised image, unmixed with red only.
    const PixelRec& after = At(WorkImage, 3, 649);
    QCOMPARE(int(after.g), 255 - before.g);
    QCOMPARE(int(after.b), 255 - before.b);
    QVERIFY(!CommandGuard::Running());
    main->findChild<QAction*>(QStringLiteral("MenuItem4"))->trigger();
    QVERIFY(main->WdConvert()->isVisible());
  }

  // The top bar is not locked during an operation: its buttons and box are
  // ignored there, and the box goes back to its state.
  void TopBarDuringAnOperationIsIgnored() {
    auto main = Ready();
    auto* ckMem = Find<QCheckBox>(main.get(), "CkMem");
    const uint32_t memBefore = At(MemImage, 10, 10).colour;
    QTimer::singleShot(0, main.get(), [&] {
      Find<QToolButton>(main.get(), "SpdMem")->click();
      Find<QToolButton>(main.get(), "SpdHisto")->click();
      Find<QToolButton>(main.get(), "SpdImg0")->click();
      ckMem->click();
    });
    Find<QToolButton>(main.get(), "SpeedButton36")->click();
    QVERIFY(!ckMem->isChecked());
    QCOMPARE(ckMem->text(), QStringLiteral("Off"));
    QVERIFY(Find<QToolButton>(main.get(), "SpdMem")->isEnabled());
    QVERIFY(!main->WdHisto()->isVisible());
    QCOMPARE(At(MemImage, 10, 10).colour, memBefore);
    QVERIFY(At(WorkImage, 10, 10).colour != memBefore);  // the negative is shown, not recalled
    ckMem->click();
    QVERIFY(ckMem->isChecked());
    QCOMPARE(At(MemImage, 10, 10).colour, At(WorkImage, 10, 10).colour);
  }

  // The capture after an open must not run inside a command: it waits for
  // the command to end, then runs.
  void CaptureTimerWaitsForARunningCommand() {
    TWdMain main;
    main.SetSettingsPath(Ini());
    Find<QCheckBox>(main.WdAide(), "CheckAide")->setChecked(true);
    main.show();
    QVERIFY(main.StartTimerActive());
    SetPixel(At(OrigImage, 0, 0), 1, 2, 3);
    {
      const CommandGuard command;
      RunRows(main.Frame(), [&](int y, int) {
        if (y == 5) main.RunStartTimerNow();
      });
      QCOMPARE(int(At(OrigImage, 0, 0).r), 1);
      QVERIFY(main.StartTimerActive());
      QVERIFY(!main.isEnabled());
    }
    QTRY_VERIFY(!main.StartTimerActive());
    QVERIFY(main.isEnabled());
    QVERIFY(At(OrigImage, 0, 0).r != 1 || At(OrigImage, 0, 0).g != 2);
  }

  // A close while an operation started from its button runs: the operation
  // ends at its next row, the setting is written and the program ends.
  void ClosingDuringAButtonOperationSavesTheSetting() {
    auto main = Ready();
    Find<QCheckBox>(main->WdAide(), "CheckAide")->setChecked(true);
    const PixelRec lastRow = At(MemImage, 20, 649);
    QTimer::singleShot(0, main.get(), [&] { Find<QToolButton>(main.get(), "SpeedButton36")->click(); });
    QTimer::singleShot(0, main.get(), [&] { main->close(); });  // delivered by the operation's pump
    QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });
    QCOMPARE(qApp->exec(), 0);
    QCOMPARE(At(WorkImage, 20, 649).colour, lastRow.colour);  // the last row was never reached
    QCOMPARE(ReadFile(Ini()), QStringLiteral("[Init]\nAide=1\n"));
    QVERIFY(!CommandGuard::Running());
  }

  void ClosingDuringTheStartCaptureEndsCleanly() {
    TWdMain main;
    main.SetSettingsPath(Ini());
    main.show();
    // The capture handles events once per row: the close arrives in its first row.
    QTimer::singleShot(0, &main, [&] { main.RunStartTimerNow(); });
    QTimer::singleShot(0, &main, [&] { main.close(); });
    QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!main.WdAide()->isVisible());
    QCOMPARE(ReadFile(Ini()), QStringLiteral("[Init]\nAide=0\n"));
  }

  void SettingBesideTheProgramWhenItCanBeWritten() {
    QTemporaryDir program, config;
    const QString config2 = config.filePath(QStringLiteral("quorvel"));
    QCOMPARE(ChooseSettingsFile(program.path(), config2), program.filePath(QStringLiteral("Quorvel.ini")));
    // A file beside the executable wins over one in the configuration folder.
    WriteFile(program.filePath(QStringLiteral("Quorvel.ini")), "[Init]\nAide=1\n");
    QVERIFY(QDir().mkpath(config2));
    WriteFile(config2 + QStringLiteral("/Quorvel.ini"), "[Init]\nAide=0\n");
    QCOMPARE(ChooseSettingsFile(program.path(), config2), program.filePath(QStringLiteral("Quorvel.ini")));
    QCOMPARE(DialogStartFolder(program.path(), config.path()), program.path() + QLatin1Char('/'));
  }

  void SettingInTheConfigFolderWhenInstalled() {
    QTemporaryDir config, pictures;
    const QString folder = config.filePath(QStringLiteral("quorvel"));
    for (const QByteArray& present : {QByteArray(), QByteArray("[Init]\nAide=0\n")}) {
      ReadOnlyFolder program(present);
      if (!program.Available()) QSKIP("no folder can be made read-only here");
      QFile::remove(folder + QStringLiteral("/Quorvel.ini"));
      const QString path = ChooseSettingsFile(program.Path(), folder);
      QCOMPARE(path, folder + QStringLiteral("/Quorvel.ini"));
      QVERIFY(QFileInfo(folder).isDir());  // made for the first write
      QCOMPARE(DialogStartFolder(program.Path(), pictures.path()), pictures.path() + QLatin1Char('/'));
      QCOMPARE(DialogStartFolder(program.Path(), pictures.filePath(QStringLiteral("absent"))),
               QDir::homePath() + QLatin1Char('/'));
      // The setting is kept there, and read back at the next start.
      {
        auto main = std::make_unique<TWdMain>();
        main->SetSettingsPath(path);
        main->show();
        main->RunStartTimerNow();
        QVERIFY(main->WdAide()->isVisible());
        Find<QCheckBox>(main->WdAide(), "CheckAide")->setChecked(true);
        main->close();
      }
      QCOMPARE(ReadFile(path), QStringLiteral("[Init]\nAide=1\n"));
      auto next = std::make_unique<TWdMain>();
      next->SetSettingsPath(path);
      next->show();
      next->RunStartTimerNow();
      QVERIFY(!next->WdAide()->isVisible());
    }
  }

  void UnwritableSettingIsNotKept() {
    auto main = Ready();
    main->SetSettingsPath(dir_.filePath(QStringLiteral("missing/Quorvel.ini")));
    QTimer::singleShot(0, main.get(), [&] { main->close(); });
    QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("missing/Quorvel.ini"))));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
