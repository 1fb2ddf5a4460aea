// Drop-down lists whose popup is built when it first opens.
//
// A QComboBox builds its popup (a window, its list view, two scrollers and
// two scroll bars: six widgets) as soon as its font is set, though most
// lists of a session never open. DropDownList holds the font back from the
// popup until it first opens, or until a style must polish it, then hands
// it on, so the popup looks and behaves as if it had been there all along.
//
// LimitPopupRows: a popup showing a fixed number of entries with a scroll
// bar. The Fusion style otherwise opens a long list as a column the height
// of the screen, ignoring maxVisibleItems; the style sheet property switches
// it to the scrolled list popup without changing how the closed list looks.
#pragma once

#include <QComboBox>
#include <QEvent>
#include <QString>

#include <utility>

class DropDownList : public QComboBox {
 public:
  explicit DropDownList(QWidget* parent) : QComboBox(parent) {}

  void showPopup() override {
    BuildPopup();
    QComboBox::showPopup();
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (!popupBuilt_) {
      if (event->type() == QEvent::FontChange) {
        // What the closed list itself needs of it is its repaint.
        fontHeld_ = true;
        QWidget::changeEvent(event);
        return;
      }
      // A style (a style sheet) polishes the popup as it finds it: the popup
      // is built first, with its font, as it would have been.
      if (event->type() == QEvent::StyleChange) BuildPopup();
    }
    QComboBox::changeEvent(event);
  }

 private:
  void BuildPopup() {
    if (std::exchange(popupBuilt_, true) || !fontHeld_) return;
    QEvent font(QEvent::FontChange);
    QComboBox::changeEvent(&font);
  }

  bool popupBuilt_ = false;
  bool fontHeld_ = false;
};

inline void LimitPopupRows(QComboBox* list, int rows) {
  list->setMaxVisibleItems(rows);
  list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}
