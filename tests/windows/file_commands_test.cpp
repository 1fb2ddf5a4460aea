// Opening and saving JPEG files in the main window, through the dialog seam:
// the fit, the shown and captured pictures, the stretch setting, the file
// state and proposals, and the failures that must change nothing.
#include <QtTest>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QBuffer>
#include <QColorSpace>
#include <QFileSystemModel>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>

#include "app/window/quorvel_Aide.h"
#include "app/window/quorvel_main.h"
#include "ui/command_guard.h"
#include "image/window/file_commands.h"
#include "image/window/file_drop.h"
#include "image/jpeg_codec.h"
#include "image/png_codec.h"
#include "image/window/picture_area.h"
#include "image/pixel.h"
#include "image/resample.h"
#include "icc_maker.h"
#include "jpeg_maker.h"
#include "png_maker.h"
#include "png_whole.h"
#include "picture_compare.h"
#include "scratch_fs.h"
#include "ui/dialogs.h"
#include "ui/surface.h"

namespace {

// It ends in a slash, so a fixture name can be appended to it directly; the folder comes from the
// build as a macro.
const QString kTestData = QStringLiteral(QUORVEL_TESTDATA "/");

// Answers the dialogs from a script and records what they were asked.
class ScriptedDialogs : public UserDialogs {
 public:
  // One dialog request as the program made it, kept so that a test can check the proposed name,
  // folder and filter afterwards.
  struct Call {
    QString folder, proposed, filter;
  };
  QStringList openAnswers, saveAnswers;  // taken in order; none left is a cancel
  QList<Call> openCalls, saveCalls;
  QStringList errors;

  // The request is recorded before the answer is looked up, so a cancelled dialog still counts as
  // a call. CancelChangesNothing and the shortcut test depend on that to see that a dialog was
  // asked for at all.
  QString ChooseOpenFile(QWidget*, const QString& folder, const QString& proposed,
                         const QString& filter) override {
    openCalls.append({folder, proposed, filter});
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
  }
  // Unlike the answers, which are used up one by one, this stays in force for later saves until a
  // test sets it again. It starts empty, so a test that leaves it alone answers with no type.
  QString saveType;  // the file type the save dialog answers with
  QString ChooseSaveFile(QWidget*, const QString& folder, const QString& proposed, const QString& filter,
                         QString* chosenType) override {
    saveCalls.append({folder, proposed, filter});
    // The out parameter may be null, and is then left alone. It is filled on a cancel as well,
    // since the answer is only taken on the next line.
    if (chosenType) *chosenType = saveType;
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
  }
  // Messages pile up here instead of opening a box that would block the run. Nothing empties the
  // list by itself, so a test that expects exactly one message must clear it first.
  void ShowError(QWidget*, const QString& message) override { errors.append(message); }
};

// What the error box says: the French line naming the file, then the reason.
QString Refusal(const char* verb, const QString& file, const QString& reason) {
  // The fixed "d'" fits because both verbs used here, "ouvrir" and "enregistrer", start with a
  // vowel. The three texts go into a single arg call, which replaces the markers in one pass, so a
  // percent sign inside a file name is not taken for a marker.
  return QStringLiteral("Impossible d'%1 %2\n%3").arg(QLatin1String(verb), file, reason);
}

// Turns a Qt path into the bytes the file system uses, for the helpers and system calls that take
// a std::string or a char pointer.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Returns the full path, so the call can be nested in Open. A failed write ends the whole test
// program with qFatal, because a test going on without its input would report something
// misleading.
QString Write(const ScratchDir& dir, const QString& name, const std::vector<uint8_t>& bytes) {
  const QString path = QString::fromStdString(dir.Path()) + QLatin1Char('/') + name;
  if (!WriteBytes(Local(path), bytes)) qFatal("cannot write %s", qPrintable(path));
  return path;
}

// A decoding error only gives a warning, and whatever the decoder left in the image is returned.
// Callers that depend on success therefore check the width and height before they compare pixels.
DecodedImage DecodeFile(const QString& path) {
  const std::vector<uint8_t> bytes = ReadBytes(Local(path));
  DecodedImage image;
  std::string error;
  if (!DecodeJpeg(bytes.data(), bytes.size(), image, error)) qWarning("%s", error.c_str());
  return image;
}

// Lists the pixels row by row from the top left, with no gaps between rows. The top byte is forced
// to 0xFF, as in Captured, so that the lists can be compared word for word whatever the surface
// keeps there: 0x00123456 and 0xFF123456 both give 0xFF123456.
std::vector<uint32_t> ShownWords(const QImage& shown) {
  std::vector<uint32_t> words;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) words.push_back(SurfaceRow(shown, y)[x] | 0xFF000000u);
  return words;
}

// Works out the expected picture with ResizeWords, the resampler from image/resample.h. The input
// must hold w * h words in row order. Converting toW to size_t first makes the multiplication run
// in that type rather than in int.
std::vector<uint32_t> Scaled(const std::vector<uint32_t>& words, int w, int h, int toW, int toH) {
  std::vector<uint32_t> out(size_t(toW) * toH);
  ResizeWords({words.data(), w, w, h}, out.data(), toW, toW, toH);
  return out;
}

// Everything a refused file or a failed save must leave as it was.
struct Snapshot {
  // A deep copy made by Take, so later painting in the area cannot change what was recorded.
  QImage shown;
  QSize frame;
  QStringList labels;
  QString edit1;
  FileState files;
  // Whether the start timer was still waiting. A refused open must not start it, because its run
  // would capture the area again.
  bool timer;
  // The raw bytes of the original, memory and work buffers, one after the other, so that a change
  // to a single byte in one of them shows up.
  std::vector<char> buffers;
};

// The main window after its start sequence, with scripted dialogs.
class Session {
 public:
  // The settings path and the scripted dialogs are set before the window is shown, so nothing in
  // the start sequence can reach the user's settings or a real dialog. Running the start timer by
  // hand avoids the wait; afterwards the buffers hold the built-in picture and the window is ready
  // for commands.
  Session() {
    main.SetSettingsPath(QString::fromStdString(dir.File("Quorvel.ini")));
    main.SetDialogs(&dialogs);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main)) qFatal("main window not exposed");
    main.RunStartTimerNow();
  }

  // Never returns null: a name that does not exist stops the whole program with qFatal, so callers
  // use the result unchecked. The type must match too, since findChild looks for both type and
  // name.
  template <typename T>
  T* Find(const char* name) {
    T* c = main.findChild<T*>(QString::fromUtf8(name));
    if (!c) qFatal("control %s not found", name);
    return c;
  }
  PictureArea& Area() { return *main.Picture(); }
  QSize AreaSize() { return {Area().ImageWidth(), Area().ImageHeight()}; }
  QString Label(const char* name) { return Find<QLabel>(name)->text(); }
  QString Edit1() { return Find<QLineEdit>("Edit1")->text(); }

  // Replaces the list of answers rather than adding to it, so an answer left from an earlier step
  // cannot be used by mistake. The click runs the command before it returns, which is why tests
  // read the errors and labels right after it. An empty path plays the part of a cancelled dialog.
  void Open(const QString& path) {
    dialogs.openAnswers = {path};
    Find<QToolButton>("SpBLoad")->click();
  }
  void OpenByMenu(const QString& path) {
    dialogs.openAnswers = {path};
    Find<QAction>("MenuItem6")->trigger();
  }
  // The answer is the path as if typed in the dialog. The type written also depends on
  // dialogs.saveType, which this method leaves as it is.
  void Save(const QString& path) {
    dialogs.saveAnswers = {path};
    Find<QAction>("MenuItem5")->trigger();
  }
  void SaveByButton(const QString& path) {
    dialogs.saveAnswers = {path};
    Find<QToolButton>("SpeedButton5")->click();
  }

  // Reads the state without changing it. Error messages are not part of a snapshot, so tests check
  // them on their own.
  Snapshot Take() {
    Snapshot s;
    s.shown = Area().Shown().copy();
    s.frame = Find<QFrame>("PaImg1")->size();
    for (const char* name : {"PaLa", "PaHa", "PaLumRGB", "PaLumHSL", "PaMoyR", "PaMoyG", "PaMoyB", "PaMoyY"})
      s.labels << Label(name);
    s.edit1 = Edit1();
    s.files = main.Files();
    s.timer = main.StartTimerActive();
    for (const ImageBuffer* b : {&OrigImage, &MemImage, &WorkImage}) {
      // An ImageBuffer is an array, so dereferencing the pointer yields the address of its first
      // element, and sizeof covers all its records. With a type that keeps its data elsewhere,
      // this would copy only the handle.
      const char* bytes = reinterpret_cast<const char*>(*b);
      s.buffers.insert(s.buffers.end(), bytes, bytes + sizeof(ImageBuffer));
    }
    return s;
  }

  // The check macros return from the function they stand in. A difference therefore marks the
  // running test as failed and leaves Compare, but the calling test continues with its next line.
  static void Compare(const Snapshot& a, const Snapshot& b) {
    QVERIFY(a.shown == b.shown);
    QCOMPARE(a.frame, b.frame);
    QCOMPARE(a.labels, b.labels);
    QCOMPARE(a.edit1, b.edit1);
    QCOMPARE(a.files.currentFileName, b.files.currentFileName);
    QCOMPARE(a.files.openFolder, b.files.openFolder);
    QCOMPARE(a.files.saveFolder, b.files.saveFolder);
    QCOMPARE(a.files.saveCounter, b.files.saveCounter);
    QCOMPARE(a.timer, b.timer);
    QVERIFY(a.buffers == b.buffers);
  }

  // The captured image over W x H, as colour words with an opaque top byte.
  std::vector<uint32_t> Captured() {
    // Uses the size the area has now, not the size at the last capture. Between an open and the
    // timer the two can differ, and OpenFitsShowsAndCapturesAfterTheTimer relies on that to look
    // at the previous picture through the new size.
    std::vector<uint32_t> words;
    for (int y = 0; y < Area().ImageHeight(); ++y)
      for (int x = 0; x < Area().ImageWidth(); ++x) words.push_back(At(OrigImage, x, y).colour | 0xFF000000u);
    return words;
  }

  // The order of these three members matters. Members are destroyed in reverse, so the window goes
  // first, while the dialogs it points to and the folder of its settings file still exist.
  ScratchDir dir;
  ScriptedDialogs dialogs;
  TWdMain main;
};

// One way of encoding a JPEG, with the name that is used both for the file and for the message
// when a check fails.
struct Flavour {
  const char* name;
  JpegRecipe recipe;
  // Set for the four-ink files. The test then fills the top byte of each word with a fourth ink
  // and works out the expected colours with InkToRgb.
  bool ink = false;
};

