// The histogram window: its strips and letters, the charts drawn at every
// measurement whether shown or not, the toggle of SpdHisto, the close
// button, and its place after the start and after every image load.
#include <QtTest>

#include <QLabel>
#include <QToolButton>

#include <array>

#include "window_test_support.h"
#include "app/window/quorvel_Aide.h"
#include "app/window/quorvel_main.h"
#include "colour/hsl.h"
#include "image/pixel.h"
#include "inspect/histogram.h"
#include "inspect/window/quorvel_Histo.h"
#include "jpeg_maker.h"
#include "scratch_fs.h"
#include "ui/dialogs.h"

namespace {

using window_test::Find;

class OneFileDialogs : public UserDialogs {
 public:
  QString file;
  QString ChooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
  void ShowError(QWidget*, const QString& message) override { qWarning("%s", qPrintable(message)); }
};

const QRgb kBackground = qRgb(255, 248, 230);

// Fills WorkImage over w x h with one colour, as an operation would.
void FillWork(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  PixelRec p{};
  p.colour = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
  p.r = r;
  p.g = g;
  p.b = b;
  RgbToHsl(r, g, b, p.h, p.s, p.l);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) At(WorkImage, x, y) = p;
}

// The columns of a chart whose bottom pixel is a bar, and the height of the
// first one.
QList<int> BarColumns(const QImage& chart, int* height = nullptr) {
  QList<int> columns;
  for (int x = 0; x < chart.width(); ++x)
    if (chart.pixel(x, chart.height() - 1) != kBackground) columns << x;
  if (height && !columns.isEmpty()) {
    *height = 0;
    while (*height < chart.height() && chart.pixel(columns[0], chart.height() - 1 - *height) != kBackground)
      ++*height;
  }
  return columns;
}

// The hue, saturation and lightness charts, found by name.
std::array<HistogramImage*, 3> Charts(TWdHisto* histo) {
  return {Find<HistogramImage>(histo, "ImgHistoH"), Find<HistogramImage>(histo, "ImgHistoS"),
          Find<HistogramImage>(histo, "ImgHistoL")};
}

QList<int> Range(int first, int last) {
  QList<int> r;
  for (int i = first; i <= last; ++i) r << i;
  return r;
}

}  // namespace

class HistogramWindowTest : public QObject {
  Q_OBJECT

 private:
  ScratchDir dir_;
  OneFileDialogs dialogs_;

  std::unique_ptr<TWdMain> Ready() {
    auto main = window_test::ExposedMain(QString::fromStdString(dir_.File("Quorvel.ini")), &dialogs_);
    main->WdAide()->hide();
    return main;
  }

