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

#include <QAbstractItemView>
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
      if (event->type() == QEvent::StyleChange) {
        // A style (a style sheet) reaches the closed list at once; the list
        // hands it to its popup's delegate, which would build the popup, so
        // that part waits for the popup too.
        styleHeld_ = true;
        QWidget::changeEvent(event);
        return;
      }
    }
    QComboBox::changeEvent(event);
  }

 private:
  // The popup built, then polished by the style, as it would have been.
  void BuildPopup() {
    if (std::exchange(popupBuilt_, true)) return;
    if (fontHeld_) {
      QEvent font(QEvent::FontChange);
      QComboBox::changeEvent(&font);
    }
    if (styleHeld_) {
      QEvent style(QEvent::StyleChange);
      QComboBox::changeEvent(&style);
      // A style sheet polished the list view as it was made, with the
      // popup's font still the default one.
      if (fontHeld_) view()->setFont(font());
    }
  }

  bool popupBuilt_ = false;
  bool fontHeld_ = false;
  bool styleHeld_ = false;
};

inline void LimitPopupRows(QComboBox* list, int rows) {
  list->setMaxVisibleItems(rows);
  list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}