std::vector<Flavour> Flavours() {
  // Applies one change to a default recipe and returns it, so each entry differs from the plain
  // baseline in just the setting it is named for.
  auto with = [](auto set) {
    JpegRecipe r;
    set(r);
    return r;
  };
  return {
      {"baseline", {}},
      {"baseline 4-4-4", with([](JpegRecipe& r) { r.subsample = false; })},
      {"progressive", with([](JpegRecipe& r) { r.progressive = true; })},
      {"arithmetic", with([](JpegRecipe& r) { r.arithmetic = true; })},
      {"restart intervals", with([](JpegRecipe& r) { r.restartRows = 1; })},
      {"greyscale", with([](JpegRecipe& r) { r.colour = JpegColour::Grey; })},
      {"Adobe CMYK", with([](JpegRecipe& r) { r.colour = JpegColour::Cmyk; }), true},
      {"Adobe YCCK", with([](JpegRecipe& r) { r.colour = JpegColour::Ycck; }), true},
  };
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. Each test builds its own windows
// and scratch folder, but the three image buffers are not part of the window, so windows alive at
// the same time share them. Starting a Session captures the built-in picture into them again.
class FileCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void OpenFitsShowsAndCapturesAfterTheTimer();
  void EveryFlavourOpensAndSavesBack();
  void FilesFromOtherEncoders();
  void ProposedNamesAndFolders();
  void SaveWritesWhatTheAreaShowsUnderTheTypedName();
  void CancelChangesNothing();
  void RefusedFilesChangeNothing();
  void DamagedFilesOpen();
  void OperationDuringTheWaitDoesNotReachTheCapture();
  void StretchOffShowsThePictureOnGrey();
  void StretchChangeRedrawsOnly();
  void FailedSavesChangeNothing();
  void FullOrReadOnlyDiskChangesNothing();
  void EachViewIsDecodedWhenFirstShown();
  void OpenDialogShowsJpgInAnyCase();
  void KeysRunTheFileCommandsAndTheHelp();
  void DropOpensOneLocalFileLikeTheMenu();
  void DropRefusesSeveralFilesAFolderOrARemoteFile();
  void CommandLineFileReplacesTheBuiltInPicture();
  void NamesThatAreNotUtf8OpenAndSave();
  void TheOtherViewReadsTheFileAgain();
  void PngOpensLikeAJpegFromEveryRoad();
  void SaveWritesTheChosenType();
  void PngSavedAndOpenedAgainKeepsEveryRecord();
  void TheFileNameTellsWhichProfileWasApplied();
  void TiffAndWebPOpenThroughQtsPlugins();
  void HostileTiffAndWebPAreRefused();
  void TiffAndWebPProfilesAreApplied();
};

