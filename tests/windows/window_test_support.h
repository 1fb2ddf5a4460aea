// What the window tests share: controls found by their names.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <QtGlobal>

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

}  // namespace window_test
