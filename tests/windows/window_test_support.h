// What the window tests share: controls found by their names, the main window
// started as the program starts it, and the buffers and statistics the
// operations are checked against.
#pragma once

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <QtGlobal>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/window/quorvel_main.h"
#include "image/event_pump.h"
#include "image/frame.h"
#include "image/pixel.h"
#include "image/window/quorvel_wait.h"
#include "image/statistics.h"

class UserDialogs;

namespace window_test {

// The four controls the operation frame locks.
inline const char* const kLocked[] = {"PaFile", "PaSelect", "Pa10", "CbMatrices"};

template <typename T>
T* Find(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromUtf8(name));
  if (!c) qFatal("control %s not found", name);
  return c;
}

inline QString Text(QWidget* w, const char* name) { return Find<QLabel>(w, name)->text(); }

inline void Click(QWidget* w, const char* name) { Find<QToolButton>(w, name)->click(); }

// A menu entry of the main window, by its name.
inline QAction* Entry(QWidget* main, const char* name) {
  auto* action = main->findChild<QAction*>(QString::fromUtf8(name));
  if (!action) qFatal("menu entry %s not found", name);
  return action;
}

// The main window after its start, its settings in a file of `dir` that
// keeps the help window closed.
inline std::unique_ptr<TWdMain> ReadyMain(const QTemporaryDir& dir, UserDialogs* dialogs = nullptr) {
  const QString ini = dir.filePath(QStringLiteral("Quorvel.ini"));
  QFile f(ini);
  if (f.open(QIODevice::WriteOnly)) f.write("[Init]\nAide=1\n");  // no help window
  f.close();
  auto main = std::make_unique<TWdMain>();
  main->SetSettingsPath(ini);
  if (dialogs) main->SetDialogs(dialogs);
  // The tests watch the progress window to know that a frame runs: it maps
  // as soon as the frame asks, however short the operation.
  main->WdWait()->SetShowDelayMs(0);
  main->show();
  main->RunStartTimerNow();
  return main;
}

// The main window after its start from the settings in `ini` (none yet: the
// help window opens), once the window system has put it on the screen.
inline std::unique_ptr<TWdMain> ExposedMain(const QString& ini, UserDialogs* dialogs = nullptr) {
  auto main = std::make_unique<TWdMain>();
  main->SetSettingsPath(ini);
  if (dialogs) main->SetDialogs(dialogs);
  main->show();
  if (!QTest::qWaitForWindowExposed(main.get())) qFatal("main window not exposed");
  main->RunStartTimerNow();
  return main;
}

using Buffer = std::vector<PixelRec>;

inline Buffer Copy(const ImageBuffer& b) { return Buffer(b, b + BufferSize); }

inline bool Same(const ImageBuffer& b, const Buffer& copy) {
  return std::memcmp(b, copy.data(), sizeof(ImageBuffer)) == 0;
}

// WorkImage as the core routine makes it at 650 x 650 from the current
// buffers; WorkImage itself is left as it was.
inline Buffer Expected(const std::function<void(FrameHost&)>& op) {
  const Buffer work = Copy(WorkImage);
  NullHost host(650, 650);
  op(host);
  Buffer expected = Copy(WorkImage);
  std::memcpy(WorkImage, work.data(), sizeof(ImageBuffer));
  return expected;
}

// The texts of the statistics panels.
inline QStringList Shown(QWidget* main) {
  QStringList texts;
  for (const char* name : {"PaLumRGB", "PaLumHSL", "PaMoyR", "PaMoyG", "PaMoyB", "PaMoyY"})
    texts << Text(main, name);
  return texts;
}

// The texts those panels should show for `buffer` at 650 x 650.
inline QStringList StatisticsTexts(const ImageBuffer& buffer) {
  Statistics s;
  NullPump pump;
  MeasureImage(buffer, 650, 650, pump, s);
  return {QString::number(s.lumRgb), QString::number(s.lumHsl), QString::number(s.moyR),
          QString::number(s.moyG),   QString::number(s.moyB),   QString::number(s.moyY)};
}

}  // namespace window_test