void FileCommandsTest::OpenFitsShowsAndCapturesAfterTheTimer() {
  Session s;
  // 1300 x 976 is exactly twice 650 x 488, so the fit divides both sides by two with no rounding.
  // The file name mixes accents, an apostrophe and Japanese characters to follow it through the
  // labels and the file state.
  const std::vector<uint32_t> source = TestPicture(1300, 976);
  const QString path = Write(s.dir, QStringLiteral("Rivière à l'été 写真.jpg"), MakeJpeg(source, 1300, 976));
  const std::vector<uint32_t> before = s.Captured();
  s.OpenByMenu(path);
  QVERIFY(s.dialogs.errors.isEmpty());
  QCOMPARE(s.dialogs.openCalls.size(), 1);
  // Nothing was opened before, so the dialog starts in the program's own folder with the bare
  // pattern as its proposal.
  QCOMPARE(s.dialogs.openCalls[0].folder, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
  QCOMPARE(s.dialogs.openCalls[0].proposed, QStringLiteral("*.jpg"));
  QCOMPARE(s.dialogs.openCalls[0].filter, FileCommands::OpenFilter);
  QCOMPARE(s.Label("PaLa"), QStringLiteral("1300"));
  QCOMPARE(s.Label("PaHa"), QStringLiteral("976"));
  QCOMPARE(s.Edit1(), QStringLiteral("Rivière à l'été 写真.jpg"));
  // The frame is 4 pixels larger than the picture each way: 654 x 492 around 650 x 488.
  QCOMPARE(s.Find<QFrame>("PaImg1")->size(), QSize(654, 492));
  QCOMPARE(s.AreaSize(), QSize(650, 488));
  // The state keeps the name without its folder, as UTF-8 bytes, and each folder with a closing
  // slash.
  QCOMPARE(s.main.Files().currentFileName, std::string("Rivière à l'été 写真.jpg"));
  QCOMPARE(s.main.Files().openFolder, s.dir.Path() + "/");
  QCOMPARE(s.main.Files().saveFolder, s.dir.Path() + "/");
  // Until the timer, the buffers hold the previous picture.
  QVERIFY(s.main.StartTimerActive());
  QVERIFY(s.main.isEnabled());
  // The built-in picture is 650 x 650. The new area has the same width, so reading 488 rows of the
  // untouched buffer gives exactly the first 650 * 488 words captured before the open.
  QVERIFY(std::equal(before.begin(), before.begin() + 650 * 488, s.Captured().begin()));
  s.main.RunStartTimerNow();
  const std::vector<uint32_t> captured = s.Captured();
  // The capture must match the screen word for word, but the comparison with the source allows a
  // small mean error, since JPEG loses detail.
  QCOMPARE(captured, ShownWords(s.Area().Shown()));
  QVERIFY(MeanError(captured, Scaled(source, 1300, 976, 650, 488)) < 3.0);
  QVERIFY(!s.Label("PaLumRGB").isEmpty());
  // One pixel stands for the rule that the capture fills the memory and work buffers with the same
  // colours as the original.
  QCOMPARE(At(MemImage, 321, 123).colour, At(OrigImage, 321, 123).colour);
  QCOMPARE(At(WorkImage, 321, 123).colour, At(OrigImage, 321, 123).colour);
}

void FileCommandsTest::EveryFlavourOpensAndSavesBack() {
  Session s;
  // The height comes from 203 * 650 / 301 = 438.37, rounded to 438. Neither side is a multiple of
  // 8, so the JPEG blocks at the right and bottom edges are only partly filled.
  const int w = 301, h = 203;  // 650 x 438
  for (const Flavour& f : Flavours()) {
    const QByteArray trace(f.name);
    std::vector<uint32_t> pixels = TestPicture(w, h);
    std::vector<uint32_t> expected = pixels;
    // The lower three bytes serve as three inks and 0x30 is added as the fourth. The comma joins
    // both assignments into one statement, so each expected colour is computed from the pixel just
    // changed. The file is made from the ink values, while the comparison uses the converted ones.
    if (f.ink)
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (pixels[i] & 0x00FFFFFFu) | 0x30000000u,
                                                 expected[i] = InkToRgb(pixels[i]);
    // The expected grey repeats the lowest byte of the word in all three channels: a low byte of
    // 0x40 gives 0xFF404040.
    if (f.recipe.colour == JpegColour::Grey)
      for (uint32_t& p : expected) p = 0xFF000000u | (p & 255) * 0x010101u;
    const QString path =
        Write(s.dir, QString::fromUtf8(f.name) + QStringLiteral(".jpg"), MakeJpeg(pixels, w, h, f.recipe));
    s.Open(path);
    QVERIFY2(s.dialogs.errors.isEmpty(), qPrintable(s.dialogs.errors.join(' ')));
    QVERIFY2(s.Label("PaLa") == QStringLiteral("301") && s.Label("PaHa") == QStringLiteral("203"), trace);
    QCOMPARE(s.AreaSize(), QSize(650, 438));
    s.main.RunStartTimerNow();
    const std::vector<uint32_t> captured = s.Captured();
    QVERIFY2(MeanError(captured, Scaled(expected, w, h, 650, 438)) < 4.0, trace);
    // The mean error would let a slight tint pass, so a grey file is also checked for three equal
    // channels in each captured pixel.
    if (f.recipe.colour == JpegColour::Grey)
      for (uint32_t c : captured) QVERIFY2((c & 255) == (c >> 8 & 255) && (c & 255) == (c >> 16 & 255), trace);

    const QString saved = QString::fromStdString(s.dir.File(std::string(f.name) + " saved.jpg"));
    s.SaveByButton(saved);
    QVERIFY2(s.dialogs.errors.isEmpty(), qPrintable(s.dialogs.errors.join(' ')));
    // The saved file has the size of the picture area, not that of the file opened, and is
    // compared with the capture rather than with the source. The error measured is therefore that
    // of one more JPEG encoding.
    const DecodedImage back = DecodeFile(saved);
    QCOMPARE(back.width, 650);
    QCOMPARE(back.height, 438);
    QVERIFY2(MeanError(back.pixels, captured) < 3.0, trace);
  }
}

void FileCommandsTest::FilesFromOtherEncoders() {
  // All the fixtures are checked before a window is made, so a damaged or absent file is reported
  // as such and not as a failure to open it.
  for (const char* name : {"testorig.jpg", "testimgari.jpg", "monkey12.jpg"}) {
    std::vector<uint8_t> bytes;
    std::string problem;
    QVERIFY2(ReadFixture(Local(kTestData + QLatin1String(name)), bytes, problem), problem.c_str());
  }
  Session s;
  for (const char* name : {"testorig.jpg", "testimgari.jpg"}) {
    s.Open(kTestData + QLatin1String(name));
    QVERIFY2(s.dialogs.errors.isEmpty(), name);
    QCOMPARE(s.Label("PaLa"), QStringLiteral("227"));
    QCOMPARE(s.Label("PaHa"), QStringLiteral("149"));
    // 149 * 650 / 227 = 426.65 becomes 427, so the height is rounded to the nearest pixel and not
    // cut off.
    QCOMPARE(s.AreaSize(), QSize(650, 427));
    QCOMPARE(s.main.Files().currentFileName, std::string(name));
  }
  // The folder the program read from is where the dialogs start; reading
  // changes nothing there.
  QCOMPARE(QString::fromStdString(s.main.Files().openFolder), QDir::cleanPath(kTestData) + QLatin1Char('/'));
  // A sample depth the decoder does not take is refused with a French line and the library's own
  // text. The next check shows that the last good file stays the current one.
  s.Open(kTestData + QStringLiteral("monkey12.jpg"));
  QCOMPARE(s.dialogs.errors, QStringList{Refusal("ouvrir", "monkey12.jpg", QStringLiteral("Précision des données JPEG non prise en charge : 12 bits (Unsupported JPEG data precision 12)"))});
  QCOMPARE(s.main.Files().currentFileName, std::string("testimgari.jpg"));
}

void FileCommandsTest::ProposedNamesAndFolders() {
  // The number in a proposal starts at 2 and goes up by one with each save, whatever the file. Two
  // saves of the built-in picture use 2 and 3, the save after the photo is opened gets 4, and 5 is
  // left for the next.
  Session s;
  const QString out = QString::fromStdString(s.dir.File("sorties"));
  QVERIFY(QDir().mkpath(out));
  s.Save(out + QStringLiteral("/premier.jpg"));
  s.Save(out + QStringLiteral("/second.jpg"));
  const QString photo = Write(s.dir, QStringLiteral("photo.jpg"), MakeJpeg(TestPicture(64, 48), 64, 48));
  s.Open(photo);
  s.Save(out + QStringLiteral("/troisième.jpg"));
  // Opened a second time only to see what the dialog proposes once a file has been read: its name
  // and its folder, in place of the bare pattern.
  s.Open(photo);
  QVERIFY(s.dialogs.errors.isEmpty());
  QCOMPARE(s.dialogs.saveCalls.size(), 3);
  const QString appFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  QCOMPARE(s.dialogs.saveCalls[0].proposed, QStringLiteral("Oiseau-2.jpg"));
  QCOMPARE(s.dialogs.saveCalls[0].folder, appFolder);
  QCOMPARE(s.dialogs.saveCalls[1].proposed, QStringLiteral("Oiseau-3.jpg"));
  QCOMPARE(s.dialogs.saveCalls[1].folder, out + QLatin1Char('/'));
  // Opening sets the save folder to the folder read from.
  QCOMPARE(s.dialogs.saveCalls[2].proposed, QStringLiteral("photo-4.jpg"));
  QCOMPARE(s.dialogs.saveCalls[2].folder, QString::fromStdString(s.dir.Path()) + QLatin1Char('/'));
  QCOMPARE(s.dialogs.openCalls[0].proposed, QStringLiteral("*.jpg"));
  QCOMPARE(s.dialogs.openCalls[0].folder, appFolder);
  QCOMPARE(s.dialogs.openCalls[1].proposed, QStringLiteral("photo.jpg"));
  QCOMPARE(s.dialogs.openCalls[1].folder, QString::fromStdString(s.dir.Path()) + QLatin1Char('/'));
  QCOMPARE(s.main.Files().saveCounter, 5);
  // A save does not change the name the next proposal is built on.
  QCOMPARE(s.main.Files().currentFileName, std::string("photo.jpg"));
}

void FileCommandsTest::SaveWritesWhatTheAreaShowsUnderTheTypedName() {
  Session s;
  // 3000 * 650 / 4000 is exactly 487.5, and the area gets 488 rows, so a half is rounded up.
  const QString big = Write(s.dir, QStringLiteral("grande.jpg"), MakeJpeg(TestPicture(4000, 3000), 4000, 3000));
  s.Open(big);
  s.main.RunStartTimerNow();
  // An operation's result is what the picture area shows, and what is saved.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 650; ++x) SetPixel(At(WorkImage, x, y), 250, 20, 30);
  // Copies the changed work buffer to the picture area. Filling the buffer alone would leave the
  // shown picture, and so the saved file, without the red band.
  s.main.PaintBuffer(650, 488);
  const QString typed = QString::fromStdString(s.dir.File("sans extension"));
  s.Save(typed);
  QVERIFY(s.dialogs.errors.isEmpty());
  QVERIFY(QFileInfo::exists(typed));
  QVERIFY(!QFileInfo::exists(typed + QStringLiteral(".jpg")));
  QCOMPARE(s.Edit1(), QStringLiteral("sans extension"));
  // One save has raised the counter from 2 to 3. The typed name has no extension and is kept
  // exactly as typed, both on the disk and in the field.
  QCOMPARE(s.main.Files().saveCounter, 3);
  const DecodedImage back = DecodeFile(typed);
  QCOMPARE(back.width, 650);
  QCOMPARE(back.height, 488);
  QVERIFY(MeanError(back.pixels, ShownWords(s.Area().Shown())) < 3.0);
  // Row 50, column 300 lies well inside the painted band, away from its lower edge at row 100
  // where JPEG blurs the colours. Red is the lowest byte of a word, so 250 is expected there, give
  // or take the loss.
  const uint32_t red = back.pixels[50 * 650 + 300];
  QVERIFY(std::abs(int(red & 255) - 250) < 8 && (red >> 8 & 255) < 30);
  // Saving again over the same name replaces the file.
  s.Save(typed);
  QVERIFY(s.dialogs.errors.isEmpty());
  // The list also shows that saving twice leaves no temporary file in the folder.
  QCOMPARE(FolderEntries(s.dir.Path()), (std::vector<std::string>{"grande.jpg", "sans extension"}));
}

void FileCommandsTest::CancelChangesNothing() {
  Session s;
  const Snapshot before = s.Take();
  // Two forms of cancelling are covered: the open dialog is handed an empty path, while the save
  // dialog has no answer left in its list.
  s.OpenByMenu(QString());
  s.Find<QToolButton>("SpeedButton5")->click();
  QCOMPARE(s.dialogs.openCalls.size(), 1);
  QCOMPARE(s.dialogs.saveCalls.size(), 1);
  QVERIFY(s.dialogs.errors.isEmpty());
  Session::Compare(s.Take(), before);
}

void FileCommandsTest::RefusedFilesChangeNothing() {
  Session s;
  const std::vector<uint32_t> small = TestPicture(64, 64);
  const std::vector<uint8_t> baseline = MakeJpeg(small, 64, 64);
  // A good file is opened and captured first, so that a refusal has a picture, a name and a folder
  // to lose. Running the timer here also means that a refused open which started it again would
  // show in the snapshot.
  s.Open(Write(s.dir, QStringLiteral("bonne.jpg"), MakeJpeg(TestPicture(500, 700), 500, 700)));
  s.main.RunStartTimerNow();
  QVERIFY(s.dialogs.errors.isEmpty());

  // Looks for the baseline frame header, 0xFF 0xC0, and overwrites the height at bytes 5 and 6 and
  // the width at bytes 7 and 8 after it. 0xFFDC is 65500, so a small file claims about 4290
  // megapixels. The loop bound keeps those writes inside the vector.
  std::vector<uint8_t> huge = baseline;
  for (size_t i = 2; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xFF;
      huge[i + 6] = huge[i + 8] = 0xDC;  // 65500 x 65500
      break;
    }
  JpegRecipe manyScans;
  // One more than the limit of 100 named in the message, so the test sits right at the border.
  manyScans.scans = 101;
  const std::string text = "not a picture";
  struct Case {
    QString name;
    std::vector<uint8_t> bytes;
    QString message;
  };
  // Each entry stops at a different stage: no bytes at all, a signature with nothing behind it, a
  // wrong start, a size over the limit, too many scans, and a header cut at 100 bytes. The values
  // 0x6e and 0x6f in the third message are the letters "no" that open the text file.
  const std::vector<Case> cases = {
      {QStringLiteral("vide.jpg"), {}, QStringLiteral("Fichier d'entrée vide (Empty input file)")},
      // Read by its first bytes as a PNG, whatever its name says.
      {QStringLiteral("image.png.jpg"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
       QStringLiteral("Fichier PNG tronqué : l'image s'arrête avant sa fin")},
      {QStringLiteral("texte.jpg"), std::vector<uint8_t>(text.begin(), text.end()),
       QStringLiteral("Ce n'est pas un fichier JPEG : il commence par 0x6e 0x6f (Not a JPEG file: starts with 0x6e 0x6f)")},
      {QStringLiteral("géante.jpg"), huge,
       QStringLiteral("Image trop grande : 65500 x 65500 pixels (la limite est de 300 mégapixels)")},
      {QStringLiteral("balayages.jpg"), MakeJpeg(small, 64, 64, manyScans),
       QStringLiteral("Trop de passes dans le fichier JPEG (plus de 100)")},
      {QStringLiteral("en-tête coupé.jpg"), std::vector<uint8_t>(baseline.begin(), baseline.begin() + 100),
       QStringLiteral("Le flux JPEG ne contient aucune image (JPEG datastream contains no image)")},
  };
  const Snapshot before = s.Take();
  // Each case is compared with the same snapshot, so a small change left by one refusal would also
  // show in the cases after it.
  for (const Case& c : cases) {
    s.dialogs.errors.clear();
    s.Open(Write(s.dir, c.name, c.bytes));
    QCOMPARE(s.dialogs.errors, QStringList{Refusal("ouvrir", c.name, c.message)});
    Session::Compare(s.Take(), before);
  }
  s.dialogs.errors.clear();
  s.Open(QString::fromStdString(s.dir.File("absente.jpg")));
  QCOMPARE(s.dialogs.errors, QStringList{Refusal("ouvrir", "absente.jpg", QStringLiteral("Fichier ou dossier introuvable"))});
  Session::Compare(s.Take(), before);
  // The next open still starts where the last good file was read.
  QCOMPARE(s.dialogs.openCalls.last().proposed, QStringLiteral("bonne.jpg"));
}

void FileCommandsTest::DamagedFilesOpen() {
  Session s;
  const std::vector<uint8_t> good = MakeJpeg(TestPicture(400, 300), 400, 300);
  std::vector<uint8_t> corrupt = good;
  // The result of % 251 is at most 250, so the 40 bytes written hold no 0xFF, the byte that opens
  // a JPEG marker. The damage therefore falls on the data without adding a marker of its own.
  for (size_t i = good.size() / 3; i < good.size() / 3 + 40; ++i) corrupt[i] = uint8_t(i * 37 % 251);
  const std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  for (const auto& [name, bytes] : {std::pair{QStringLiteral("coupée.jpg"), cut},
                                    std::pair{QStringLiteral("abîmée.jpg"), corrupt}}) {
    s.Open(Write(s.dir, name, bytes));
    QVERIFY2(s.dialogs.errors.isEmpty(), qPrintable(name));
    QCOMPARE(s.Edit1(), name);
    QCOMPARE(s.AreaSize(), QSize(650, 488));
    // The timer is waiting, which shows that the damaged file was taken as a normal open and will
    // be captured like one.
    QVERIFY(s.main.StartTimerActive());
    s.main.RunStartTimerNow();
  }
  // The part the cut file never reached is the library's grey, scaled.
  s.Open(Write(s.dir, QStringLiteral("coupée.jpg"), cut));
  s.main.RunStartTimerNow();
  // Row 487 is the last one and belongs to the half of the file that was cut away.
  QCOMPARE(At(OrigImage, 300, 487).colour, 0x808080u);
}

void FileCommandsTest::OperationDuringTheWaitDoesNotReachTheCapture() {
  Session s;
  const std::vector<uint32_t> source = TestPicture(800, 600);
  s.Open(Write(s.dir, QStringLiteral("nouvelle.jpg"), MakeJpeg(source, 800, 600)));
  // Copied before anything is painted over it, because it is the only record of what the open
  // showed.
  const QImage opened = s.Area().Shown().copy();
  // The window stays enabled for 600 ms: an operation paints a result of the
  // previous image over the new picture area.
  QVERIFY(s.Find<QWidget>("PaSelect")->isEnabled());
  for (int y = 0; y < 488; ++y)
    for (int x = 0; x < 650; ++x) SetPixel(At(WorkImage, x, y), 9, 9, 9);
  // Puts the grey result on the screen while the capture is still due. If the capture simply read
  // the area as it stands, it would pick up these pixels.
  s.main.PaintBuffer(650, 488);
  s.main.RunStartTimerNow();
  // Running the timer puts the opened picture back in the area, and the buffers are filled from
  // it. The values painted meanwhile are gone from the work buffer too.
  QVERIFY(s.Area().Shown() == opened);
  QCOMPARE(s.Captured(), ShownWords(opened));
  QCOMPARE(At(WorkImage, 10, 10).colour, At(OrigImage, 10, 10).colour);
}

void FileCommandsTest::StretchOffShowsThePictureOnGrey() {
  Session s;
  QCheckBox* stretch = s.Find<QCheckBox>("CheckBox1");
  QVERIFY(stretch->isChecked());
  // Switched off before the open, so the file is read directly for the view at its own size.
  stretch->click();
  QVERIFY(!s.Area().Stretch());
  const std::vector<uint8_t> bytes = MakeJpeg(TestPicture(400, 300), 400, 300);
  const QString path = Write(s.dir, QStringLiteral("petite.jpg"), bytes);
  s.Open(path);
  s.main.RunStartTimerNow();
  // The area keeps the size it would have with the picture stretched, 300 * 650 / 400 = 487.5
  // rounded to 488, although the picture fills only 400 x 300 of it.
  QCOMPARE(s.AreaSize(), QSize(650, 488));
  const DecodedImage file = DecodeFile(path);
  for (int y = 0; y < 488; ++y)
    for (int x = 0; x < 650; ++x) {
      const PixelRec& p = At(OrigImage, x, y);
      // The picture starts at the top left corner: pixel (399, 299) is the last from the file, and
      // column 400 or row 300 is already background. The capture takes in the grey as well, as
      // ordinary pixels.
      const uint32_t expected = x < 400 && y < 300 ? file.pixels[size_t(y) * 400 + x] & 0xFFFFFFu : 0xD2D2D2u;
      if (p.colour != expected) QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
    }
  // A point well outside the picture. Its values must be measured as for a picture pixel, with
  // 0xD2 giving 210, and the memory buffer must hold the same record byte for byte.
  const PixelRec& grey = At(OrigImage, 500, 400);
  QCOMPARE(int(grey.r), 210);
  QCOMPARE(grey.s, 0);
  QCOMPARE(grey.l, 82);
  QCOMPARE(std::memcmp(&At(MemImage, 500, 400), &grey, sizeof grey), 0);
}

void FileCommandsTest::StretchChangeRedrawsOnly() {
  Session s;
  const QString path = Write(s.dir, QStringLiteral("large.jpg"), MakeJpeg(TestPicture(1300, 976), 1300, 976));
  s.Open(path);
  s.main.RunStartTimerNow();
  // The picture as opened, before an operation changes the area; switching back must give exactly
  // this.
  const QImage stretched = s.Area().Shown().copy();
  // An operation's result shown, then the setting changed both ways.
  for (int y = 0; y < 488; ++y)
    for (int x = 0; x < 650; ++x) SetPixel(At(WorkImage, x, y), 1, 2, 3);
  s.main.PaintBuffer(650, 488);
  // Not const, because its picture is replaced further down. It is taken after the operation, so
  // the work buffer already holds the operation's values.
  Snapshot before = s.Take();
  QCheckBox* stretch = s.Find<QCheckBox>("CheckBox1");
  stretch->click();
  const DecodedImage file = DecodeFile(path);
  std::vector<uint32_t> corner;
  // The expected view is the top left 650 x 488 of the file. Rows are 1300 words apart in the
  // decoded data, so row 2 starts at word 2600.
  for (int y = 0; y < 488; ++y)
    for (int x = 0; x < 650; ++x) corner.push_back(file.pixels[size_t(y) * 1300 + x]);
  QCOMPARE(ShownWords(s.Area().Shown()), corner);
  Snapshot after = s.Take();
  // The shown picture is the one thing allowed to change, so it is made equal before comparing.
  // What remains under test is the frame, labels, file state, timer and buffers.
  before.shown = after.shown;
  Session::Compare(after, before);
  // Switching back shows the opened picture again and not the operation's result, which is now
  // only in the work buffer.
  stretch->click();
  QVERIFY(s.Area().Shown() == stretched);
}

// An open decodes the view the "Stretch" box asks for; the other comes the
// first time the box asks for it, the same as an open would have made it.
void FileCommandsTest::EachViewIsDecodedWhenFirstShown() {
  Session s;
  // A progressive file stores the picture in several passes, so both views are also tried on the
  // kind of file that takes more than one pass to decode.
  JpegRecipe progressive;
  progressive.progressive = true;
  const QString path =
      Write(s.dir, QStringLiteral("large.jpg"), MakeJpeg(TestPicture(1300, 976), 1300, 976, progressive));
  s.Open(path);
  const QImage stretched = s.Area().Shown().copy();
  QCheckBox* stretch = s.Find<QCheckBox>("CheckBox1");
  stretch->click();
  const QImage corner = s.Area().Shown().copy();
  // Now the view at its own size is made by the open and the stretched one by the click, the
  // reverse of the first half. Both must match the pictures recorded there.
  s.Open(path);  // the same file again, now with the box off
  QVERIFY(s.Area().Shown() == corner);
  stretch->click();
  QVERIFY(s.Area().Shown() == stretched);
  stretch->click();
  QVERIFY(s.Area().Shown() == corner);
  // The capture follows the box as it stands when the timer runs: with the box off, the buffers
  // get the corner view.
  s.main.RunStartTimerNow();
  QCOMPARE(s.Captured(), ShownWords(corner));
}

// Grain that no JPEG of quality 75 fits into 64 KB, opened and captured.
void OpenGrain(Session& s) {
  // 650 x 650 fills the area at a scale of 1, so no resampling smooths the grain away before it is
  // saved again.
  std::vector<uint32_t> grain(650 * 650);
  uint32_t seed = 5;
  // A simple repeatable generator: the unsigned arithmetic wraps at 32 bits, and the same seed
  // gives the same picture in each run. The shift drops the lowest byte, whose bits vary least.
  // The comma keeps both assignments inside the loop.
  for (uint32_t& p : grain) seed = seed * 1664525u + 1013904223u, p = seed >> 8;
  JpegRecipe fine;
  // High enough that the grain survives being stored in the file the program opens.
  fine.quality = 98;
  s.Open(Write(s.dir, QStringLiteral("grain.jpg"), MakeJpeg(grain, 650, 650, fine)));
  s.main.RunStartTimerNow();
}

void FileCommandsTest::FailedSavesChangeNothing() {
  Session s;
  OpenGrain(s);
  QVERIFY(s.dialogs.errors.isEmpty());
  const Snapshot before = s.Take();
  // A folder that carries the name of a picture, so the path exists but cannot be written as a
  // file.
  QVERIFY(QDir().mkpath(QString::fromStdString(s.dir.File("dossier.jpg"))));
  s.Save(QString::fromStdString(s.dir.File("dossier.jpg")));
  QCOMPARE(s.dialogs.errors, QStringList{Refusal("enregistrer", "dossier.jpg", QStringLiteral("C'est un dossier, pas un fichier"))});
  Session::Compare(s.Take(), before);
  s.dialogs.errors.clear();
  s.Save(QString::fromStdString(s.dir.File("absent/grain-2.jpg")));
  QCOMPARE(s.dialogs.errors, QStringList{Refusal("enregistrer", "grain-2.jpg", QStringLiteral("Fichier ou dossier introuvable"))});
  Session::Compare(s.Take(), before);

  // A file its owner made read-only stays as it was, and the counter with it.
  const std::string kept = s.dir.File("garde.jpg");
  QVERIFY(WriteBytes(kept, std::vector<uint8_t>(500, 0x33)));
  // Only the file is read-only; its folder is still writable. Replacing a file by renaming another
  // over it needs rights on the folder alone, so the refusal has to come from a look at the file's
  // own mode.
  QCOMPARE(::chmod(kept.c_str(), 0444), 0);
  s.dialogs.errors.clear();
  s.Save(QString::fromStdString(kept));
  QCOMPARE(s.dialogs.errors, QStringList{Refusal("enregistrer", "garde.jpg", QStringLiteral("Permission refusée"))});
  Session::Compare(s.Take(), before);
  QVERIFY(ReadBytes(kept) == std::vector<uint8_t>(500, 0x33));

  // A 2000 x 1 picture leaves an empty picture area, which makes no JPEG.
  s.Open(Write(s.dir, QStringLiteral("ligne.jpg"), MakeJpeg(TestPicture(2000, 1), 2000, 1)));
  // 1 * 650 / 2000 = 0.325 rounds to 0 rows. The file itself opens without an error; it is the
  // later save that has nothing to encode.
  QCOMPARE(s.AreaSize(), QSize(650, 0));
  s.main.RunStartTimerNow();
  // A new snapshot, because opening the line has changed the state. It records an area without
  // pixels.
  const Snapshot empty = s.Take();
  s.dialogs.errors.clear();
  s.Save(QString::fromStdString(s.dir.File("ligne-2.jpg")));
  QCOMPARE(s.dialogs.errors, QStringList{Refusal("enregistrer", "ligne-2.jpg", QStringLiteral("Image JPEG vide : le marqueur DNL n'est pas pris en charge (Empty JPEG image (DNL not supported))"))});
  Session::Compare(s.Take(), empty);
  // None of the four failed saves left a file behind, and the absent folder was not created for
  // the one that named it.
  QCOMPARE(FolderEntries(s.dir.Path()), (std::vector<std::string>{"dossier.jpg", "garde.jpg", "grain.jpg", "ligne.jpg"}));
}

void FileCommandsTest::FullOrReadOnlyDiskChangesNothing() {
  // A separate file system of 64 KB, so a write really runs out of space. The picture is opened
  // from the scratch folder, which is not on it.
  MountedFolder disk(64 * 1024, true);
  if (!disk.Available()) QSKIP("mounting a tmpfs needs root");
  Session s;
  OpenGrain(s);
  // These 30000 bytes take up nearly half of the disk. The old file must outlast the failed save,
  // so the new one may not be written over it before it is complete.
  const std::vector<uint8_t> old(30000, 0x5A);
  QVERIFY(WriteBytes(disk.File("grain-2.jpg"), old));
  const Snapshot before = s.Take();
  s.Save(QString::fromStdString(disk.File("grain-2.jpg")));
  QCOMPARE(s.dialogs.errors, QStringList{Refusal("enregistrer", "grain-2.jpg", QStringLiteral("Plus de place sur le disque"))});
  Session::Compare(s.Take(), before);
  QVERIFY(ReadBytes(disk.File("grain-2.jpg")) == old);
  // The partly written data must be gone too; otherwise each failed try would take more of a disk
  // that is already full.
  QCOMPARE(FolderEntries(disk.Path()), std::vector<std::string>{"grain-2.jpg"});

  // Only possible once the old file has been written. The same call then fails for another reason,
  // and the message has to name that one.
  QVERIFY(disk.MakeReadOnly());
  s.dialogs.errors.clear();
  s.Save(QString::fromStdString(disk.File("nouvelle.jpg")));
  QCOMPARE(s.dialogs.errors, QStringList{Refusal("enregistrer", "nouvelle.jpg", QStringLiteral("Le disque est en lecture seule"))});
  Session::Compare(s.Take(), before);
  QCOMPARE(FolderEntries(disk.Path()), std::vector<std::string>{"grain-2.jpg"});
}

void FileCommandsTest::OpenDialogShowsJpgInAnyCase() {
  ScratchDir dir;
  // Upper and lower case are mixed on purpose, and "f.jpg.txt" has the right letters in the wrong
  // place, so a filter that only looked for ".jpg" somewhere in the name would be caught.
  for (const char* name : {"a.jpg", "B.JPG", "c.Jpg", "d.png", "e.jpeg", "f.jpg.txt", "G.JFIF", "h.Jpe"})
    QVERIFY(WriteBytes(dir.File(name), {1}));
  const QString folder = QString::fromStdString(dir.Path());
  const auto dialog = MakeOpenDialog(nullptr, folder, QStringLiteral("*.jpg"), FileCommands::OpenFilter);
  QCOMPARE(dialog->nameFilters(),
           (QStringList{QStringLiteral("Fichier Jpg (*.jpg)"), QStringLiteral("Fichier Jpeg (*.jpeg *.jpe *.jfif)"),
                        QStringLiteral("Fichier PNG (*.png)"), QStringLiteral("Fichier TIFF (*.tif *.tiff)"),
                        QStringLiteral("Fichier WebP (*.webp)"),
                        QStringLiteral("Toutes les images (*.jpg *.jpeg *.jpe *.jfif *.png *.tif *.tiff *.webp)")}));
  auto* model = dialog->findChild<QFileSystemModel*>();
  QVERIFY(model);
  const QModelIndex root = model->index(folder);
  // The model reads the folder in the background, so the count is retried until the three matching
  // files are there.
  QTRY_COMPARE(model->rowCount(root), 3);
  QStringList shown;
  for (int row = 0; row < model->rowCount(root); ++row) shown << model->index(row, 0, root).data().toString();
  // QString compares by character code, which puts capitals before small letters. That is why
  // "B.JPG" comes first in the expected list.
  shown.sort();
  QCOMPARE(shown, (QStringList{QStringLiteral("B.JPG"), QStringLiteral("a.jpg"), QStringLiteral("c.Jpg")}));
  // The second entry: the other names of JPEG files, in any case, and no .jpg.
  dialog->selectNameFilter(dialog->nameFilters().at(1));
  // Reads the rows anew at each call, so QTRY_COMPARE can follow the model while it applies the
  // newly chosen filter.
  const auto names = [&] {
    QStringList listed;
    for (int row = 0; row < model->rowCount(root); ++row) listed << model->index(row, 0, root).data().toString();
    listed.sort();
    return listed;
  };
  QTRY_COMPARE(names(), (QStringList{QStringLiteral("G.JFIF"), QStringLiteral("e.jpeg"), QStringLiteral("h.Jpe")}));
  dialog->selectNameFilter(dialog->nameFilters().at(2));
  QTRY_COMPARE(names(), (QStringList{QStringLiteral("d.png")}));
  dialog->selectNameFilter(dialog->nameFilters().at(5));
  // Seven of the eight files: "f.jpg.txt" is the one that no picture filter takes.
  QTRY_COMPARE(names().size(), 7);
}

void FileCommandsTest::KeysRunTheFileCommandsAndTheHelp() {
  Session s;
  const struct {
    const char* action;
    const char* keys;
  } entries[] = {{"MenuItem6", "Ctrl+O"}, {"MenuItem5", "Ctrl+S"}, {"MenuItem2", "Ctrl+Q"}, {"MenuItem39", "F1"}};
  for (const auto& e : entries) QCOMPARE(s.Find<QAction>(e.action)->shortcut().toString(), QLatin1String(e.keys));
  // Shortcuts work only in the active window, so the test waits until it is active before it sends
  // keys.
  QApplication::setActiveWindow(&s.main);
  QVERIFY(QTest::qWaitForWindowActive(&s.main));
  // No answer is scripted, so the dialog counts as cancelled; the recorded call is enough to show
  // that the key reached the command.
  QTest::keyClick(&s.main, Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(s.dialogs.openCalls.size(), 1);
  QTest::keyClick(&s.main, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(s.dialogs.saveCalls.size(), 1);
  // Hidden first, so that its being visible afterwards can only come from the key.
  s.main.WdAide()->hide();
  QTest::keyClick(&s.main, Qt::Key_F1);
  QVERIFY(s.main.WdAide()->isVisible());
  QApplication::setActiveWindow(&s.main);
  QVERIFY(QTest::qWaitForWindowActive(&s.main));
  // Quitting has an effect only while the event loop runs. The key press is therefore queued and
  // is delivered once exec has started.
  QTimer::singleShot(0, &s.main, [&] { QTest::keyClick(&s.main, Qt::Key_Q, Qt::ControlModifier); });
  QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });  // watchdog
  // A normal quit returns 0. If the key did nothing, the watchdog ends the loop with 1 and the
  // check fails instead of the run hanging.
  QCOMPARE(qApp->exec(), 0);
  QVERIFY(!s.main.isVisible());
}

namespace {

// A drop on the main window, or on the widget of it under the pointer that takes drops.
void Drop(TWdMain& main, const QList<QUrl>& urls, QWidget* on = nullptr) {
  QWidget* target = on ? on : &main;
  // The events only point to this object, so it has to outlive them. It stays alive until the
  // function ends, after the queued handling has run.
  QMimeData data;
  data.setUrls(urls);
  // The address is also offered as plain text. A text field could take that as something to paste,
  // which is what the drop on Edit1 guards against.
  data.setText(urls.isEmpty() ? QString() : urls.first().toString());
  const QPointF at(5, 5);
  // A drop is preceded by the pointer entering the widget. The entry must be accepted before the
  // drop itself is sent.
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QVERIFY(drop.isAccepted());
  QCoreApplication::processEvents();  // the drop is handled from the event loop
}

}  // namespace

void FileCommandsTest::DropOpensOneLocalFileLikeTheMenu() {
  // Two windows are alive together, and the image buffers are common to both. The comparison
  // therefore tells the windows apart by their shown pictures, frames, labels and file states.
  Session byMenu, byDrop;
  const std::vector<uint32_t> source = TestPicture(976, 1300);
  const QString path = Write(byMenu.dir, QStringLiteral("déposée.jpg"), MakeJpeg(source, 976, 1300));
  byMenu.OpenByMenu(path);
  // The file lies in the other session's folder, so both windows read the very same path and must
  // end up with the same open folder.
  Drop(byDrop.main, {QUrl::fromLocalFile(path)});
  QVERIFY(byDrop.dialogs.errors.isEmpty());
  QVERIFY(byDrop.dialogs.openCalls.isEmpty());  // no dialog: the file is given
  QVERIFY(byDrop.main.StartTimerActive());
  byMenu.main.RunStartTimerNow();
  byDrop.main.RunStartTimerNow();
  Session::Compare(byDrop.Take(), byMenu.Take());
  // A portrait picture is limited by its height: 976 x 1300 is halved to 488 x 650.
  QCOMPARE(byDrop.AreaSize(), QSize(488, 650));
  // Over the file name field too, the file opens rather than its address being pasted.
  const QString other = Write(byMenu.dir, QStringLiteral("autre.jpg"), MakeJpeg(TestPicture(60, 40), 60, 40));
  Drop(byDrop.main, {QUrl::fromLocalFile(other)}, byDrop.Find<QLineEdit>("Edit1"));
  QCOMPARE(byDrop.Edit1(), QStringLiteral("autre.jpg"));
  byMenu.OpenByMenu(other);
  byMenu.main.RunStartTimerNow();
  byDrop.main.RunStartTimerNow();
  Session::Compare(byDrop.Take(), byMenu.Take());

  // A refused file says the same as through the menu.
  const QString text = Write(byMenu.dir, QStringLiteral("texte.jpg"), {'n', 'o', 'p', 'e'});
  // The four letters are no picture. Both error lists were empty until now, so they must hold the
  // same single message.
  byMenu.Open(text);
  Drop(byDrop.main, {QUrl::fromLocalFile(text)});
  QCOMPARE(byDrop.dialogs.errors, byMenu.dialogs.errors);
  QCOMPARE(byDrop.dialogs.errors.size(), 1);
}

void FileCommandsTest::DropRefusesSeveralFilesAFolderOrARemoteFile() {
  Session s;
  const QString a = Write(s.dir, QStringLiteral("a.jpg"), MakeJpeg(TestPicture(40, 30), 40, 30));
  const QString b = Write(s.dir, QStringLiteral("b.jpg"), MakeJpeg(TestPicture(40, 30), 40, 30));
  QVERIFY(QDir().mkpath(QString::fromStdString(s.dir.File("dossier"))));
  // The first three are refused for what was dropped, the others with the system's own reason. In
  // the last one the name is 304 bytes long, above the 255 that common Linux file systems allow.
  const struct {
    const char* name;
    QList<QUrl> urls;
    QString message;
  } cases[] = {
      {"two files", {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)},
       QStringLiteral("Impossible d'ouvrir 2 fichiers à la fois\nDéposez une seule image JPEG, PNG, TIFF ou WebP.")},
      {"a folder", {QUrl::fromLocalFile(QString::fromStdString(s.dir.File("dossier")))},
       QStringLiteral("Impossible d'ouvrir le dossier dossier\nDéposez une image JPEG, PNG, TIFF ou WebP, pas un dossier.")},
      {"a remote file", {QUrl(QStringLiteral("https://example.org/photo.jpg"))},
       QStringLiteral("Impossible d'ouvrir https://example.org/photo.jpg\n"
                      "Seuls les fichiers de cet ordinateur peuvent être ouverts.")},
      // The system's reasons, in French like the rest of the box.
      {"a file gone since it was dragged", {QUrl::fromLocalFile(QString::fromStdString(s.dir.File("parti.jpg")))},
       QStringLiteral("Impossible d'ouvrir parti.jpg\nFichier ou dossier introuvable")},
      {"a path through a file", {QUrl::fromLocalFile(a + QStringLiteral("/c.jpg"))},
       QStringLiteral("Impossible d'ouvrir c.jpg\nUn élément du chemin n'est pas un dossier")},
      {"a name too long for the disk", {QUrl::fromLocalFile(QString::fromStdString(s.dir.File(std::string(300, 'n') + ".jpg")))},
       QStringLiteral("Impossible d'ouvrir %1.jpg\nNom de fichier trop long").arg(QString(300, QLatin1Char('n')))},
  };
  const Snapshot before = s.Take();
  for (const auto& c : cases) {
    s.dialogs.errors.clear();
    // Drop also waits for the queued handling, so the message is already in the list when the next
    // line reads it.
    Drop(s.main, c.urls);
    QVERIFY2(s.dialogs.errors == QStringList{c.message}, c.name);
    Session::Compare(s.Take(), before);
  }
  // While another command runs, a drop is not started inside it.
  {
    // The guard lives until the end of the block, so it covers the event processing inside Drop.
    // The window accepts the drop event, yet the state must stay as it was.
    const CommandGuard running;
    Drop(s.main, {QUrl::fromLocalFile(a)});
    Session::Compare(s.Take(), before);
  }
}

void FileCommandsTest::CommandLineFileReplacesTheBuiltInPicture() {
  ScratchDir dir;
  const QString path = Write(dir, QStringLiteral("ligne de commande.jpg"), MakeJpeg(TestPicture(300, 200), 300, 200));
  {
    // The inner block destroys the first window before the second is made, so the refused file
    // meets a fresh start.
    ScriptedDialogs dialogs;
    TWdMain main;
    main.SetSettingsPath(QString::fromStdString(dir.File("Quorvel.ini")));
    main.SetDialogs(&dialogs);
    // Must come before show: the name and size are checked right after it, before the start timer
    // has run.
    main.SetStartFile(path);
    main.show();
    QCOMPARE(main.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("ligne de commande.jpg"));
    QCOMPARE(main.findChild<QLabel*>(QStringLiteral("PaLa"))->text(), QStringLiteral("300"));
    QCOMPARE(main.Files().openFolder, dir.Path() + "/");
    main.RunStartTimerNow();
    QVERIFY(dialogs.errors.isEmpty());
    QVERIFY(main.isEnabled());
    // 200 * 650 / 300 = 433.33, rounded to 433.
    QCOMPARE(main.Picture()->ImageHeight(), 433);
  }
  // A refused file: the built-in picture, and the usual message once the window takes input.
  const QString bad = Write(dir, QStringLiteral("abîmée.jpg"), {0xFF, 0xD8, 0xFF});
  ScriptedDialogs dialogs;
  TWdMain main;
  main.SetSettingsPath(QString::fromStdString(dir.File("Quorvel.ini")));
  main.SetDialogs(&dialogs);
  main.SetStartFile(bad);
  main.show();
  QCOMPARE(main.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("Oiseau.jpg"));
  // The failure is known when the window is shown but held back, and the built-in picture stands
  // in for the file. Only running the timer brings the message out.
  QVERIFY(dialogs.errors.isEmpty());
  main.RunStartTimerNow();
  QCOMPARE(dialogs.errors.size(), 1);
  QVERIFY(dialogs.errors.first().startsWith(QStringLiteral("Impossible d'ouvrir abîmée.jpg\n")));
  QCOMPARE(main.Picture()->ImageWidth(), 650);
  QCOMPARE(main.Picture()->ImageHeight(), 650);
}

// File names are bytes: a Latin-1 name, a folder whose name holds 0xFF,
// reached through the open dialog (which gives back the name with
// replacement characters), a drop (a percent-encoded address) and the
// command line; then the save proposal is built from the same bytes.
void FileCommandsTest::NamesThatAreNotUtf8OpenAndSave() {
  // The names are plain byte strings, since bytes such as 0xE9 alone are not valid UTF-8 and would
  // not survive a trip through QString.
  const struct {
    const char* name;
    std::string folder;  // under the scratch folder, "" for itself
    std::string file;
  } cases[] = {
      {"Latin-1 name", "", "caf\xe9.jpg"},
      {"folder with 0xFF", "\xff dossier", "photo.jpg"},
      {"both", "\xff", "\xe9t\xe9 \xfe.jpg"},
  };
  enum class Road { Dialog, Drop, CommandLine };
  // Each name goes through each of the three ways of opening, nine runs in all, with a new folder
  // and window each time.
  for (const auto& c : cases)
    for (Road road : {Road::Dialog, Road::Drop, Road::CommandLine}) {
      const char* roadName = road == Road::Dialog ? "dialog" : road == Road::Drop ? "drop" : "command line";
      qInfo("%s by %s", c.name, roadName);
      ScratchDir dir;
      // Ends in a slash with or without a subfolder, because the program's folder values are
      // compared with it directly.
      const std::string folder = dir.Path() + "/" + (c.folder.empty() ? "" : c.folder + "/");
      // Made with the system call, which takes the bytes as they are.
      if (!c.folder.empty()) QVERIFY(::mkdir(folder.c_str(), 0700) == 0);
      const std::string path = folder + c.file;
      QVERIFY(WriteBytes(path, MakeJpeg(TestPicture(300, 200), 300, 200)));
      ScriptedDialogs dialogs;
      TWdMain main;
      main.SetSettingsPath(QString::fromStdString(dir.File("Quorvel.ini")));
      main.SetDialogs(&dialogs);
      if (road == Road::CommandLine) main.SetStartFile(path);
      main.show();
      QVERIFY(QTest::qWaitForWindowExposed(&main));
      main.RunStartTimerNow();
      if (road == Road::Dialog) {
        // The text holds U+FFFD where a byte could not be shown, so it is not the real name of a
        // file. The program has to find the file in the folder whose name would be shown in this
        // way.
        dialogs.openAnswers = {ShownName(path)};
        QVERIFY(dialogs.openAnswers.first().contains(QChar(0xFFFD)));
        main.findChild<QToolButton*>(QStringLiteral("SpBLoad"))->click();
      } else if (road == Road::Drop) {
        // Each byte outside the plain set is written as a percent code, so 0xE9 becomes %E9, and
        // slashes are left as separators. This way the address carries the exact bytes that the
        // dialog's text loses.
        const QUrl url = QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
        QCOMPARE(FileDrop::LocalFileBytes(url), path);
        Drop(main, {url});
      }
      QCOMPARE(dialogs.errors, QStringList());
      QCOMPARE(main.findChild<QLabel*>(QStringLiteral("PaLa"))->text(), QStringLiteral("300"));
      // Compared as bytes: the state must hold the real name, whichever way it came in.
      QCOMPARE(main.Files().currentFileName, c.file);
      QCOMPARE(main.Files().openFolder, folder);
      // The field shows the name as well as it can.
      QCOMPARE(main.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), ShownName(c.file));
      // The proposal, accepted as the dialog shows it, writes under the same bytes.
      const std::string proposed = c.file.substr(0, c.file.rfind('.')) + "-2.jpg";
      dialogs.saveAnswers = {ShownName(folder + proposed)};
      main.findChild<QAction*>(QStringLiteral("MenuItem5"))->trigger();
      QCOMPARE(dialogs.errors, QStringList());
      QCOMPARE(dialogs.saveCalls.size(), 1);
      QCOMPARE(dialogs.saveCalls[0].proposed, ShownName(proposed));
      struct stat st;
      // Asks the system for the exact byte name: for "caf\xe9.jpg" the saved file must be
      // "caf\xe9-2.jpg", not one with replacement characters in it.
      QVERIFY(::stat((folder + proposed).c_str(), &st) == 0);
      QCOMPARE(main.Files().saveFolder, folder);
    }
  // Two names that show alike cannot be told apart from the dialog's text.
  Session s;
  // 0xE9 and 0xE8 are both shown as U+FFFD, so the dialog's text fits two files. Choosing one of
  // them could open the wrong picture, and the open is refused instead.
  const std::string a = s.dir.Path() + "/caf\xe9.jpg", b = s.dir.Path() + "/caf\xe8.jpg";
  QVERIFY(WriteBytes(a, MakeJpeg(TestPicture(30, 20), 30, 20)) && WriteBytes(b, MakeJpeg(TestPicture(30, 20), 30, 20)));
  s.Open(ShownName(a));
  QCOMPARE(s.dialogs.errors.size(), 1);
  QVERIFY(s.dialogs.errors.first().startsWith(QStringLiteral("Impossible d'ouvrir caf\uFFFD.jpg\nPlusieurs fichiers")));
}

