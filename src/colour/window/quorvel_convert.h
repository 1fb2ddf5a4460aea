// TWdConvert, the RGB converter window " Convertisseur RBG": one RGB triple
// into XYZ, xyY, L*a*b* and L*u*v* for a working space and a gamma, with the
// space's two matrices and a hue x lightness chart to pick the triple from.
// The arithmetic and both drawings are the core's (colour/converter.h).
#pragma once

#include <array>

#include <QImage>
#include <QString>
#include <QPalette>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class SurfaceImage;
struct ConverterTexts;

class TWdConvert : public QWidget {
  Q_OBJECT

 public:
  explicit TWdConvert(QWidget* mainWindow);
  // Shown centred over the main window, moved to lie on the screen.
  void ShowCentred();

  void RecalculateConverter();
  void DrawHueLightnessChart();
  void DrawLightnessBar(int r, int g, int b);
  void PickFromChart(int x, int y);

  const QImage& ChartImage() const;
  const QImage& BarImage() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void ComboBox2Change();
  // The three fields set by the program, without their change events.
  void SetTriple(int r, int g, int b);
  void ShowConversion(const ConverterTexts& t);
  // Says for a while why the text typed into a field just disappeared.
  void ShowRefusal(QLineEdit* field);
  void EndRefusal();

  QComboBox* ComboBox1;  // gamma
  QComboBox* ComboBox2;  // working space
  QLineEdit* EdRe;
  QLineEdit* EdGe;
  QLineEdit* EdBe;
  QToolButton* SpeedButton1;
  // EdX, EdY, EdZ, EdxyX, EdxyY, EdxyZ, EdLabL, EdLaba, EdLabb, EdLuvL, EdLuvU, EdLuvV.
  std::array<QLineEdit*, 12> values{};
  // PnMa1 .. PnMa9, then PnMa11 .. PnMa19.
  std::array<QLabel*, 18> matrices{};
  QWidget* main_;
  QLabel* refusalHint_;
  QLineEdit* flashed_ = nullptr;
  QPalette unflashed_;  // the flashed field's own palette
  QTimer refusalTimer_;
  SurfaceImage* ImgCl;
  SurfaceImage* ImgNv;
  // What the last recalculation worked from: where a refused change goes back.
  struct Inputs {
    std::array<QString, 3> texts;
    int gamma = 0;
    int space = 0;
  } shown_;
};
