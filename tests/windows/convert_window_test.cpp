// The RGB converter window: its controls, the start texts, typing into the
// channel fields, the two lists, picking from the hue x lightness chart, and
// its place over the main window.
#include <QtTest>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <QToolButton>

#include <memory>

#include "window_test_support.h"
#include "colour/converter_state.h"
#include "colour/window/quorvel_convert.h"
#include "ui/surface.h"

namespace {

using window_test::Find;

const char* const kValueNames[12] = {"EdX",    "EdY",    "EdZ",    "EdxyX",  "EdxyY",  "EdxyZ",
                                     "EdLabL", "EdLaba", "EdLabb", "EdLuvL", "EdLuvU", "EdLuvV"};
const char* const kStartTexts[12] = {"19.002341", "16.711391", "71.317140",  "0.177541",  "0.156136",   "16.711391",
                                     "47.894311", "16.961191", "-63.522705", "47.894311", "-25.320339", "-97.964151"};

QStringList Values(QWidget* w) {
  QStringList texts;
  for (const char* name : kValueNames) texts << Find<QLineEdit>(w, name)->text();
  return texts;
}

QStringList Start() {
  QStringList texts;
  for (const char* t : kStartTexts) texts << QString::fromUtf8(t);
  return texts;
}

QStringList Matrices(QWidget* w) {
  QStringList texts;
  for (int k = 1; k <= 19; ++k)
    if (k != 10) texts << Find<QLabel>(w, ("PnMa" + QByteArray::number(k)).constData())->text();
  return texts;
}

void MoveMouse(QWidget* target, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
}

// A move as the window system delivers it, to the top-level window, at a
// place that may fall inside a logical pixel (a scaled screen).
void MoveOverWindow(QWidget* control, QPointF at) {
  QWidget* top = control->window();
  const QPointF inWindow = control->mapTo(top, QPoint(0, 0)).toPointF() + at;
  QMouseEvent move(QEvent::MouseMove, inWindow, inWindow, top->windowHandle()->mapToGlobal(inWindow), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(top->windowHandle(), &move);
}

uint32_t PixelAt(const QImage& image, int x, int y) { return SurfaceRow(image, y)[x] & 0xFFFFFFu; }

}  // namespace

class ConvertWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> main_;
  TWdConvert* convert_ = nullptr;

 private slots:
  void init() {
    main_ = std::make_unique<QWidget>();
    main_->setFixedSize(942, 712);
    main_->move(100, 50);
    main_->show();
    convert_ = new TWdConvert(main_.get());
  }
  void cleanup() {
    main_.reset();
    SetSelectedWorkingSpace(13);
  }

  void CaptionSizeListsAndStartTexts() {
    QCOMPARE(convert_->windowTitle(), QStringLiteral(" Convertisseur RBG"));
    QCOMPARE(convert_->size(), QSize(729, 402));
    auto* gamma = Find<QComboBox>(convert_, "ComboBox1");
    auto* space = Find<QComboBox>(convert_, "ComboBox2");
    QCOMPARE(gamma->count(), 5);
    QCOMPARE(gamma->itemText(3), QStringLiteral("1.8"));
    QCOMPARE(gamma->currentText(), QStringLiteral("sRGB"));
    QVERIFY(!gamma->isEditable());
    QVERIFY(!space->isEditable());
    QCOMPARE(space->count(), 14);
    QCOMPARE(space->itemText(0), QStringLiteral("Adobe RGB 1998 D65"));
    QCOMPARE(space->currentIndex(), 13);
    QCOMPARE(space->currentText(), QStringLiteral("sRGB D65"));
    QCOMPARE(Find<QGroupBox>(convert_, "GroupBox1")->title(), QStringLiteral("Matrice XYZ"));
    QCOMPARE(Find<QGroupBox>(convert_, "GroupBox2")->title(), QStringLiteral("Matrice XYE inverse"));
    QCOMPARE(Find<QToolButton>(convert_, "SpeedButton1")->text(), QStringLiteral("RGB"));
    QCOMPARE(Find<QLineEdit>(convert_, "EdRe")->text(), QStringLiteral("11"));
    QCOMPARE(Find<QLineEdit>(convert_, "EdGe")->text(), QStringLiteral("111"));
    QCOMPARE(Find<QLineEdit>(convert_, "EdBe")->text(), QStringLiteral("222"));
    // Before the window was ever shown.
    QVERIFY(!convert_->isVisible());
    QCOMPARE(Values(convert_), Start());
    QCOMPARE(Find<QLabel>(convert_, "PnMa1")->text(), QStringLiteral("0.4124564"));
    QCOMPARE(Find<QLabel>(convert_, "PnMa11")->text(), QStringLiteral("3.2404542"));
    QCOMPARE(Find<QLabel>(convert_, "PnMa14")->text(), QStringLiteral("-0.9692660"));
    for (const char* name : kValueNames) QVERIFY(Find<QLineEdit>(convert_, name)->isReadOnly());
  }

