// The median and isolated-pixel groups: their controls laid out from the top
// of their places, and their handlers.
#include "filters/window/filter_groups.h"

#include <iterator>

#include <QComboBox>
#include <QToolButton>
#include <QWidget>

#include "filters/median.h"
#include "ui/command.h"
#include "ui/controls.h"
#include "ui/list_popup.h"

namespace {

constexpr int kButtonHeight = 20;
constexpr int kLabelHeight = 15;
constexpr int kListHeight = 22;

void Title(QWidget* panel, const char* text, QRect place, int& y) {
  MakeLabel(panel, QString::fromUtf8(text), QRect(place.left(), y, place.width(), kLabelHeight), 9, false,
            Qt::AlignCenter);
  y += kLabelHeight;
}

}  // namespace

MedianGroup::MedianGroup(QWidget* panel, QRect place, ImageCommands& commands)
    : QObject(panel), commands_(commands) {
  int y = place.top();
  Title(panel, "Médian Cut", place, y);
  // One row across the place, 1 pixel apart, no hints.
  const int count = int(std::size(MedianButtons));
  const int step = (place.width() + 1) / count;
  for (int i = 0; i < count; ++i) {
    const MedianButton& b = MedianButtons[i];
    QToolButton* button = MakeSpeedButton(panel, b.name, QString::fromUtf8(b.caption),
                                          QRect(place.left() + i * step, y, step - 1, kButtonHeight));
    const int32_t n = b.n;
    ConnectCommand(button, &QToolButton::clicked, [this, n] { MedianClick(n); });
  }
}

// All five sizes refresh the statistics, "9" included, so that the panels
// and histograms always describe the filtered image.
void MedianGroup::MedianClick(int32_t n) {
  MedianFilter(commands_.Frame(), n);
  FinishOperation(commands_, AfterOperation::StatisticsAndMemorise);
}

SpeckGroup::SpeckGroup(QWidget* panel, QRect place, ImageCommands& commands)
    : QObject(panel), commands_(commands) {
  int y = place.top();
  Title(panel, "Suppression des", place, y);
  Title(panel, "pixels isolés", place, y);
  ComboBox6 = new DropDownList(panel);
  ComboBox6->setObjectName(QStringLiteral("ComboBox6"));
  ComboBox6->setGeometry(place.left(), y, place.width(), kListHeight);
  ComboBox6->setFont(CaptionFont(7));
  ComboBox6->setFocusPolicy(Qt::NoFocus);
  for (const char* item : SquareItems) ComboBox6->addItem(QString::fromUtf8(item));
  SetIndexSilently(ComboBox6, 0);
  y += kListHeight + 3;
  // "Delta" on the left, its list on the right of the same line.
  constexpr int kDeltaListWidth = 56;
  MakeLabel(panel, QStringLiteral("Delta"),
            QRect(place.left(), y + 3, place.width() - kDeltaListWidth - 1, kLabelHeight), 8, false,
            Qt::AlignLeft | Qt::AlignVCenter);
  ComboBox2 = new DropDownList(panel);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setGeometry(place.right() + 1 - kDeltaListWidth, y, kDeltaListWidth, kListHeight);
  ComboBox2->setFont(CaptionFont());
  ComboBox2->setFocusPolicy(Qt::NoFocus);
  for (const int32_t delta : DeltaItems) ComboBox2->addItem(QString::number(delta));
  SetIndexSilently(ComboBox2, DeltaDefaultIndex);
  // A size picked while another command runs starts nothing and the list
  // goes back to the size that last ran. Delta only sets the tolerance, which
  // a running removal takes from its next row on.
  ConnectCommand(ComboBox6, &QComboBox::currentIndexChanged, [this](int index) { ComboBox6Change(index); },
                 PutBackIndex(ComboBox6, [this] { return squareIndex_; }));
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int index) { ComboBox2Change(index); });
}

// The removal keeps the panels enabled and never memorises; it refreshes
// the statistics, so that they describe what it shows.
void SpeckGroup::ComboBox6Change(int index) {
  squareIndex_ = index;
  if (index < 0) return;
  RemoveIsolatedPixels(commands_.Frame(), index + 2, delta_);
  FinishOperation(commands_, AfterOperation::StatisticsOnly);
}

void SpeckGroup::ComboBox2Change(int index) {
  if (index >= 0 && index < int(std::size(DeltaItems))) delta_ = DeltaItems[index];
}
