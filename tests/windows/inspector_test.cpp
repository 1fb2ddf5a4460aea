// The pixel inspector in the main window: mouse moves over the picture area
// Img1 and over the hue chart ImgHistoH fill the value fields, PaNbre and
// the zoom cells from the pictures those controls show. Also run with
// QT_SCALE_FACTOR=2, where a screen grab would read other pixels.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

#include "window_test_support.h"
#include "app/window/quorvel_Aide.h"
#include "app/window/quorvel_main.h"
#include "colour/converter_state.h"
#include "colour/hsl.h"
#include "colour/working_spaces.h"
#include "image/window/picture_area.h"
#include "inspect/window/inspector_panel.h"
#include "inspect/window/quorvel_Histo.h"
#include "ui/surface.h"

namespace {

using window_test::Find;
using window_test::Text;

// A picture whose every pixel tells where it is.
uint32_t Named(int x, int y) { return uint32_t(x * 7 & 255) | uint32_t(y * 5 & 255) << 8 | uint32_t((x + y) & 255) << 16; }

QString Field(QWidget* w, const char* name) { return Find<QLineEdit>(w, name)->text(); }

uint32_t CellColour(QWidget* w, int r, int c) {
  const QByteArray name = "Pn" + QByteArray::number(r) + QByteArray::number(c);
  return Find<ZoomCell>(w, name.constData())->Colour();
}

// A mouse move as the window system delivers it: to the top-level window,
// which hands it to the control under the pointer.
void MoveOver(QWidget* control, QPointF at) {
  QWidget* top = control->window();
  QWindow* window = top->windowHandle();
  const QPointF inWindow = control->mapTo(top, QPoint(0, 0)).toPointF() + at;
  QMouseEvent move(QEvent::MouseMove, inWindow, inWindow, window->mapToGlobal(inWindow), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
}

// A move delivered to the control itself wherever the pointer is, as while a
// button is held down over it.
void MoveGrabbed(QWidget* control, QPointF at) {
  const QPointF inWindow = control->mapTo(control->window(), QPoint(0, 0)).toPointF() + at;
  QMouseEvent move(QEvent::MouseMove, at, inWindow, control->window()->windowHandle()->mapToGlobal(inWindow),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(control, &move);
}

struct ValuesShown {
  QStringList fields;
  QString nbre;
  bool operator==(const ValuesShown&) const = default;
};

ValuesShown Values(QWidget* main) {
  ValuesShown v;
  for (const char* name : {"EdX", "EdY", "EdR", "EdG", "EdB", "EdH", "EdS", "EdL", "EdXx", "EdYx", "EdZx", "EdLe",
                           "EdAe", "EdBe", "EdLum"})
    v.fields << Field(main, name);
  v.nbre = Text(main, "PaNbre");
  return v;
}

}  // namespace

class InspectorTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  std::unique_ptr<TWdMain> Ready() {
    auto main = window_test::ExposedMain(dir_.filePath(QStringLiteral("Quorvel.ini")));
    main->WdAide()->hide();
    QImage named = MakeSurface(650, 650);
    for (int y = 0; y < 650; ++y)
      for (int x = 0; x < 650; ++x) SurfaceRow(named, y)[x] = 0xFF000000u | Named(x, y);
    main->Picture()->ShowSurface(named);
    return main;
  }

 private slots:
  void LayoutOfThePanels() {
    auto main = Ready();
    // The scaled run really is scaled.
    QCOMPARE(main->devicePixelRatioF(), qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                            : 1.0);
    QCOMPARE(Find<QWidget>(main.get(), "PaXY")->parentWidget()->parentWidget(), Find<QWidget>(main.get(), "Pa10"));
    QCOMPARE(Find<QWidget>(main.get(), "PaZoom")->size(), QSize(188, 188));
    for (int r = 1; r <= 9; ++r)
      for (int c = 1; c <= 9; ++c) {
        const QByteArray name = "Pn" + QByteArray::number(r) + QByteArray::number(c);
        auto* cell = Find<ZoomCell>(main.get(), name.constData());
        QCOMPARE(cell->parentWidget()->objectName(), QStringLiteral("PaZoom"));
        QCOMPARE(cell->geometry(), QRect(4 + 20 * (c - 1), 4 + 20 * (r - 1), 20, 20));
        QCOMPARE(cell->Caption(), r == 5 && c == 5 ? QStringLiteral("o") : QString());
        QCOMPARE(CellColour(main.get(), r, c), 0xF0FBFFu);
      }
    const struct {
      const char* field;
      const char* label;
      const char* caption;
    } labels[] = {{"EdX", "LaX", "X"},   {"EdY", "LaY", "Y"},   {"EdR", "LaR", "R"},    {"EdG", "LaG", "G"},
                  {"EdB", "LaB", "B"},   {"EdH", "LaH", "H"},   {"EdS", "LaS", "S"},    {"EdL", "LaL", "L"},
                  {"EdXx", "LaXx", "X"}, {"EdYx", "LaYx", "Y"}, {"EdZx", "LaZx", "Z"},  {"EdLe", "LaLe", "L"},
                  {"EdAe", "LaAe", "a"}, {"EdBe", "LaBe", "b"}, {"EdLum", "LaLum", "Lum."}};
    for (const auto& l : labels) {
      QCOMPARE(Text(main.get(), l.label), QString::fromLatin1(l.caption));
      auto* field = Find<QLineEdit>(main.get(), l.field);
      QVERIFY(field->isReadOnly());
      QCOMPARE(field->parentWidget()->objectName(), QStringLiteral("PaXY"));
      // The label sits just left of its field's box.
      QCOMPARE(Find<QWidget>(main.get(), l.label)->geometry().right() + 2, field->x());
    }
    // The inspector and the kernel tool share Pa10 without overlapping.
    QVERIFY(Find<QWidget>(main.get(), "InspectorPanel")->geometry().bottom() <
            Find<QWidget>(main.get(), "KernelPanel")->geometry().top());
  }

  void MovesOverThePicture() {
    auto main = Ready();
    QWidget* img1 = Find<QWidget>(main.get(), "Img1");
    const struct {
      QPointF at;
      int x, y;
    } moves[] = {{{100, 200}, 100, 200}, {{10.7, 20.2}, 10, 20}, {{0, 0}, 0, 0}, {{649.4, 649}, 649, 649}};
    for (const auto& m : moves) {
      MoveOver(img1, m.at);
      QTRY_COMPARE(Field(main.get(), "EdX"), QString::number(m.x));
      QCOMPARE(Field(main.get(), "EdY"), QString::number(m.y));
      const uint32_t c = Named(m.x, m.y);
      const int r = c & 255, g = c >> 8 & 255, b = c >> 16 & 255;
      int h, s, l;
      RgbToHsl(r, g, b, h, s, l);
      QCOMPARE(Field(main.get(), "EdR"), QString::number(r));
      QCOMPARE(Field(main.get(), "EdG"), QString::number(g));
      QCOMPARE(Field(main.get(), "EdB"), QString::number(b));
      QCOMPARE(Field(main.get(), "EdH"), QString::number(h));
      QCOMPARE(Field(main.get(), "EdS"), QString::number(s));
      QCOMPARE(Field(main.get(), "EdL"), QString::number(l));
      QCOMPARE(Text(main.get(), "PaNbre"), QString::number(c));
      for (int row = 1; row <= 9; ++row)
        for (int col = 1; col <= 9; ++col) {
          const int xx = m.x - 5 + col, yy = m.y - 5 + row;
          const bool inside = xx >= 0 && yy >= 0 && xx < 650 && yy < 650;
          QCOMPARE(CellColour(main.get(), row, col), inside ? Named(xx, yy) : 0xF0FBFFu);
        }
    }
    // The grid paints each cell in its colour (read here at the screen's scale).
    QWidget* grid = Find<QWidget>(main.get(), "PaZoom");
    const QImage painted = grid->grab().toImage();
    const qreal dpr = painted.devicePixelRatio();
    for (int row = 1; row <= 9; ++row)
      for (int col = 1; col <= 9; ++col) {
        if (row == 5 && col == 5) continue;  // the "o"
        const QRgb px = painted.pixel(int((4 + 20 * (col - 1) + 3) * dpr), int((4 + 20 * (row - 1) + 3) * dpr));
        QCOMPARE(uint32_t(qRed(px) | qGreen(px) << 8 | qBlue(px) << 16), CellColour(main.get(), row, col));
      }
  }

  void WhiteRedBlackAndTheReferenceWhite() {
    auto main = Ready();
    QImage three = MakeSurface(3, 1);
    SurfaceRow(three, 0)[0] = 0xFFFFFFFFu;
    SurfaceRow(three, 0)[1] = 0xFF0000FFu;
    SurfaceRow(three, 0)[2] = 0xFF000000u;
    main->Picture()->ShowSurface(three);
    QWidget* img1 = Find<QWidget>(main.get(), "Img1");
    const struct {
      const char* what;
      int x;
      int32_t space;
      QStringList fields;
      QString nbre;
    } cases[] = {
        {"white", 0, SrgbD65Space,
         {"0", "0", "255", "255", "255", "0", "0", "100", "95.05", "100.00", "108.88", "100.00", "0.00", "0.01", "255"},
         "16777215"},
        {"red", 1, SrgbD65Space,
         {"1", "0", "255", "0", "0", "0", "100", "50", "41.25", "21.27", "1.93", "53.24", "80.10", "67.20", "54"},
         "255"},
        {"black", 2, SrgbD65Space,
         {"2", "0", "0", "0", "0", "0", "0", "0", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0"}, "0"},
        {"white, Best RGB D50", 0, 1,
         {"0", "0", "255", "255", "255", "0", "0", "100", "95.05", "100.00", "108.88", "100.00", "-2.39", "-19.36",
          "255"},
         "16777215"},
    };
    for (const auto& c : cases) {
      SetSelectedWorkingSpace(c.space);
      MoveOver(img1, QPointF(c.x + 0.5, 0.5));
      QTRY_COMPARE(Values(main.get()), (ValuesShown{c.fields, c.nbre}));
    }
    SetSelectedWorkingSpace(SrgbD65Space);
  }

  // Moves queued faster than they are handled: only the latest is shown,
  // once, after the others were read.
  void OnlyTheLatestMoveIsInspected() {
    auto main = Ready();
    QWidget* img1 = Find<QWidget>(main.get(), "Img1");
    const ValuesShown before = Values(main.get());
    for (int i = 0; i < 50; ++i) MoveOver(img1, QPointF(300 + i, 100 + i));
    QCOMPARE(Values(main.get()), before);  // nothing computed yet for the 50 moves
    QCoreApplication::processEvents();
    QCOMPARE(Field(main.get(), "EdX"), QStringLiteral("349"));
    QCOMPARE(Field(main.get(), "EdY"), QStringLiteral("149"));
  }

  // Outside the shown picture nothing new is shown and nothing is read.
  void OutsideThePictureShowsNothingNew() {
    auto main = Ready();
    QWidget* img1 = Find<QWidget>(main.get(), "Img1");
    MoveOver(img1, QPointF(5, 6));
    QTRY_COMPARE(Field(main.get(), "EdX"), QStringLiteral("5"));
    const ValuesShown shown = Values(main.get());
    for (const QPointF at : {QPointF(-0.5, 10), QPointF(10, -3), QPointF(650, 10), QPointF(10, 650.25)}) {
      MoveGrabbed(img1, at);
      QCoreApplication::processEvents();
      QCOMPARE(Values(main.get()), shown);
    }
    // Direct calls outside the picture read nothing either.
    main->Inspector()->ShowPixelValues(InspectorPanel::PictureSource, 650, 0);
    main->Inspector()->ShowPixelValues(InspectorPanel::PictureSource, -1, -1);
    QCOMPARE(Values(main.get()), shown);
  }

  // The hue chart: the values are those of the chart's own pixels.
  void MovesOverTheHueChart() {
    auto main = Ready();
    Find<QToolButton>(main.get(), "SpdHisto")->click();
    QVERIFY(QTest::qWaitForWindowExposed(main->WdHisto()));
    auto* chart = Find<HistogramImage>(main->WdHisto(), "ImgHistoH");
    const QImage& picture = chart->Picture();
    QCOMPARE(picture.size(), QSize(768, 96));

    MoveOver(chart, QPointF(3, 2));  // above every bar
    QTRY_COMPARE(Field(main.get(), "EdX"), QStringLiteral("3"));
    QCOMPARE(Field(main.get(), "EdR"), QStringLiteral("255"));
    QCOMPARE(Field(main.get(), "EdG"), QStringLiteral("248"));
    QCOMPARE(Field(main.get(), "EdB"), QStringLiteral("230"));
    QCOMPARE(Text(main.get(), "PaNbre"), QString::number(0xE6F8FF));

    // The last column's bottom pixel, and the corner's zoom grid.
    MoveOver(chart, QPointF(767, 95));
    QTRY_COMPARE(Field(main.get(), "EdX"), QStringLiteral("767"));
    const QRgb px = picture.pixel(767, 95);
    QCOMPARE(Text(main.get(), "PaNbre"), QString::number(qRed(px) | qGreen(px) << 8 | qBlue(px) << 16));
    for (int r = 1; r <= 9; ++r)
      for (int c = 1; c <= 9; ++c) {
        const QRgb cell = r <= 5 && c <= 5 ? picture.pixel(767 - 5 + c, 95 - 5 + r) : qRgb(255, 251, 240);
        QCOMPARE(CellColour(main.get(), r, c), uint32_t(qRed(cell) | qGreen(cell) << 8 | qBlue(cell) << 16));
      }
    // The letter over the chart lets the pointer through.
    QVERIFY(Find<QWidget>(main->WdHisto(), "LaH")->testAttribute(Qt::WA_TransparentForMouseEvents));
  }
};

QTEST_MAIN(InspectorTest)
#include "inspector_test.moc"
