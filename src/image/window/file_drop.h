// A picture dropped on the main window opens through FileCommands::OpenPath,
// the road of "&Ouvrir image (Jpeg) sous...": the same refusals and
// messages, fit, file state and capture. Only one local file is taken;
// several files, a folder or a remote address are refused with a message and
// change nothing.
#pragma once

#include <string>

#include <QList>
#include <QObject>
#include <QUrl>

class FileCommands;
class QWidget;

class FileDrop : public QObject {
  Q_OBJECT

 public:
  // Makes window accept drops and watches its drag and drop events.
  FileDrop(QWidget* window, FileCommands* commands);

  // What a drop of these addresses does, run as a command of its own
  // (ignored while another runs).
  void Dropped(const QList<QUrl>& urls);

  // The bytes of the file name a local file:// address gives, which a
  // desktop percent-encodes from the name's own bytes.
  static std::string LocalFileBytes(const QUrl& url);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Open(const QList<QUrl>& urls);

  QWidget* window_;
  FileCommands* commands_;
};