// An open keeps no copy of the file: the view not yet shown reads it again
// when the "Stretch" box asks for it, and says so when the file is gone or
// has changed (the area then shows the panel grey).
void FileCommandsTest::TheOtherViewReadsTheFileAgain() {
  const struct {
    const char* name;
    int change;  // 0 none, 1 removed, 2 rewritten, 3 replaced by another file
    const char* reason;
  } cases[] = {
      {"unchanged", 0, nullptr},
      {"removed", 1, "Le fichier n'existe plus à cet endroit depuis son ouverture."},
      {"rewritten", 2, "Le fichier a été modifié depuis son ouverture ; ouvrez-le de nouveau."},
      {"replaced", 3, "Le fichier a été modifié depuis son ouverture ; ouvrez-le de nouveau."},
  };
  // Each change is tried with the box on and off at the open, because the view still to be read is
  // a different one each time.
  for (const auto& c : cases)
    for (bool startStretched : {true, false}) {
      qInfo("%s, stretch %s at the open", c.name, startStretched ? "on" : "off");
      Session s;
      QCheckBox* stretch = s.Find<QCheckBox>("CheckBox1");
      if (!startStretched) stretch->click();
      const std::vector<uint8_t> bytes = MakeJpeg(TestPicture(1300, 976), 1300, 976);
      const QString path = Write(s.dir, QStringLiteral("grande.jpg"), bytes);
      s.Open(path);
      QVERIFY(s.dialogs.errors.isEmpty());
      if (c.change == 1) QVERIFY(QFile::remove(path));
      if (c.change == 2) {
        // The extra argument gives a different picture of the same size in pixels, so only the
        // file as such tells that it has changed.
        std::vector<uint8_t> other = MakeJpeg(TestPicture(1300, 976, 9), 1300, 976);
        // Written in place: the same file, another size and time.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.write(reinterpret_cast<const char*>(other.data()), qint64(other.size())) == qint64(other.size()));
      }
      if (c.change == 3) {
        // Another file of the same bytes moved over it.
        Write(s.dir, QStringLiteral("copie.jpg"), bytes);
        // The new file has the same bytes and the same length as the old one. The size cannot give
        // it away, so it has to be noticed by another property of the file.
        QVERIFY(::rename(Local(QString::fromStdString(s.dir.File("copie.jpg"))).c_str(), Local(path).c_str()) == 0);
      }
      // Asks for the view that the open did not decode, which makes the program go back to the
      // file on the disk.
      stretch->click();
      if (!c.reason) {
        QVERIFY(s.dialogs.errors.isEmpty());
        const DecodedImage full = DecodeFile(path);
        const QImage shown = s.Area().Shown();
        // Started with the box on, the click shows the file at its own size, and the corner must
        // match exactly. Started with it off, the click shows the fitted picture, which may differ
        // slightly from scaling the full decode.
        if (startStretched) {
          std::vector<uint32_t> corner;
          for (int y = 0; y < 488; ++y)
            for (int x = 0; x < 650; ++x) corner.push_back(full.pixels[size_t(y) * 1300 + x]);
          QCOMPARE(ShownWords(shown), corner);
        } else {
          QVERIFY(MeanError(ShownWords(shown), Scaled(full.pixels, 1300, 976, 650, 488)) < 1.0);
        }
        continue;
      }
      // The message names the view that was asked for: own size when the box was just switched
      // off, the whole picture when it was switched on.
      const QString what = startStretched ? QStringLiteral("afficher à sa taille") : QStringLiteral("afficher en entier");
      QCOMPARE(s.dialogs.errors,
               QStringList{QStringLiteral("Impossible de relire grande.jpg pour l'%1\n%2").arg(what, QString::fromUtf8(c.reason))});
      const QImage shown = s.Area().Shown();
      // The whole area is the panel grey, 0xD2 in each channel. Nothing of the previous view or of
      // the changed file is left.
      QCOMPARE(ShownWords(shown), std::vector<uint32_t>(size_t(shown.width()) * shown.height(), 0xFFD2D2D2u));
      // Asked once: going back and forth shows the view that was decoded, and no second message.
      stretch->click();
      stretch->click();
      QCOMPARE(s.dialogs.errors.size(), 1);
    }
}

