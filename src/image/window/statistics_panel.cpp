// Labels and value panels laid out from the left at their text widths.
#include "image/window/statistics_panel.h"

#include <QFontMetrics>

#include "ui/controls.h"
#include "ui/palette.h"

// Value places each pair at the running x_ and moves it on, so the order of these calls is the
// order on screen from left to right.
StatisticsPanel::StatisticsPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Pa02"));
  setGeometry(0, 0, 658, 34);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  QPalette p = palette();
  p.setColor(QPalette::Window, palette::BarOrange);
  setPalette(p);
  setAutoFillBackground(true);

  const QColor field = palette::FieldCream;
  la_ = Value("PaLa", QStringLiteral("L"), 38, field);
  ha_ = Value("PaHa", QStringLiteral("H"), 38, field);
  // Widens the gap between the size pair and the statistics to 16 pixels, as Value already leaves
  // 10 after each panel.
  x_ += 6;
  lumRgb_ = Value("PaLumRGB", QStringLiteral("Lumiance sRGB"), 34, field);
  lumHsl_ = Value("PaLumHSL", QStringLiteral("Lum.HSL"), 34, field);
  moyR_ = Value("PaMoyR", QStringLiteral("moyR"), 34, palette::MeanRed);
  moyG_ = Value("PaMoyG", QStringLiteral("moyG"), 34, palette::MeanGreen);
  moyB_ = Value("PaMoyB", QStringLiteral("moyB"), 34, palette::MeanBlue);
  moyY_ = Value("PaMoyY", QStringLiteral("moyY"), 34, field);
}

// Puts a label and its value panel at x_, then moves x_ past both. With a text 10 pixels wide and
// x_ at 6, the label is 12 wide, a 38-pixel panel starts at 20 and the next label at 68.
QLabel* StatisticsPanel::Value(const char* name, const QString& label, int valueWidth, QColor colour) {
  const QFontMetrics metrics(CaptionFont());
  const int labelWidth = metrics.horizontalAdvance(label) + 2;
  MakeLabel(this, label, QRect(x_, 7, labelWidth, 20));
  x_ += labelWidth + 2;
  QLabel* value = MakeCaptionPanel(this, name, QRect(x_, 6, valueWidth, 22), colour);
  x_ += valueWidth + 10;
  return value;
}

void StatisticsPanel::ShowSize(int width, int height) {
  width_ = width;
  height_ = height;
  la_->setText(QString::number(width));
  ha_->setText(QString::number(height));
}

void StatisticsPanel::ShowStatistics(const Statistics& s) {
  // Only the six statistics are cleared; L and H keep what ShowSize last wrote.
  if (s.n == 0) {
    for (QLabel* l : {lumRgb_, lumHsl_, moyR_, moyG_, moyB_, moyY_}) l->clear();
    return;
  }
  lumRgb_->setText(QString::number(s.lumRgb));
  lumHsl_->setText(QString::number(s.lumHsl));
  moyR_->setText(QString::number(s.moyR));
  moyG_->setText(QString::number(s.moyG));
  moyB_->setText(QString::number(s.moyB));
  moyY_->setText(QString::number(s.moyY));
}
