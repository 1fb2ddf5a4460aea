// The help window: a tool window of the main window, below every dialog and
// message box, placed by its rule and kept wholly on the available screen
// area (also run on a 1366 x 768 screen), and Qt's own texts in French.
#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include "app/window/qt_french.h"
#include "window_test_support.h"
#include "app/window/quorvel_Aide.h"
#include "app/window/quorvel_main.h"
#include "colour/window/quorvel_convert.h"
#include "image/window/file_commands.h"
#include "inspect/window/quorvel_Histo.h"
#include "ui/dialogs.h"

namespace {

// Screen space without what the desktop reserves, such as a task bar. QRect::right() and bottom()
// give the last pixel inside, so the exclusive edge is one more.
QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The modal window that run() opens, handed to inspect() while it is up, then closed.
void WhileModal(const std::function<void()>& run, const std::function<void(QWidget*)>& inspect) {
  bool seen = false;
  // Queued before run(), since run() blocks in the dialog's own event loop; the zero timer fires
  // from inside that loop, once the dialog is up.
  QTimer::singleShot(0, qApp, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal);
    seen = true;
    inspect(modal);
    // A failed QVERIFY inside inspect() returns from inspect() alone, so control still gets here
    // and the close lets run() return.
    modal->close();
  });
  run();
  // Catches a run() that came back without a modal window, where the checks in inspect() would
  // have been skipped silently.
  QVERIFY(seen);
}

}  // namespace

class HelpWindowTest : public QObject {
  Q_OBJECT

 private:
  // Qt Test runs all slots on one object, so the tests share this directory and its settings path,
  // while Ready() builds a new main window for each.
  QTemporaryDir dir_;

  std::unique_ptr<TWdMain> Ready() { return window_test::ExposedMain(dir_.filePath(QStringLiteral("Quorvel.ini"))); }

  // Judges the order by ownership, window flags and activation rather than by reading the real
  // stacking. Must be called while the modal is open.
  static void CheckAboveHelp(TWdMain& main, QWidget* modal) {
    QVERIFY(main.WdAide()->isVisible());
    QVERIFY(modal->isModal());
    QCOMPARE(modal->parentWidget(), &main);
    QVERIFY(!(modal->windowFlags() & Qt::WindowStaysOnTopHint));
    // Nothing of Quorvel's may claim the top: the help window only stays
    // above the window that owns it.
    QVERIFY(!(main.WdAide()->windowFlags() & Qt::WindowStaysOnTopHint));
    // Activation arrives from the window system as an event, so this polls instead of comparing
    // once.
    QTRY_COMPARE(QApplication::activeWindow(), modal);
  }

 private slots:
  // Qt Test calls this before the other slots; the French button texts checked below depend on it.
  void initTestCase() { QVERIFY(InstallQtFrench(*qApp)); }

