// An icon engine that asks the style behind the proxy for the icon on its
// first use and hands every request on to it.
#include "ui/deferred_icons.h"

#include <memory>

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

// The icon the base style gives, asked for once, shared by the copies.
class StyleIconSource {
 public:
  StyleIconSource(QStyle* style, QStyle::StandardPixmap icon, const QWidget* widget)
      : style_(style), which_(icon), widget_(widget), forWidget_(widget != nullptr) {}

  const QIcon& Icon() {
    if (!asked_) {
      asked_ = true;
      // A style replaced or a widget deleted since leaves an empty icon:
      // nothing is left to draw it for.
      if (style_ && (!forWidget_ || widget_)) icon_ = style_->standardIcon(which_, nullptr, widget_);
    }
    return icon_;
  }

 private:
  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QPointer<const QWidget> widget_;
  bool forWidget_;
  bool asked_ = false;
  QIcon icon_;
};

class DeferredIconEngine : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::shared_ptr<StyleIconSource> source) : source_(std::move(source)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    source_->Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return source_->Icon().pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return source_->Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return source_->Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return source_->Icon().availableSizes(mode, state);
  }
  bool isNull() override { return source_->Icon().isNull(); }
  QString key() const override { return QStringLiteral("DeferredIconEngine"); }
  QIconEngine* clone() const override { return new DeferredIconEngine(source_); }

 private:
  std::shared_ptr<StyleIconSource> source_;
};

}  // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
  // An option cannot be kept for later; the menu bar gives none.
  if ((icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton) || option)
    return QProxyStyle::standardIcon(icon, option, widget);
  return QIcon(new DeferredIconEngine(std::make_shared<StyleIconSource>(baseStyle(), icon, widget)));
}