  void ShownCentredWithChartBarAndFocus() {
    convert_->ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(convert_));
    const QRect m = main_->frameGeometry(), c = convert_->frameGeometry();
    QCOMPARE(c.x() - m.x(), (m.width() - c.width()) / 2);
    QCOMPARE(c.y() - m.y(), (m.height() - c.height()) / 2);
    const QImage& chart = convert_->ChartImage();
    QCOMPARE(chart.size(), QSize(360, 378));
    QCOMPARE(PixelAt(chart, 0, 0), 0xFFFFFFu);
    QCOMPARE(PixelAt(chart, 120, 189), 0x00FF00u);
    QCOMPARE(PixelAt(chart, 0, 377), 0u);
    const QImage& bar = convert_->BarImage();
    QCOMPARE(bar.size(), QSize(20, 378));
    // Hue 195 at full saturation, white to black; L 50 at row 189.
    QCOMPARE(PixelAt(bar, 0, 0), 0xFFFFFFu);
    QCOMPARE(PixelAt(bar, 19, 189), 0xFFBF00u);  // R 0, G 191, B 255
    QCOMPARE(PixelAt(bar, 10, 377), 0u);
    QTRY_COMPARE(QApplication::focusWidget(), Find<QLineEdit>(convert_, "EdRe"));
  }

  // Owned by the main window as the help and histogram windows are: a tool
  // window that claims no place above other programs, lets a dialog of the
  // main window come over it, and lies on the screen whatever the main
  // window's place.
  void ToolWindowOfTheMainWindow() {
    QCOMPARE(convert_->windowType(), Qt::Tool);
    QCOMPARE(convert_->parentWidget(), main_.get());
    QVERIFY(!(convert_->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(convert_->windowFlags() & Qt::WindowCloseButtonHint);
    convert_->ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(convert_));
    QCOMPARE(convert_->windowHandle()->transientParent(), main_->windowHandle());
    bool seen = false;
    QTimer::singleShot(0, qApp, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      QVERIFY(modal);
      seen = true;
      QVERIFY(!(modal->windowFlags() & Qt::WindowStaysOnTopHint));
      QTRY_COMPARE(QApplication::activeWindow(), modal);
      modal->close();
    });
    QMessageBox::critical(main_.get(), QStringLiteral("Quorvel"), QStringLiteral("Impossible d'ouvrir x.jpg"));
    QVERIFY(seen);
    QVERIFY(convert_->isVisible());
    // A main window pushed to the screen's corner: centred over it, the
    // converter would hang off the screen; it is moved onto it.
    convert_->hide();
    main_->move(900, 700);
    convert_->ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(convert_));
    const QRect screen = convert_->screen()->availableGeometry();
    QVERIFY(screen.contains(convert_->frameGeometry()));
    QCOMPARE(convert_->frameGeometry().bottomRight(), screen.bottomRight());
  }

  // A character that the per-key check refuses empties its field, and the
  // field says why for two seconds: a note under it and a tinted background.
  void RefusedTypingShowsWhy() {
    convert_->ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(convert_));
    auto* blue = Find<QLineEdit>(convert_, "EdBe");
    auto* hint = Find<QLabel>(convert_, "LaRefus");
    const QColor base = blue->palette().color(QPalette::Base);
    QVERIFY(!hint->isVisible());
    blue->setFocus();
    blue->selectAll();
    QTest::keyClicks(blue, QStringLiteral("-5"));  // "-" refused, then "5"
    QCOMPARE(blue->text(), QStringLiteral("5"));
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("Valeur refusée : 0 à 255"));
    QCOMPARE(hint->x(), blue->x());
    QVERIFY(hint->y() > blue->geometry().bottom());
    QVERIFY(convert_->rect().contains(hint->geometry()));
    QVERIFY(blue->palette().color(QPalette::Base) != base);
    // Two seconds later both are gone.
    QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), 6000);
    QCOMPARE(blue->palette().color(QPalette::Base), base);
    // "1e2": the "e" empties the field, which says so, and ends as "2".
    blue->selectAll();
    QTest::keyClicks(blue, QStringLiteral("1e2"));
    QCOMPARE(blue->text(), QStringLiteral("2"));
    QVERIFY(hint->isVisible());
    // A refusal in another field moves the note there and gives the first
    // field its colour back.
    auto* red = Find<QLineEdit>(convert_, "EdRe");
    red->selectAll();
    QTest::keyClicks(red, QStringLiteral("x"));
    QCOMPARE(hint->x(), red->x());
    QCOMPARE(blue->palette().color(QPalette::Base), base);
    QVERIFY(red->palette().color(QPalette::Base) != base);
    QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), 6000);
    // Clearing a field is no refusal, and a value set by the program neither.
    red->setText(QStringLiteral("11"));
    red->selectAll();
    QTest::keyClick(red, Qt::Key_Backspace);
    QCOMPARE(red->text(), QString());
    red->setText(QStringLiteral("11"));
    QVERIFY(!hint->isVisible());
    QCOMPARE(red->palette().color(QPalette::Base), base);
  }

  void TypingIntoTheFields() {
    convert_->ShowCentred();
    auto* red = Find<QLineEdit>(convert_, "EdRe");
    auto* green = Find<QLineEdit>(convert_, "EdGe");
    auto* blue = Find<QLineEdit>(convert_, "EdBe");
    // 0, 0, 0 typed: every value 0.000000, never with a minus sign.
    for (QLineEdit* f : {red, green, blue}) {
      f->selectAll();
      QTest::keyClicks(f, QStringLiteral("0"));
    }
    for (const QString& t : Values(convert_)) QCOMPARE(t, QStringLiteral("0.000000"));
    // 256: every value "0", the matrices kept.
    const QStringList matrices = Matrices(convert_);
    green->selectAll();
    QTest::keyClicks(green, QStringLiteral("256"));
    for (const QString& t : Values(convert_)) QCOMPARE(t, QStringLiteral("0"));
    QCOMPARE(Matrices(convert_), matrices);
    // Back to the start triple.
    red->setText(QStringLiteral("11"));
    green->setText(QStringLiteral("111"));
    blue->setText(QStringLiteral("222"));
    QCOMPARE(Values(convert_), Start());
    // A letter empties its field; nothing else changes.
    QTest::keyClicks(blue, QStringLiteral("e"));
    QCOMPARE(blue->text(), QString());
    QCOMPARE(red->text(), QStringLiteral("11"));
    QCOMPARE(Values(convert_), Start());
    QTest::keyClicks(blue, QStringLiteral("-5"));  // "-" is emptied at once, then "5"
    QCOMPARE(blue->text(), QStringLiteral("5"));
    blue->setText(QStringLiteral("222"));
    QCOMPARE(Values(convert_), Start());
    // Too long for a 32-bit integer (pasted): nothing changes, not even the field.
    blue->selectAll();
    blue->insert(QStringLiteral("99999999999"));
    QCOMPARE(blue->text(), QStringLiteral("99999999999"));
    QCOMPARE(Values(convert_), Start());
  }

  void ListsRecalculateAndKeepTheSelectedSpace() {
    auto* gamma = Find<QComboBox>(convert_, "ComboBox1");
    auto* space = Find<QComboBox>(convert_, "ComboBox2");
    Find<QLineEdit>(convert_, "EdRe")->setText(QStringLiteral("255"));
    Find<QLineEdit>(convert_, "EdGe")->setText(QStringLiteral("255"));
    Find<QLineEdit>(convert_, "EdBe")->setText(QStringLiteral("255"));
    space->setCurrentIndex(11);  // ProPhoto RGB D50
    gamma->setCurrentIndex(2);   // 2.0
    QCOMPARE(SelectedWorkingSpace(), 11);
    QCOMPARE(Find<QLineEdit>(convert_, "EdX")->text(), QStringLiteral("96.422000"));
    QCOMPARE(Find<QLineEdit>(convert_, "EdZ")->text(), QStringLiteral("82.521000"));
    QCOMPARE(Find<QLabel>(convert_, "PnMa1")->text(), QStringLiteral("0.7976749"));
    QCOMPARE(Find<QLabel>(convert_, "PnMa17")->text(), QStringLiteral("0.0000000"));
    space->setCurrentIndex(3);
    QCOMPARE(Find<QLabel>(convert_, "PnMa19")->text(), QStringLiteral("1.0132541"));
    QCOMPARE(SelectedWorkingSpace(), 3);
  }

  void PickingFromTheChart() {
    convert_->ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(convert_));
    QWidget* chart = Find<QWidget>(convert_, "ImgCl");
    QVERIFY(chart->hasMouseTracking());
    MoveMouse(chart, QPoint(120, 189));
    QCOMPARE(Find<QLineEdit>(convert_, "EdRe")->text(), QStringLiteral("0"));
    QCOMPARE(Find<QLineEdit>(convert_, "EdGe")->text(), QStringLiteral("255"));
    QCOMPARE(Find<QLineEdit>(convert_, "EdBe")->text(), QStringLiteral("0"));
    QCOMPARE(Find<QLineEdit>(convert_, "EdY")->text(), QStringLiteral("71.515220"));
    QCOMPARE(PixelAt(convert_->BarImage(), 0, 189), 0x00FF00u);  // the bar follows the picked hue
    MoveMouse(chart, QPoint(0, 0));
    QCOMPARE(Find<QLineEdit>(convert_, "EdRe")->text(), QStringLiteral("255"));
    QCOMPARE(Find<QLineEdit>(convert_, "EdGe")->text(), QStringLiteral("255"));
    QCOMPARE(Find<QLineEdit>(convert_, "EdBe")->text(), QStringLiteral("255"));
    // Outside the chart (a drag leaving it): nothing changes.
    MoveMouse(chart, QPoint(400, -3));
    QCOMPARE(Find<QLineEdit>(convert_, "EdRe")->text(), QStringLiteral("255"));
    // Shown again: the bar is back at the hue of 130, 183, 200.
    convert_->hide();
    convert_->ShowCentred();
    QCOMPARE(PixelAt(convert_->BarImage(), 19, 189), 0xFFBF00u);
  }

  // The pixel under the pointer, also on the right half of a pixel of a
  // scaled screen: column 120 is hue 120 (0, 255, 0), column 121 hue 121.
  void PickingInsideAPixel() {
    convert_->ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(convert_));
    QWidget* chart = Find<QWidget>(convert_, "ImgCl");
    for (const QPointF at : {QPointF(120.0, 189.0), QPointF(120.5, 189.5), QPointF(120.75, 189.75)}) {
      MoveOverWindow(chart, QPointF(0.0, 0.0));
      MoveOverWindow(chart, at);
      QCOMPARE(Find<QLineEdit>(convert_, "EdBe")->text(), QStringLiteral("0"));
      QCOMPARE(Find<QLineEdit>(convert_, "EdGe")->text(), QStringLiteral("255"));
    }
    MoveOverWindow(chart, QPointF(121.25, 189.25));
    QCOMPARE(Find<QLineEdit>(convert_, "EdBe")->text(), QStringLiteral("4"));
  }
};

QTEST_MAIN(ConvertWindowTest)
#include "convert_window_test.moc"