// The main function made here runs the slots through the class's meta-object. That comes from the
// .moc file included at the end, which is needed because the class is defined in a .cpp file.
QTEST_MAIN(FileCommandsTest)
namespace {

std::vector<uint8_t> ReadFile(const QString& path) { return ReadBytes(Local(path)); }

bool IsPng(const std::vector<uint8_t>& bytes) { return IsPngStart(bytes.data(), bytes.size()); }

// Every record over W x H: the colour word and the values measured from it.
std::vector<PixelRec> Records(const ImageBuffer& buffer, int w, int h) {
  // Copies the records out, so they stay as they were when a later open fills the same buffer
  // again.
  std::vector<PixelRec> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(At(buffer, x, y));
  return out;
}

bool SameRecords(const std::vector<PixelRec>& a, const std::vector<PixelRec>& b) {
  // The fields are compared one by one rather than as raw memory, so padding bytes inside a record
  // could not cause a difference.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].colour != b[i].colour || a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b ||
        a[i].h != b[i].h || a[i].s != b[i].s || a[i].l != b[i].l)
      return false;
  return true;
}

}  // namespace

// A 16-bit RGBA PNG through the dialog, a drop and the command line: the
// same fit, pictures and capture as the plain decode says.
void FileCommandsTest::PngOpensLikeAJpegFromEveryRoad() {
  const int w = 1300, h = 976;
  const std::vector<uint32_t> colours = TestPicture(w, h);
  std::vector<uint16_t> samples;
  for (int i = 0; i < w * h; ++i) {
    const uint32_t c = colours[i];
    // Multiplying by 257 spreads a byte over 16 bits, so 0x80 becomes 0x8080. The added 0 to 199
    // gives the low byte a value of its own, so the picture is not simply an 8-bit one written
    // wider.
    for (int k = 0; k < 3; ++k) samples.push_back(uint16_t(((c >> (8 * k)) & 0xFF) * 257 + (i + k) % 200));
    // Opacity goes from 65535 down to 47535 in seven steps, so most pixels are slightly
    // transparent and have to be blended.
    samples.push_back(uint16_t(65535 - (i % 7) * 3000));
  }
  PngRecipe recipe;
  recipe.colourType = 6;
  recipe.depth = 16;
  const std::vector<uint8_t> png = MakePng(samples, w, h, recipe);
  DecodedImage decoded;
  std::string error;
  // The expected pixels come from the same file through the decoder itself, so the test checks the
  // way through the window and not the rounding of 16-bit samples.
  QVERIFY(DecodePng(png.data(), png.size(), decoded, error));

  Session byMenu, byDrop;
  // Named for another kind: the first bytes decide.
  const QString path = Write(byMenu.dir, QStringLiteral("transparente.jpg"), png);
  byMenu.Open(path);
  QVERIFY2(byMenu.dialogs.errors.isEmpty(), qPrintable(byMenu.dialogs.errors.join(QLatin1Char('|'))));
  QCOMPARE(byMenu.Label("PaLa"), QStringLiteral("1300"));
  QCOMPARE(byMenu.Label("PaHa"), QStringLiteral("976"));
  QCOMPARE(byMenu.AreaSize(), QSize(650, 488));
  // Compared exactly, unlike the JPEG tests: PNG loses nothing, and the same resampler is applied
  // to the same pixels.
  QCOMPARE(ShownWords(byMenu.Area().Shown()), Scaled(decoded.pixels, w, h, 650, 488));
  byMenu.main.RunStartTimerNow();
  QCOMPARE(byMenu.Captured(), Scaled(decoded.pixels, w, h, 650, 488));
  // With "Stretch" off, the file's own pixels from the corner.
  byMenu.Find<QCheckBox>("CheckBox1")->click();
  const QImage corner = byMenu.Area().Shown();
  // A grid of sample points is enough here. The uneven steps of 37 and 41 keep the points from
  // lining up with the blocks of the picture.
  for (int y = 0; y < 488; y += 37)
    for (int x = 0; x < 650; x += 41) QCOMPARE(SurfaceRow(corner, y)[x] | 0xFF000000u, decoded.pixels[size_t(y) * w + x]);
  // The box is switched on again, because the window opened by the drop has it on and the two are
  // compared as a whole.
  byMenu.Find<QCheckBox>("CheckBox1")->click();

  Drop(byDrop.main, {QUrl::fromLocalFile(path)});
  QVERIFY(byDrop.dialogs.errors.isEmpty());
  byDrop.main.RunStartTimerNow();
  Session::Compare(byDrop.Take(), byMenu.Take());

  ScriptedDialogs dialogs;
  TWdMain main;
  main.SetSettingsPath(QString::fromStdString(byMenu.dir.File("Quorvel.ini")));
  main.SetDialogs(&dialogs);
  main.SetStartFile(path);
  main.show();
  main.RunStartTimerNow();
  QVERIFY(dialogs.errors.isEmpty());
  QCOMPARE(main.Picture()->ImageHeight(), 488);
  QVERIFY(main.Picture()->Shown() == byMenu.Area().Shown());
}

