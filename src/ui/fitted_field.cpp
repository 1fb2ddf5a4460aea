// The text's room is measured through the style, as QLineEdit itself lays
// out its text, so the fit holds with any style the program runs under.
#include "ui/fitted_field.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Qt's fixed gap between a line edit's contents and its text, on each side.
constexpr int kQtSideMargin = 2;
constexpr double kSmallestPoints = 6.0;

// As QLineEdit measures it to decide whether to scroll: the advance alone.
int TextWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

void Fit(QLineEdit* field, double largest) {
  const int room = FieldTextRoom(field);
  QFont font = field->font();
  double size = largest;
  for (; size > kSmallestPoints; size -= 0.5) {
    font.setPointSizeF(size);
    if (TextWidth(font, field->text()) <= room) break;
  }
  font.setPointSizeF(std::max(size, kSmallestPoints));
  if (font != field->font()) field->setFont(font);
}

}  // namespace

int FieldTextRoom(const QLineEdit* field) {
  QStyleOptionFrame option;
  option.initFrom(field);
  option.rect = field->contentsRect();
  option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  if (field->isReadOnly()) option.state |= QStyle::State_ReadOnly;
  option.features = QStyleOptionFrame::None;
  const QRect contents =
      field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).marginsRemoved(field->textMargins());
  return contents.width() - 2 * kQtSideMargin - 1;
}

void KeepTextInFull(QLineEdit* field) {
  // A pixel each side comes off Qt's margins; the frame stays whole.
  field->setTextMargins(-1, 0, -1, 0);
  const double largest = field->font().pointSizeF();
  QObject::connect(field, &QLineEdit::textChanged, field, [field, largest] { Fit(field, largest); });
  Fit(field, largest);
}
