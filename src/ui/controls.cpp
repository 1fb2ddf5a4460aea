// Control helpers over Qt Widgets.
#include "ui/controls.h"

#include <QComboBox>
#include <QPalette>
#include <QSignalBlocker>

namespace {

// An invalid colour returns before anything is touched, so the widget keeps its inherited palette.
// Otherwise a copy of the current palette is changed, which leaves the text and other roles as
// they were.
void Colour(QWidget* w, QColor colour) {
  if (!colour.isValid()) return;
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::Button, colour);
  w->setPalette(p);
  // A plain child widget does not paint its own Window colour by itself; without this the parent
  // would show through.
  w->setAutoFillBackground(true);
}

void SetBevel(QFrame* f, Bevel bevel) {
  switch (bevel) {
    case Bevel::None: f->setFrameStyle(QFrame::NoFrame); break;
    case Bevel::Raised: f->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    case Bevel::Lowered: f->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
  }
  // setFrameStyle does not set the line width, so it is set here for both bevels. With NoFrame it
  // has no effect.
  f->setLineWidth(1);
}

}  // namespace

QFont CaptionFont(int pointSize, bool bold) {
  QFont font(QStringLiteral("Cambria"));
  font.setPointSize(pointSize);
  font.setBold(bold);
  return font;
}

// The parent owns the result, here and in the other Make functions. A control made after its
// parent is shown stays hidden until show() is called.
QFrame* MakePanel(QWidget* parent, const char* name, QRect geometry, QColor colour, Bevel bevel) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromUtf8(name));
  panel->setGeometry(geometry);
  SetBevel(panel, bevel);
  Colour(panel, colour);
  return panel;
}

QLabel* MakeCaptionPanel(QWidget* parent, const char* name, QRect geometry, QColor colour,
                         const QString& caption, Bevel bevel) {
  auto* panel = new QLabel(caption, parent);
  panel->setObjectName(QString::fromUtf8(name));
  panel->setGeometry(geometry);
  panel->setAlignment(Qt::AlignCenter);
  panel->setFont(CaptionFont());
  SetBevel(panel, bevel);
  Colour(panel, colour);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry, int pointSize, bool bold,
                  Qt::Alignment align) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setFont(CaptionFont(pointSize, bold));
  label->setAlignment(align);
  return label;
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& caption,
                             QRect geometry, const QString& hint, int pointSize, bool bold) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromUtf8(name));
  // An & in the caption turns the next letter into an Alt shortcut; && shows a plain &.
  button->setText(caption);
  button->setGeometry(geometry);
  button->setFont(CaptionFont(pointSize, bold));
  // Neither a click nor Tab moves the keyboard focus here, so a field being edited keeps it.
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(false);
  if (!hint.isEmpty()) button->setToolTip(hint);
  return button;
}

// Replaces the whole font, so an italic or another family set on the button before is lost.
void SetButtonFont(QToolButton* button, int pointSize, bool bold) {
  button->setFont(CaptionFont(pointSize, bold));
}

void SetIndexSilently(QComboBox* list, int index) {
  // Blocks every signal of the list, not just the index change, until the function returns; the
  // earlier blocked state is then restored.
  const QSignalBlocker block(list);
  list->setCurrentIndex(index);
}