// The type chosen in the dialog, unless the typed name's extension names
// the other one; the same refusals as a JPEG save.
void FileCommandsTest::SaveWritesTheChosenType() {
  Session s;
  const QString folder = QString::fromStdString(s.dir.Path()) + QLatin1Char('/');
  // The extension decides when it names one of the two kinds, in any case: "c.PNG" gives a PNG
  // although JPEG was chosen. With no extension, or with one such as ".tif" that names neither,
  // the chosen type decides.
  const struct {
    const char* name;
    const QString& type;
    bool png;
  } cases[] = {
      {"a.png", FileCommands::SavePngType, true},      {"b", FileCommands::SavePngType, true},
      {"c.PNG", FileCommands::SaveJpegType, true},     {"d.jpg", FileCommands::SavePngType, false},
      {"e", FileCommands::SaveJpegType, false},        {"f.jpeg", FileCommands::SaveJpegType, false},
      {"g.tif", FileCommands::SavePngType, true},
  };
  const QImage shown = s.Area().Shown().copy();
  for (const auto& c : cases) {
    s.dialogs.saveType = c.type;
    s.Save(folder + QLatin1String(c.name));
    QVERIFY2(s.dialogs.errors.isEmpty(), c.name);
    QCOMPARE(s.dialogs.saveCalls.last().filter, FileCommands::SaveFilter);
    const std::vector<uint8_t> bytes = ReadFile(folder + QLatin1String(c.name));
    // Judged by the first bytes of the file, since its name may say something else, as "g.tif"
    // does.
    QVERIFY2(IsPng(bytes) == c.png, c.name);
    if (c.png) {
      DecodedImage back;
      std::string error;
      QVERIFY(DecodePng(bytes.data(), bytes.size(), back, error));
      // A PNG must give back the shown pixels exactly. The JPEG entries are only checked for their
      // kind.
      QCOMPARE(back.pixels, ShownWords(shown));
    }
  }
  // Each of the seven saves counts, whatever its type: 2 + 7 = 9.
  QCOMPARE(s.main.Files().saveCounter, 2 + int(std::size(cases)));
  // A folder that is gone: refused, and nothing moves.
  s.dialogs.saveType = FileCommands::SavePngType;
  const Snapshot before = s.Take();
  s.Save(folder + QStringLiteral("parti/x.png"));
  QCOMPARE(s.dialogs.errors, QStringList{Refusal("enregistrer", QStringLiteral("x.png"), QStringLiteral("Fichier ou dossier introuvable"))});
  Session::Compare(s.Take(), before);
}