 private slots:
  void Layout() {
    auto main = Ready();
    TWdHisto* histo = main->WdHisto();
    QCOMPARE(histo->windowTitle(), QStringLiteral(" Histogramme"));
    QCOMPARE(histo->size(), QSize(772, 300));
    QCOMPARE(histo->windowType(), Qt::Tool);
    QVERIFY(!(histo->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!(histo->windowFlags() & Qt::WindowMaximizeButtonHint));
    const char* panels[] = {"Panel1", "Panel2", "Panel3"};
    const char* charts[] = {"ImgHistoH", "ImgHistoS", "ImgHistoL"};
    const char* letters[] = {"LaH", "LaS", "LaL"};
    const char* captions[] = {"H", "S", "L"};
    for (int i = 0; i < 3; ++i) {
      auto* panel = Find<QFrame>(histo, panels[i]);
      QCOMPARE(panel->geometry(), QRect(0, 100 * i, 772, 100));
      QCOMPARE(panel->frameShadow(), QFrame::Sunken);
      QCOMPARE(panel->lineWidth(), 2);
      auto* chart = Find<HistogramImage>(histo, charts[i]);
      QCOMPARE(chart->parentWidget(), panel);
      QCOMPARE(chart->geometry(), QRect(2, 2, 768, 96));
      QCOMPARE(chart->Picture().size(), QSize(768, 96));
      auto* letter = Find<QLabel>(histo, letters[i]);
      QCOMPARE(letter->text(), QString::fromLatin1(captions[i]));
      QCOMPARE(letter->parentWidget(), panel);
      QCOMPARE(letter->y(), 8);
      QCOMPARE(panel->width() - (letter->geometry().right() + 1), 8);
    }
  }

  // Pure red: full-height bars in hue bin 0, saturation bin 100 and
  // lightness bin 50 only, drawn while the window is hidden.
  void OneColourDrawnWhileHidden() {
    auto main = Ready();
    TWdHisto* histo = main->WdHisto();
    QVERIFY(!histo->isVisible());
    FillWork(650, 650, 255, 0, 0);
    main->ComputeStatistics(StatisticsOf::Work);
    const auto charts = Charts(histo);
    const struct {
      HistogramImage* chart;
      QList<int> columns;
      QRgb bar;
    } cases[] = {{charts[0], Range(0, 1), qRgb(204, 0, 0)},
                 {charts[1], Range(765, 767), qRgb(174, 174, 174)},
                 {charts[2], Range(381, 387), qRgb(128, 128, 128)}};
    for (const auto& c : cases) {
      int height = 0;
      QCOMPARE(BarColumns(c.chart->Picture(), &height), c.columns);
      QCOMPARE(height, 86);
      QCOMPARE(c.chart->Picture().pixel(c.columns[0], 95), c.bar);
      QCOMPARE(c.chart->Picture().pixel(c.columns[0], 95 - 86), kBackground);
    }
    // The drawing survives hiding and showing.
    const QImage hue = charts[0]->Picture();
    histo->Toggle();
    histo->Toggle();
    histo->Toggle();
    QCOMPARE(charts[0]->Picture(), hue);
  }

  // One pixel per bin gives ln 1 = 0: no bar; no pixels at all, blank charts.
  void OnePixelAndNoPixelShowNoBar() {
    auto main = Ready();
    TWdHisto* histo = main->WdHisto();
    std::array<uint32_t, 361> hue{};
    std::array<uint32_t, 101> sat{}, light{};
    hue[120] = 1;
    sat[3] = 1;
    light[99] = 1;
    for (int round = 0; round < 2; ++round) {
      histo->DrawHistograms(hue, sat, light);
      for (HistogramImage* chart : Charts(histo)) {
        QVERIFY(BarColumns(chart->Picture()).isEmpty());
        QCOMPARE(chart->Picture().pixel(0, 0), kBackground);
      }
      hue = {};
      sat = {};
      light = {};
    }
  }

  void ToggleAndCloseButton() {
    auto main = Ready();
    TWdHisto* histo = main->WdHisto();
    auto* button = Find<QToolButton>(main.get(), "SpdHisto");
    QCOMPARE(button->toolTip(), QStringLiteral(" Histogramme "));
    button->click();
    QVERIFY(histo->isVisible());
    button->click();
    QVERIFY(!histo->isVisible());
    button->click();
    QVERIFY(histo->isVisible());
    QVERIFY(histo->close());
    QVERIFY(!histo->isVisible());
    QVERIFY(main->isVisible());
    button->click();
    QVERIFY(histo->isVisible());
  }

  // Placed by the start sequence and again after every load, over wherever
  // the user moved it.
  void PlacedAfterEveryLoad() {
    auto main = Ready();
    TWdHisto* histo = main->WdHisto();
    const QPoint place(main->x() + 298, main->y() + 412);
    QCOMPARE(histo->pos(), place);
    histo->show();
    histo->move(20, 30);
    QCOMPARE(histo->pos(), QPoint(20, 30));

    const std::vector<uint32_t> green(40 * 30, 0x00FF00u);
    const QString path = QString::fromStdString(dir_.File("vert.jpg"));
    QVERIFY(WriteBytes(path.toStdString(), MakeJpeg(green, 40, 30)));
    dialogs_.file = path;
    Find<QToolButton>(main.get(), "SpBLoad")->click();
    QVERIFY(main->StartTimerActive());
    QCOMPARE(histo->pos(), QPoint(20, 30));  // not before the capture
    main->RunStartTimerNow();
    QCOMPARE(histo->pos(), place);
    QCOMPARE(histo->size(), QSize(772, 300));
    QVERIFY(histo->isVisible());  // placing does not hide or show it
    // The charts show the loaded picture: one hue near 120.
    const QList<int> columns = BarColumns(Find<HistogramImage>(histo, "ImgHistoH")->Picture());
    QVERIFY(!columns.isEmpty());
    for (int x : columns) QVERIFY2(x > 240 && x < 270, qPrintable(QString::number(x)));
  }
};

QTEST_MAIN(HistogramWindowTest)
#include "histogram_window_test.moc"
