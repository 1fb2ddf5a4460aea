// The kernel tool in Pa10: its controls, the preset list, the cells with
// their check, steps and wheel, "Tout effacer" and "Valider" with the
// invalid-integer message, the amplitude controls and the level buttons,
// auto-memorise and the reset, and a list picked while a command runs.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "window_test_support.h"
#include "app/window/quorvel_main.h"
#include "filters/convolve.h"
#include "filters/kernel.h"
#include "filters/window/kernel_panel.h"
#include "ui/command_guard.h"
#include "image/frame.h"
#include "image/pixel.h"
#include "image/statistics.h"
#include "ui/dialogs.h"

using namespace window_test;

namespace {

// WorkImage as the convolution makes it from the current MemImage.
Buffer Convolved(const ConvKernel& kernel, double amplitude, ConvolutionLevel level) {
  return window_test::Expected([&](FrameHost& host) { Convolve(host, kernel, amplitude, level); });
}

class RecordingDialogs : public UserDialogs {
 public:
  QStringList errors;
  void ShowError(QWidget*, const QString& message) override { errors << message; }
};

}  // namespace

class KernelPanelTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  RecordingDialogs dialogs_;

  std::unique_ptr<TWdMain> Ready() {
    dialogs_.errors.clear();
    return window_test::ReadyMain(dir_, &dialogs_);
  }

  static QLineEdit* Cell(TWdMain* main, int c, int r) {
    return Find<QLineEdit>(main, qPrintable(QStringLiteral("EdC%1%2").arg(c).arg(r)));
  }
  static QStringList CellTexts(TWdMain* main) {
    QStringList texts;
    for (int r = 1; r <= 5; ++r)
      for (int c = 1; c <= 5; ++c) texts << Cell(main, c, r)->text();
    return texts;
  }
  static QStringList TextsOf(const ConvKernel& k) {
    QStringList texts;
    for (int v : k) texts << QString::number(v);
    return texts;
  }
  // The box's French lead line naming the cell, then the toolkit's own line.
  static QString Refused(int c, int r, const QString& line) {
    return QStringLiteral("Coefficient refusé dans la case de la colonne %1, ligne %2\n").arg(c).arg(r) + line;
  }
  static void Wheel(QWidget* w, int delta) {
    QWheelEvent event(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
  }

 private slots:
  void ControlsAtStart() {
    auto main = Ready();
    QWidget* pa10 = Find<QWidget>(main.get(), "Pa10");
    auto* list = Find<QComboBox>(pa10, "CbMatrices");
    QCOMPARE(list->count(), 28);
    for (int i = 0; i < 28; ++i) QCOMPARE(list->itemText(i), QString::fromUtf8(PresetItems[size_t(i)]));
    QCOMPARE(list->currentIndex(), 0);
    auto* amplitude = Find<QComboBox>(pa10, "ComboBox4");
    QCOMPARE(amplitude->count(), 61);
    QCOMPARE(amplitude->itemText(0), QStringLiteral("-30"));
    QCOMPARE(amplitude->itemText(60), QStringLiteral("30"));
    QCOMPARE(amplitude->currentText(), QStringLiteral("1"));
    QCOMPARE(amplitude->toolTip(), QStringLiteral(" Amplitude "));
    QCOMPARE(Find<QLineEdit>(pa10, "Edit4")->text(), QStringLiteral("1.0"));
    const struct {
      const char* name;
      const char* caption;
      const char* hint;
    } buttons[] = {
        {"SpeedButton18", "-", " -1 "},  {"SpeedButton12", "+", " +1 "}, {"SpdNv1", "1", " Niveau 1 "},
        {"SpdNv2", "2", " Niveau 2 "},   {"SpdPlus", "+", " + 1 "},      {"SpdMoins", "-", " - 1 "},
        {"SpeedButton3", "Tout effacer", ""}, {"SpeedButton4", "Valider", ""},
    };
    for (const auto& b : buttons) {
      auto* button = Find<QToolButton>(pa10, b.name);
      QCOMPARE(button->text(), QString::fromUtf8(b.caption));
      QCOMPARE(button->toolTip(), QString::fromUtf8(b.hint));
      const QFontMetrics m(button->font());
      QVERIFY2(m.horizontalAdvance(button->text()) + 4 <= button->width(), b.name);
    }
    QCOMPARE(Find<QToolButton>(pa10, "SpdNv1")->font().pointSize(), 14);
    QVERIFY(Find<QToolButton>(pa10, "SpdNv1")->font().bold());
    QCOMPARE(Find<QToolButton>(pa10, "SpdNv2")->font().pointSize(), 10);
    QVERIFY(!Find<QToolButton>(pa10, "SpdNv2")->font().bold());
    QCOMPARE(CellTexts(main.get()), QStringList(25, QStringLiteral("0")));
    QCOMPARE(Text(pa10, "Label24"), QStringLiteral("Max."));
    QCOMPARE(Text(pa10, "Label25"), QStringLiteral("Min."));
    Find<QWidget>(pa10, "Panel2");
    Find<QWidget>(pa10, "Panel12");
    // Every control of the tool lies inside Pa10 and the cells do not overlap.
    const QRect inside = pa10->rect();
    for (QWidget* w : Find<QWidget>(pa10, "KernelPanel")->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(pa10) || w->objectName().isEmpty()) continue;
      const QRect g(w->mapTo(pa10, QPoint(0, 0)), w->size());
      QVERIFY2(inside.contains(g), qPrintable(w->objectName()));
    }
    for (int a = 0; a < 25; ++a)
      for (int b = a + 1; b < 25; ++b) {
        QLineEdit* ca = Cell(main.get(), a % 5 + 1, a / 5 + 1);
        QLineEdit* cb = Cell(main.get(), b % 5 + 1, b / 5 + 1);
        QVERIFY(!ca->geometry().intersects(cb->geometry()));
      }
  }

  void PresetAppliesAtOnce() {
    auto main = Ready();
    const Buffer mem = Copy(MemImage);
    const Buffer expected = Convolved(PresetKernels[5], 1.0, ConvolutionLevel::AddedToPixel);
    Find<QComboBox>(main.get(), "CbMatrices")->setCurrentIndex(6);
    QCOMPARE(CellTexts(main.get()), TextsOf(PresetKernels[5]));
    QCOMPARE(Cell(main.get(), 2, 3)->text(), QStringLiteral("-1"));
    QCOMPARE(Cell(main.get(), 3, 3)->text(), QStringLiteral("1"));
    QVERIFY(Same(WorkImage, expected));
    QVERIFY(Same(MemImage, mem));
    QCOMPARE(Shown(main.get()), StatisticsTexts(WorkImage));
    QVERIFY(dialogs_.errors.isEmpty());
  }

  void CellsCheckTheirText() {
    auto main = Ready();
    QLineEdit* cell = Cell(main.get(), 2, 4);
    const struct {
      const char* typed;
      const char* shown;
    } cases[] = {{"12a", "0"}, {"", "0"}, {"+3", "0"}, {"--", "0"}, {"-", "-"}, {"5-", "5-"}, {"-42", "-42"}};
    for (const auto& c : cases) {
      cell->setText(QString::fromUtf8(c.typed));
      QVERIFY2(cell->text() == QString::fromUtf8(c.shown), c.typed);
    }
    // The user types at most three characters; the program may set more.
    cell->setText(QStringLiteral("7"));
    cell->selectAll();
    QTest::keyClicks(cell, QStringLiteral("12345"));
    QCOMPARE(cell->text(), QStringLiteral("123"));
    cell->setText(QStringLiteral("-1000"));
    QCOMPARE(cell->text(), QStringLiteral("-1000"));
  }

  void ValiderReportsAnInvalidIntegerAndAppliesNothing() {
    auto main = Ready();
    Cell(main.get(), 1, 1)->setText(QStringLiteral("4"));
    Cell(main.get(), 3, 1)->setText(QStringLiteral("-"));
    const Buffer work = Copy(WorkImage);
    const QStringList shown = Shown(main.get());
    Click(main.get(), "SpeedButton4");
    QCOMPARE(dialogs_.errors, QStringList{Refused(3, 1, QStringLiteral("\"-\" is an invalid integer"))});
    QVERIFY(Same(WorkImage, work));
    QCOMPARE(Shown(main.get()), shown);
    // The cells before the bad one were read.
    QCOMPARE(main->findChild<KernelPanel*>()->Tool().kernel[0], 4);
    // A value too large for 32 bits is refused the same way.
    dialogs_.errors.clear();
    Cell(main.get(), 3, 1)->setText(QStringLiteral("99999999999"));
    Click(main.get(), "SpeedButton4");
    QCOMPARE(dialogs_.errors, QStringList{Refused(3, 1, QStringLiteral("\"99999999999\" is an invalid integer"))});
    QVERIFY(Same(WorkImage, work));
    // With good cells "Valider" applies them and shows item 0.
    Cell(main.get(), 3, 1)->setText(QStringLiteral("-2"));
    Find<QComboBox>(main.get(), "CbMatrices")->setCurrentIndex(9);
    ConvKernel typed{};
    typed[0] = 4;
    typed[2] = -2;
    for (int r = 1; r <= 5; ++r)
      for (int c = 1; c <= 5; ++c)
        Cell(main.get(), c, r)->setText(QString::number(typed[size_t((r - 1) * 5 + c - 1)]));
    const Buffer expected = Convolved(typed, 1.0, ConvolutionLevel::AddedToPixel);
    Click(main.get(), "SpeedButton4");
    QCOMPARE(Find<QComboBox>(main.get(), "CbMatrices")->currentIndex(), 0);
    QVERIFY(Same(WorkImage, expected));
  }

  // In the real box: the French lead line as its text, the toolkit's line
  // under it, like every other refusal.
  void RefusalBoxLeadsInFrench() {
    auto main = Ready();
    main->SetDialogs(nullptr);
    Cell(main.get(), 2, 4)->setText(QStringLiteral("5-"));
    bool seen = false;
    QTimer::singleShot(0, qApp, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      seen = true;
      QCOMPARE(box->windowTitle(), QStringLiteral("Quorvel"));
      QCOMPARE(box->text(), QStringLiteral("Coefficient refusé dans la case de la colonne 2, ligne 4"));
      QCOMPARE(box->informativeText(), QStringLiteral("\"5-\" is an invalid integer"));
      box->close();
    });
    Click(main.get(), "SpeedButton4");
    QVERIFY(seen);
  }

  void StepsAndWheel() {
    auto main = Ready();
    QLineEdit* cell = Cell(main.get(), 4, 2);
    cell->setText(QStringLiteral("999"));
    QTest::mouseClick(cell, Qt::LeftButton);
    Click(main.get(), "SpdPlus");
    QCOMPARE(cell->text(), QStringLiteral("1000"));
    Click(main.get(), "SpdMoins");
    Click(main.get(), "SpdMoins");
    QCOMPARE(cell->text(), QStringLiteral("998"));
    cell->setText(QStringLiteral("1-2"));
    Click(main.get(), "SpdPlus");
    QCOMPARE(dialogs_.errors, QStringList{Refused(4, 2, QStringLiteral("\"1-2\" is an invalid integer"))});
    QCOMPARE(cell->text(), QStringLiteral("1-2"));
    // The wheel steps EdC11 only.
    Wheel(Cell(main.get(), 1, 1), 120);
    Wheel(Cell(main.get(), 1, 1), 120);
    Wheel(Cell(main.get(), 1, 1), -120);
    QCOMPARE(Cell(main.get(), 1, 1)->text(), QStringLiteral("1"));
    Wheel(Cell(main.get(), 2, 1), 120);
    QCOMPARE(Cell(main.get(), 2, 1)->text(), QStringLiteral("0"));
  }

  // Every value of up to four characters that typing and the step buttons
  // reach (-999 ... 9999), and the first ones of five, is read in full in the
  // 26-pixel cell: the text fits the room Qt's line edit gives it, so the
  // edit never scrolls it. The cell keeps its size and place, and the typed
  // values keep the caption font.
  void SteppedValuesReadInFull() {
    auto main = Ready();
    QLineEdit* cell = Cell(main.get(), 4, 2);
    const QRect place = cell->geometry();
    QCOMPARE(place.size(), QSize(26, 22));
    const qreal caption = cell->font().pointSizeF();
    // The edit scrolls a text wider than its room to keep the cursor in
    // sight: only a text shown whole lets the cursor go from its first
    // character to its last over exactly the text's advance.
    auto cursorX = [cell](int position) {
      cell->setCursorPosition(position);
      cell->grab();  // lays the line out as a paint does
      return cell->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    auto fits = [cell, cursorX] {
      const int first = cursorX(0), last = cursorX(int(cell->text().size()));
      const QRect shown = cell->contentsRect();
      return last - first == QFontMetrics(cell->font()).horizontalAdvance(cell->text()) && first >= shown.left() &&
             last <= shown.right();
    };
    for (int value = -1009; value <= 10009; ++value) {
      const QString text = QString::number(value);
      cell->setText(text);
      if (!fits()) QFAIL(qPrintable(QStringLiteral("\"%1\" is cut at %2 points").arg(text).arg(cell->font().pointSizeF())));
      if (text.size() <= 3 && cell->font().pointSizeF() != caption)
        QFAIL(qPrintable(QStringLiteral("\"%1\" lost the caption font").arg(text)));
    }
    QCOMPARE(cell->geometry(), place);
    // Through the step buttons, as a user gets there.
    cell->setText(QStringLiteral("999"));
    QCOMPARE(cell->font().pointSizeF(), caption);
    QTest::mouseClick(cell, Qt::LeftButton);
    Click(main.get(), "SpdPlus");
    QCOMPARE(cell->text(), QStringLiteral("1000"));
    QVERIFY(fits());
    QVERIFY(cell->font().pointSizeF() < caption);
    cell->setText(QStringLiteral("-99"));
    Click(main.get(), "SpdMoins");
    QCOMPARE(cell->text(), QStringLiteral("-100"));
    QVERIFY(fits());
    Click(main.get(), "SpdPlus");
    QCOMPARE(cell->text(), QStringLiteral("-99"));
    QCOMPARE(cell->font().pointSizeF(), caption);
    QCOMPARE(cell->geometry(), place);
  }

  void ClearingAppliesNothing() {
    auto main = Ready();
    auto* list = Find<QComboBox>(main.get(), "CbMatrices");
    list->setCurrentIndex(3);
    const Buffer work = Copy(WorkImage);
    Click(main.get(), "SpeedButton3");
    QCOMPARE(CellTexts(main.get()), QStringList(25, QStringLiteral("0")));
    QCOMPARE(list->currentIndex(), 3);
    QVERIFY(Same(WorkImage, work));
    // A level button then convolves with the 25 zeros: level 2 is black.
    Click(main.get(), "SpdNv2");
    for (int i = 0; i < BufferSize; i += 997) QCOMPARE(WorkImage[i].colour, 0u);
  }

  void AmplitudeControls() {
    auto main = Ready();
    auto* edit = Find<QLineEdit>(main.get(), "Edit4");
    auto* list = Find<QComboBox>(main.get(), "ComboBox4");
    const ConvKernel k = PresetKernels[22];
    Find<QComboBox>(main.get(), "CbMatrices")->setCurrentIndex(23);
    Click(main.get(), "SpeedButton12");
    QCOMPARE(edit->text(), QStringLiteral("1.1"));
    Click(main.get(), "SpeedButton12");
    QCOMPARE(edit->text(), QStringLiteral("1.2"));
    QCOMPARE(list->currentText(), QStringLiteral("1"));
    QVERIFY(Same(WorkImage, Convolved(k, 1.0 + 0.1 + 0.1, ConvolutionLevel::AddedToPixel)));
    Click(main.get(), "SpeedButton18");
    QCOMPARE(edit->text(), QStringLiteral("1.1"));
    list->setCurrentIndex(0);
    QCOMPARE(edit->text(), QStringLiteral("-30.0"));
    QVERIFY(Same(WorkImage, Convolved(k, -30.0, ConvolutionLevel::AddedToPixel)));
  }

  // The level buttons use the kernel as last loaded, not the cells, and
  // never memorise.
  void LevelButtons() {
    auto main = Ready();
    Find<QCheckBox>(main.get(), "CkMem")->click();
    auto* list = Find<QComboBox>(main.get(), "CbMatrices");
    {
      const QSignalBlocker quiet(list);
      list->setCurrentIndex(12);
    }
    Click(main.get(), "SpeedButton4");  // loads the cells: zeros, and memorises
    const Buffer mem2 = Copy(MemImage);
    Cell(main.get(), 3, 3)->setText(QStringLiteral("5"));  // typed, not loaded
    Click(main.get(), "SpdNv2");
    QCOMPARE(Find<QToolButton>(main.get(), "SpdNv2")->font().pointSize(), 14);
    QVERIFY(Find<QToolButton>(main.get(), "SpdNv2")->font().bold());
    QCOMPARE(Find<QToolButton>(main.get(), "SpdNv1")->font().pointSize(), 10);
    QVERIFY(Same(MemImage, mem2));
    QVERIFY(Same(WorkImage, Convolved(ConvKernel{}, 1.0, ConvolutionLevel::ResponseAlone)));
    QCOMPARE(Shown(main.get()), StatisticsTexts(WorkImage));
    Click(main.get(), "SpdNv1");
    QCOMPARE(Find<QToolButton>(main.get(), "SpdNv1")->font().pointSize(), 14);
    QVERIFY(Same(WorkImage, Convolved(ConvKernel{}, 1.0, ConvolutionLevel::AddedToPixel)));
  }

  void AutoMemoriseResetsTheTool() {
    auto main = Ready();
    Find<QCheckBox>(main.get(), "CkMem")->click();
    Click(main.get(), "SpeedButton12");  // amplitude 1.1, applied from the cells
    Click(main.get(), "SpdNv2");  // level 2, not memorised, so it stays
    auto* list = Find<QComboBox>(main.get(), "CbMatrices");
    const Buffer expected = Convolved(PresetKernels[16], 1.0, ConvolutionLevel::ResponseAlone);
    list->setCurrentIndex(17);
    QVERIFY(Same(WorkImage, expected));
    QVERIFY(Same(MemImage, expected));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(CellTexts(main.get()), TextsOf(PresetKernels[16]));
    QCOMPARE(Find<QLineEdit>(main.get(), "Edit4")->text(), QStringLiteral("1.0"));
    QCOMPARE(Find<QComboBox>(main.get(), "ComboBox4")->currentIndex(), 31);
    QCOMPARE(Find<QToolButton>(main.get(), "SpdNv1")->font().pointSize(), 14);
    const KernelTool& tool = main->findChild<KernelPanel*>()->Tool();
    QCOMPARE(tool.presetIndex, 0);
    QCOMPARE(tool.amplitude, 1.0);
    QCOMPARE(tool.convLevel, ConvolutionLevel::AddedToPixel);
    QCOMPARE(tool.selectedCell, 1);
    // "Valider" applies the same kernel again, to the memorised result.
    const Buffer again = Convolved(PresetKernels[16], 1.0, ConvolutionLevel::AddedToPixel);
    Click(main.get(), "SpeedButton4");
    QVERIFY(Same(WorkImage, again));
  }

  // While another command runs, the tool's controls do nothing and its
  // lists go back to what they showed.
  void RefusedWhileACommandRuns() {
    auto main = Ready();
    auto* list = Find<QComboBox>(main.get(), "CbMatrices");
    auto* amplitude = Find<QComboBox>(main.get(), "ComboBox4");
    const Buffer work = Copy(WorkImage);
    {
      const CommandGuard running;
      list->setCurrentIndex(8);
      amplitude->setCurrentIndex(5);
      Click(main.get(), "SpeedButton4");
      Click(main.get(), "SpeedButton12");
      Click(main.get(), "SpdNv2");
      Click(main.get(), "SpeedButton3");
    }
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(amplitude->currentIndex(), 31);
    QCOMPARE(Find<QLineEdit>(main.get(), "Edit4")->text(), QStringLiteral("1.0"));
    QCOMPARE(Find<QToolButton>(main.get(), "SpdNv1")->font().pointSize(), 14);
    QVERIFY(Same(WorkImage, work));
  }
};

QTEST_MAIN(KernelPanelTest)
#include "kernel_panel_test.moc"