// Whatever an operation leaves in the picture area, saved as a PNG and
// opened again, is captured into the very records it came from.
void FileCommandsTest::PngSavedAndOpenedAgainKeepsEveryRecord() {
  Session s;
  const QString folder = QString::fromStdString(s.dir.Path()) + QLatin1Char('/');
  s.dialogs.saveType = FileCommands::SavePngType;
  // The built-in picture saved as a PNG is the common starting point. Being lossless, it gives
  // each case the same pixels.
  const QString start = folder + QStringLiteral("depart.png");
  s.Save(start);
  using Step = std::function<void()>;
  // Builds a step to be run later. The session is held by reference and the name by value, so the
  // step stays valid after the lambda that made it has returned.
  auto click = [&s](const char* name) -> Step { return [&s, name] { s.Find<QToolButton>(name)->click(); }; };
  auto entry = [&s](const char* name) -> Step { return [&s, name] { s.Find<QAction>(name)->trigger(); }; };
  struct Case {
    std::string name;
    Step step;
  };
  std::vector<Case> cases;
  for (const char* b : {"Spdn1", "Spdn2", "Spdn9", "Spdn12", "Spdn15", "Spdn24", "Spdn48", "Spdn96",
                        "SpeedButton26", "SpeedButton27", "SpeedButton28", "SpeedButton29", "SpeedButton50",
                        "SpeedButton30", "SpeedButton31", "SpeedButton32", "SpeedButton33", "SpeedButton34",
                        "SpeedButton37", "SpeedButton38", "SpeedButton39", "SpeedButton40", "SpeedButton41",
                        "SpeedButton42", "SpeedButton45", "SpeedButton46", "SpeedButton47", "SpeedButton48",
                        "SpeedButton49", "SpeedButton52", "SpeedButton35", "SpeedButton44", "SpeedButton36",
                        "SpeedButton1", "SpeedButton2", "SpeedButton6", "SpeedButton7", "SpeedButton10",
                        "SpeedButton13", "SpeedButton15", "SpeedButton17", "SpeedButton14", "SpeedButton3",
                        "SpeedButton4"})
    cases.push_back({b, click(b)});
  for (const char* m : {"MenuItem34", "MenuItem35", "MenuItem36", "MenuItem40", "MenuItem41", "MenuItem42"})
    cases.push_back({m, entry(m)});
  // Qt signals a change only when the index differs from the current one, and counting up never
  // asks for the index that the preset before it has just used.
  for (int preset = 1; preset <= 27; ++preset)
    cases.push_back({"CbMatrices " + std::to_string(preset),
                     [&s, preset] { s.Find<QComboBox>("CbMatrices")->setCurrentIndex(preset); }});
  cases.push_back({"ComboBox6", [&s] { s.Find<QComboBox>("ComboBox6")->setCurrentIndex(4); }});
  int index = 0;
  for (const Case& c : cases) {
    // Starts over for each case, so the operations do not add up and a failure points to one
    // button or entry.
    s.Open(start);
    s.main.RunStartTimerNow();
    QVERIFY2(s.dialogs.errors.isEmpty(), c.name.c_str());
    c.step();
    // Read after the step and not before, so an operation that changes the size of the area is
    // measured and compared at its new size.
    const int w = s.Area().ImageWidth(), h = s.Area().ImageHeight();
    // Has to be copied before the file is opened again, because that open's capture writes into
    // the work buffer as well.
    const std::vector<PixelRec> result = Records(WorkImage, w, h);
    const QString saved = folder + QStringLiteral("resultat-%1.png").arg(index++);
    s.Save(saved);
    s.Open(saved);
    s.main.RunStartTimerNow();
    QVERIFY2(s.dialogs.errors.isEmpty(), c.name.c_str());
    QCOMPARE(s.AreaSize(), QSize(w, h));
    // The measured values are compared along with the colours. A difference in them would mean
    // that the operation left values that do not follow from its own pixels.
    QVERIFY2(SameRecords(Records(OrigImage, w, h), result), c.name.c_str());
  }
}

