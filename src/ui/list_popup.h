// A drop-down list whose popup shows a fixed number of entries with a scroll
// bar. The Fusion style otherwise opens a long list as a column the height of
// the screen, ignoring maxVisibleItems; the style sheet property switches it
// to the scrolled list popup without changing how the closed list looks.
#pragma once

#include <QComboBox>
#include <QString>

inline void LimitPopupRows(QComboBox* list, int rows) {
  list->setMaxVisibleItems(rows);
  list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}
