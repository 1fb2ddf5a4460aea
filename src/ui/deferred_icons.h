// The style's icons for the menu bar's overflow button, read only once the
// button is drawn. The menu bar asks for them when it is built, and reading
// one from a name without a known format makes the toolkit load every image
// plugin to ask which reads it (nine libraries here, 3 to 5 ms of every
// start); the button appears only when the menus do not fit the bar, which
// they always do.
#pragma once

#include <QProxyStyle>
#include <QString>

class DeferredIconStyle : public QProxyStyle {
 public:
  // A style of that name (the one the application would use) behind it.
  explicit DeferredIconStyle(const QString& base) : QProxyStyle(base) {}

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};