void FileCommandsTest::TheFileNameTellsWhichProfileWasApplied() {
  Session s;
  auto* edit1 = s.Find<QLineEdit>("Edit1");
  // The built-in picture carries no profile, so it is described like a file without one.
  QCOMPARE(edit1->toolTip(), QStringLiteral("Profil : aucun (sRGB supposé)"));
  const std::vector<uint8_t> jpeg = MakeJpeg(TestPicture(300, 200), 300, 200);
  const std::vector<uint8_t> p3 = MakeProfile(TestProfile::DisplayP3, "Display P3");
  s.Open(Write(s.dir, QStringLiteral("p3.jpg"), WithJpegProfile(jpeg, p3, 2, {2, 1})));
  QVERIFY(s.dialogs.errors.isEmpty());
  QCOMPARE(edit1->toolTip(), QStringLiteral("Profil : Display P3 → sRGB"));
  // Shown converted, and captured as shown.
  s.main.RunStartTimerNow();
  // The capture holds the converted colours, so operations work on what the user sees and not on
  // the samples in the file.
  QCOMPARE(s.Captured(), ShownWords(s.Area().Shown()));

  s.Open(Write(s.dir, QStringLiteral("srgb.jpg"), WithJpegProfile(jpeg, MakeProfile(TestProfile::Srgb, "sRGB"))));
  QCOMPARE(edit1->toolTip(), QStringLiteral("Profil : sRGB"));

  // Only the first half of the profile is kept. The JPEG around it stays whole, so the picture
  // itself can still be opened.
  std::vector<uint8_t> cut(p3.begin(), p3.begin() + long(p3.size()) / 2);
  const QString damaged = Write(s.dir, QStringLiteral("abîmé.jpg"), WithJpegProfile(jpeg, cut));
  s.Open(damaged);
  // This is a warning, not a refusal: the next checks show the new name in the field and the
  // tooltip saying that the profile was ignored.
  QCOMPARE(s.dialogs.errors,
           QStringList{QStringLiteral("Profil de couleur ignoré dans abîmé.jpg\nLe profil de couleur intégré à "
                                      "l'image est endommagé : elle est montrée comme une image sRGB, sans conversion.")});
  QCOMPARE(s.Edit1(), QStringLiteral("abîmé.jpg"));
  QCOMPARE(edit1->toolTip(), QStringLiteral("Profil : endommagé, ignoré (sRGB supposé)"));
  // The picture is the file's own samples, as with no profile at all.
  const QImage shown = s.Area().Shown().copy();
  s.main.RunStartTimerNow();
  QCOMPARE(s.dialogs.errors.size(), 1);  // told once
  // The first click makes the program decode the other view from the file, where it meets the
  // damaged profile again. The message was already given for this open, so the count stays at one.
  s.Find<QCheckBox>("CheckBox1")->click();  // the other view, decoded now
  s.Find<QCheckBox>("CheckBox1")->click();
  QCOMPARE(s.dialogs.errors.size(), 1);
  s.Open(Write(s.dir, QStringLiteral("sans.jpg"), jpeg));
  // Both files are made from the same JPEG data, so equal pictures show that the damaged profile
  // had no effect at all on the colours.
  QVERIFY(s.Area().Shown() == shown);
  QCOMPARE(edit1->toolTip(), QStringLiteral("Profil : aucun (sRGB supposé)"));
}

namespace {

// Encodes in memory with Qt's own writer. A negative quality leaves the format's default. If the
// format cannot be written, for instance because its plugin is not installed, the program ends
// with the reason.
std::vector<uint8_t> Encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

QImage ImageOf(const std::vector<uint32_t>& words, int w, int h) {
  // RGBA8888 fixes the order of the bytes in memory: red, green, blue, alpha. On a little-endian
  // machine this is the layout of the words used here, with red lowest, so rows can be copied as
  // they are.
  QImage image(w, h, QImage::Format_RGBA8888);
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), words.data() + size_t(y) * w, size_t(w) * 4);
  return image;
}

// Low byte first, as the "II" at the start of the TIFF and the RIFF format both demand: 0x0102 is
// stored as 02 01.
void Add16(std::vector<uint8_t>& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Add32(std::vector<uint8_t>& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// A little-endian TIFF of pages pages, each a 1 x 1 grey pixel sharing one strip.
std::vector<uint8_t> TiffOfPages(int pages) {
  std::vector<uint8_t> b = {'I', 'I', 42, 0};
  // The first directory follows the 8 bytes of the header and the one byte of the strip, so it
  // starts at offset 9.
  Add32(b, 9);
  b.push_back(128);  // the strip, at offset 8
  for (int p = 0; p < pages; ++p) {
    const uint32_t start = uint32_t(b.size());
    // The tags are in rising order, as TIFF requires. Type 3 is a 16-bit value and type 4 a 32-bit
    // one; in little-endian order a small 16-bit value written as 32 bits still lands in the right
    // two bytes, so one layout serves both.
    const struct {
      uint16_t tag, type;
      uint32_t value;
    } entries[] = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                   {273, 4, 8}, {277, 3, 1}, {278, 3, 1}, {279, 4, 1}};
    Add16(b, uint16_t(std::size(entries)));
    for (const auto& e : entries) {
      Add16(b, e.tag);
      Add16(b, e.type);
      Add32(b, 1);
      Add32(b, e.value);
    }
    // A directory takes 2 + 12 * 9 + 4 = 114 bytes, so the one at offset 9 points to the next at
    // 123. A zero ends the chain after the last page.
    Add32(b, p + 1 < pages ? start + 2 + 12 * uint32_t(std::size(entries)) + 4 : 0);
  }
  return b;
}

// A WebP whose extended header declares a canvas of w x h and holds no picture.
std::vector<uint8_t> LyingWebP(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  // The RIFF size counts what follows it: 4 bytes for "WEBP", 8 for the chunk's name and length,
  // and 10 for its content, 22 in all.
  Add32(b, 4 + 8 + 10);
  b.insert(b.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'});
  Add32(b, 10);
  b.insert(b.end(), {0, 0, 0, 0});
  // The sides are stored less one, in 24 bits each, low byte first: 16384 is written as 16383, the
  // bytes FF 3F 00. Both sides must be at least 1, since 0 would wrap round.
  for (uint32_t v : {w - 1, h - 1}) b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
  return b;
}

}  // namespace

void FileCommandsTest::TiffAndWebPOpenThroughQtsPlugins() {
  const int w = 1300, h = 976;
  std::vector<uint32_t> words = TestPicture(w, h);
  // All pixels are made opaque, so the corner set to transparent later is the only one where
  // blending matters.
  for (uint32_t& c : words) c |= 0xFF000000u;
  const std::vector<uint32_t> expected = Scaled(words, w, h, 650, 488);
  // A transparent corner pixel shows white.
  std::vector<uint32_t> clear = words;
  // Fully transparent but with a colour of its own underneath. If the opacity were ignored, that
  // colour would show instead of white.
  clear[0] = 0x00123456u;
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"image.tif", Encoded(ImageOf(clear, w, h), "tiff")},
      {"image.webp", Encoded(ImageOf(clear, w, h), "webp", 100)},  // quality 100: lossless
  };
  for (const auto& c : cases) {
    Session s;
    s.Open(Write(s.dir, QString::fromUtf8(c.name), c.file));
    QVERIFY2(s.dialogs.errors.isEmpty(), qPrintable(s.dialogs.errors.join(QLatin1Char('|'))));
    QCOMPARE(s.Label("PaLa"), QStringLiteral("1300"));
    QCOMPARE(s.AreaSize(), QSize(650, 488));
    std::vector<uint32_t> white = words;
    white[0] = 0xFFFFFFFFu;
    // The corner is made white before scaling, so the fit has to work on the blended picture: the
    // white is mixed into the first pixel of the result just as it is here.
    QCOMPARE(ShownWords(s.Area().Shown()), Scaled(white, w, h, 650, 488));
    s.Find<QCheckBox>("CheckBox1")->click();
    QCOMPARE(SurfaceRow(s.Area().Shown(), 0)[0] | 0xFF000000u, 0xFFFFFFFFu);
    // An ordinary pixel, row 5 and column 7, keeps its exact value. This needs the lossless
    // encoding of both files.
    QCOMPARE(SurfaceRow(s.Area().Shown(), 5)[7] | 0xFF000000u, words[size_t(5) * w + 7]);
    s.main.RunStartTimerNow();
    QCOMPARE(s.dialogs.errors.size(), 0);
  }
}

void FileCommandsTest::HostileTiffAndWebPAreRefused() {
  Session s;
  // An entry without a reason only has to be refused with the usual first line, because the rest
  // of the text is left to the plugin. 16384 x 16384 is about 268 megapixels, under the pixel
  // limit of 300, so that file must fail on the memory it would need. The last TIFF points to a
  // directory at 65535 in a file of 8 bytes.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    QString reason;
  } cases[] = {
      {"pages.tif", TiffOfPages(1000), QStringLiteral("Fichier TIFF de 1000 pages refusé (la limite est de 100)")},
      {"menteuse.webp", LyingWebP(16384, 16384),
       QStringLiteral("Image trop grande : 16384 x 16384 pixels, dont le décodage demande 3073 Mo (la limite est de 300 Mo)")},
      {"coupée.webp", LyingWebP(64, 64), QString()},
      {"vide.tif", {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}, QString()},
  };
  for (const auto& c : cases) {
    // Taken before each file and compared after it, so a refused file may not leave a new name,
    // folder or picture behind.
    const Snapshot before = s.Take();
    s.dialogs.errors.clear();
    s.Open(Write(s.dir, QString::fromUtf8(c.name), c.file));
    QVERIFY2(s.dialogs.errors.size() == 1, c.name);
    const QString head = QStringLiteral("Impossible d'ouvrir %1\n").arg(QString::fromUtf8(c.name));
    QVERIFY2(s.dialogs.errors.first().startsWith(head), qPrintable(s.dialogs.errors.first()));
    if (!c.reason.isEmpty()) QCOMPARE(s.dialogs.errors.first(), head + c.reason);
    Session::Compare(s.Take(), before);
  }
  // A TIFF of a few pages shows its first.
  const std::vector<uint8_t> few = TiffOfPages(3);
  s.dialogs.errors.clear();
  s.Open(Write(s.dir, QStringLiteral("trois.tif"), few));
  QVERIFY2(s.dialogs.errors.isEmpty(), qPrintable(s.dialogs.errors.join(QLatin1Char('|'))));
  // Each page is a single pixel, so a width of 1 shows that the small file was really opened.
  QCOMPARE(s.Label("PaLa"), QStringLiteral("1"));
}

// The profile Qt's plugins read from the file goes through Little CMS like
// a JPEG's, after the fit.
void FileCommandsTest::TiffAndWebPProfilesAreApplied() {
  const int w = 300, h = 200;
  // Opaque pixels keep blending out of the comparison, so a difference can only come from the
  // profile.
  std::vector<uint32_t> words = TestPicture(w, h);
  for (uint32_t& c : words) c |= 0xFF000000u;
  const std::vector<uint8_t> p3 = MakeProfile(TestProfile::DisplayP3, "Display P3");
  for (const char* format : {"tiff", "webp"}) {
    QImage image = ImageOf(words, w, h);
    // The copy shares its pixels with the plain image until the colour space is set. That call
    // only attaches the profile and leaves the samples alone, so both files store the same values.
    QImage tagged = image;
    tagged.setColorSpace(QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(p3.data()), qsizetype(p3.size()))));
    Session s;
    const QString suffix = QString::fromUtf8(format);
    s.Open(Write(s.dir, QStringLiteral("sans.") + suffix, Encoded(image, format, 100)));
    // The untagged file gives the fitted picture before any conversion, which is the input for the
    // expected colours.
    const std::vector<uint32_t> plain = ShownWords(s.Area().Shown());
    s.Open(Write(s.dir, QStringLiteral("p3.") + suffix, Encoded(tagged, format, 100)));
    QVERIFY2(s.dialogs.errors.isEmpty(), format);
    QCOMPARE(s.Find<QLineEdit>("Edit1")->toolTip(), QStringLiteral("Profil : Display P3 → sRGB"));
    // Applying the conversion to the fitted pixels gives an exact match only if the program works
    // in the same order. Converting first and scaling afterwards would mix different values and
    // round them differently.
    QCOMPARE(ShownWords(s.Area().Shown()),
             LittleCmsToSrgb(p3, plain, false, 1 /* relative colorimetric */, 0x2000 /* black-point compensation */));
  }
}

#include "file_commands_test.moc"
