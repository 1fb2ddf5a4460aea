// The toolkit's own click and start, for the latency tool to measure Quorvel
// against in the same run: a plain Qt Widgets window of Quorvel's size, a
// 650 x 650 picture where Quorvel's picture area lies, and two buttons where
// "Nég." and "Img initiale" lie. A click on the first negates the picture
// and repaints it; the second brings it back. Nothing else: no lock, no
// progress, no statistics.
//
//   qt_reference PICTURE.jpg
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

class PictureWidget : public QWidget {
 public:
  explicit PictureWidget(QWidget* parent, QImage picture) : QWidget(parent), picture_(std::move(picture)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  QImage& Picture() { return picture_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
  }

 private:
  QImage picture_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QImage loaded = argc > 1 ? QImage(QString::fromLocal8Bit(argv[1])) : QImage();
  if (loaded.isNull()) {
    loaded = QImage(650, 650, QImage::Format_RGB32);
    for (int y = 0; y < 650; ++y)
      for (int x = 0; x < 650; ++x) loaded.setPixel(x, y, qRgb(x * 255 / 649, y * 255 / 649, 128));
  }
  const QImage original = loaded.convertToFormat(QImage::Format_RGB32);

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Qt reference"));
  window.menuBar()->addMenu(QStringLiteral("&Fichier"));
  window.menuBar()->setFixedHeight(20);
  auto* client = new QWidget(&window);
  client->setFixedSize(942, 692);
  window.setCentralWidget(client);
  window.setFixedSize(942, 712);

  // The picture 4 pixels in and 38 below the client's top, as in Quorvel.
  auto* picture = new PictureWidget(client, original);
  picture->setGeometry(4, 38, original.width(), original.height());
  auto* negative = new QPushButton(QStringLiteral("Nég."), client);
  negative->setGeometry(923 - 14, 401 - 20 - 10, 28, 20);
  auto* recall = new QPushButton(QStringLiteral("Img initiale"), client);
  recall->setGeometry(896 - 40, 69 - 20 - 10, 80, 20);

  QObject::connect(negative, &QPushButton::clicked, picture, [picture] {
    QImage& image = picture->Picture();
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) row[x] = ~row[x] | 0xFF000000u;
    }
    picture->update();
  });
  QObject::connect(recall, &QPushButton::clicked, picture, [picture, original] {
    picture->Picture() = original;
    picture->update();
  });
  window.show();
  return app.exec();
}