  void ToolWindowOfTheMainWindow() {
    auto main = Ready();
    TWdAide* aide = main->WdAide();
    QVERIFY(aide->isVisible());
    QCOMPARE(aide->windowType(), Qt::Tool);
    QVERIFY(!(aide->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(aide->parentWidget(), main.get());
    // parentWidget() is Qt's own ownership; the transient parent is what the window system is
    // told, and it keeps a tool window above its owner.
    QCOMPARE(aide->windowHandle()->transientParent(), main->windowHandle());
  }

  void MessageBoxIsAboveTheHelpWindow() {
    auto main = Ready();
    UserDialogs dialogs;
    WhileModal([&] { dialogs.ShowError(main.get(), FailureText(QStringLiteral("Impossible d'ouvrir photo.jpg"),
                                                                QStringLiteral("Ce n'est pas un fichier JPEG : il commence par 0x6e 0x6f (Not a JPEG file: starts with 0x6e 0x6f)"))); },
               [&](QWidget* modal) {
                 CheckAboveHelp(*main, modal);
                 auto* box = qobject_cast<QMessageBox*>(modal);
                 QVERIFY(box);
                 QCOMPARE(box->windowTitle(), QStringLiteral("Quorvel"));
                 QCOMPARE(box->text(), QStringLiteral("Impossible d'ouvrir photo.jpg"));
                 QCOMPARE(box->informativeText(), QStringLiteral("Ce n'est pas un fichier JPEG : il commence par 0x6e 0x6f (Not a JPEG file: starts with 0x6e 0x6f)"));
               });
  }

  void OpenDialogIsAboveTheHelpWindowAndFrench() {
    auto main = Ready();
    UserDialogs dialogs;
    WhileModal([&] { dialogs.ChooseOpenFile(main.get(), dir_.path(), QStringLiteral("*.jpg"), FileCommands::OpenFilter); },
               [&](QWidget* modal) {
                 CheckAboveHelp(*main, modal);
                 auto* dialog = qobject_cast<QFileDialog*>(modal);
                 QVERIFY(dialog);
                 QStringList buttons;
                 for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons()) buttons << b->text();
                 // Button order varies with the platform's style, so the texts are sorted: '&'
                 // comes before 'A', which puts "&Ouvrir" first.
                 buttons.sort();
                 QCOMPARE(buttons.join(QLatin1Char('|')), QStringLiteral("&Ouvrir|Annuler"));
               });
  }

  void HelpShownDuringADialogLeavesTheDialogOnTop() {
    auto main = Ready();
    // Hidden first, so that the action below really shows it while the dialog is open.
    main->WdAide()->hide();
    UserDialogs dialogs;
    WhileModal([&] { dialogs.ShowError(main.get(), QStringLiteral("Impossible d'enregistrer photo-2.jpg")); },
               [&](QWidget* modal) {
                 QTRY_COMPARE(QApplication::activeWindow(), modal);
                 // trigger() works from code although the modal dialog blocks user input to the
                 // main window.
                 main->findChild<QAction*>(QStringLiteral("MenuItem39"))->trigger();  // as the capture timer does
                 QVERIFY(main->WdAide()->isVisible());
                 CheckAboveHelp(*main, modal);
               });
  }

  void PlacedByItsRuleThenKeptOnTheScreen() {
    auto main = Ready();
    const QRect area = Area();
    TWdAide* aide = main->WdAide();
    // The rule, then just enough of a move to lie on the available area.
    const QPoint rule(main->x() - 140, main->height() / 2 - 40);
    // With an area of x 0 to 1365 and a width of 300, the largest x is 1365 + 1 - 300 = 1066,
    // covering 1066 to 1365. std::clamp needs low <= high, so the window must fit in the area.
    const QPoint expected(std::clamp(rule.x(), area.left(), area.right() + 1 - aide->width()),
                          std::clamp(rule.y(), area.top(), area.bottom() + 1 - aide->height()));
    QCOMPARE(aide->pos(), expected);
    // On a tall screen no move is expected, which pins the rule to a literal: a main window height
    // of 712 gives 712 / 2 - 40 = 316.
    if (area.height() >= 1024) QCOMPARE(aide->pos(), QPoint(main->x() - 140, 316));
    for (QWidget* w : {static_cast<QWidget*>(aide), static_cast<QWidget*>(main->WdHisto()),
                       static_cast<QWidget*>(main->WdConvert())}) {
      // These two are placed by their own methods before being measured; the help window already
      // has its position.
      if (w == main->WdConvert()) main->WdConvert()->ShowCentred();
      if (w == main->WdHisto()) main->WdHisto()->PlaceHistogramWindow();
      // frameGeometry() includes title bar and borders, so these must fit as well.
      QVERIFY2(area.contains(w->frameGeometry()), qPrintable(w->objectName()));
    }
    // The check box at its foot can be reached.
    const auto* check = window_test::Find<QCheckBox>(aide, "CheckAide");
    // The box's bottom-left pixel: rows count from 0, so the last is height - 1.
    const QPoint box = check->mapToGlobal(QPoint(0, check->height() - 1));
    QVERIFY(area.contains(box));
  }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
