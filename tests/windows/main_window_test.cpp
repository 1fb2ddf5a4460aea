// The main window in-process: first display, start timer, statistics, help
// window, auto-memorise, menu and closing.
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/quorvel_Aide.h"
#include "app/quorvel_main.h"
#include "image/picture_area.h"
#include "image/pixel.h"

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString Ini() const { return dir_.filePath(QStringLiteral("Quorvel.ini")); }

  template <typename T>
  static T* Find(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromUtf8(name));
    if (!c) qFatal("control %s not found", name);
    return c;
  }

 private slots:
  void FirstDisplayLocksUntilTheTimer();
};

void MainWindowTest::FirstDisplayLocksUntilTheTimer() {
  TWdMain main;
  main.SetSettingsPath(Ini());
  main.show();
  QVERIFY(QTest::qWaitForWindowExposed(&main));
  QVERIFY(!main.isEnabled());
  QVERIFY(main.StartTimerActive());
  for (const char* name : {"PaFile", "PaSelect", "Pa10", "CbMatrices"})
    QVERIFY2(!Find<QWidget>(&main, name)->isEnabled(), name);
  main.RunStartTimerNow();
  QVERIFY(main.isEnabled());
  for (const char* name : {"PaFile", "PaSelect", "Pa10", "CbMatrices"})
    QVERIFY2(Find<QWidget>(&main, name)->isEnabled(), name);
  QVERIFY(!Find<QLabel>(&main, "PaLumRGB")->text().isEmpty());
  QCOMPARE(Find<QLabel>(&main, "PaLa")->text(), QStringLiteral("650"));
  QCOMPARE(Find<QLineEdit>(&main, "Edit1")->text(), QStringLiteral("Oiseau.jpg"));
  QVERIFY(main.WdAide()->isVisible());
  QCOMPARE(main.WdAide()->pos(), QPoint(main.x() - 140, 712 / 2 - 40));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
