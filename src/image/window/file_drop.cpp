// The drop is answered at once and handled from the event loop: the program
// that dragged waits for that answer, and an error box must not hold it up.
#include "image/window/file_drop.h"

#include <sys/stat.h>

#include <string>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

#include "image/window/file_commands.h"
#include "ui/command.h"
#include "ui/dialogs.h"

FileDrop::FileDrop(QWidget* window, FileCommands* commands)
    : QObject(window), window_(window), commands_(commands) {
  window_->setAcceptDrops(true);
  window_->installEventFilter(this);
  // Text fields take drops of their own and would paste a file's address as
  // text; over them too, a file opens.
  for (QWidget* child : window_->findChildren<QWidget*>())
    if (child->acceptDrops() && !child->isWindow()) child->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    // Anything with addresses is taken, so that what cannot be opened is told why.
    if (!drag->mimeData()->hasUrls()) return false;
    drag->acceptProposedAction();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls()) return false;
    drop->acceptProposedAction();
    QMetaObject::invokeMethod(this, [this, urls = drop->mimeData()->urls()] { Dropped(urls); },
                              Qt::QueuedConnection);
    return true;
  }
  return false;
}

void FileDrop::Dropped(const QList<QUrl>& urls) {
  RunCommand([&] { Open(urls); });
}

void FileDrop::Open(const QList<QUrl>& urls) {
  if (urls.size() != 1) {
    commands_->ShowRefusal(FailureText(QStringLiteral("Impossible d'ouvrir %1 fichiers à la fois").arg(urls.size()),
                                       QStringLiteral("Déposez une seule image JPEG, PNG, TIFF ou WebP.")));
    return;
  }
  const QUrl& url = urls.first();
  if (!url.isLocalFile()) {
    commands_->ShowRefusal(FailureText(QStringLiteral("Impossible d'ouvrir %1").arg(url.toDisplayString()),
                                       QStringLiteral("Seuls les fichiers de cet ordinateur peuvent être ouverts.")));
    return;
  }
  const std::string path = LocalFileBytes(url);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    commands_->ShowRefusal(FailureText(QStringLiteral("Impossible d'ouvrir le dossier %1").arg(QFileInfo(url.toLocalFile()).fileName()),
                                       QStringLiteral("Déposez une image JPEG, PNG, TIFF ou WebP, pas un dossier.")));
    return;
  }
  commands_->OpenPath(path);
}

std::string FileDrop::LocalFileBytes(const QUrl& url) {
  // QUrl keeps a percent-encoded byte that is not UTF-8 encoded, where its
  // decoded text would have a replacement character.
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}
