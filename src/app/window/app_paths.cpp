// The checks ask the system (access), so they hold for read-only mounts and
// for files owned by someone else alike.
#include "app/window/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

bool FolderWritable(const QString& folder) {
  return !folder.isEmpty() && QFileInfo(folder).isDir() &&
         ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString ChooseSettingsFile(const QString& programFolder, const QString& configFolder) {
  const QString name = QStringLiteral("Quorvel.ini");
  const QString beside = QDir(programFolder).filePath(name);
  // The file is replaced through a temporary beside it: the folder must take new files.
  const bool besideWritable =
      FolderWritable(programFolder) &&
      (!QFileInfo::exists(beside) || ::access(QFile::encodeName(beside).constData(), W_OK) == 0);
  if (besideWritable || configFolder.isEmpty()) return beside;
  QDir().mkpath(configFolder);
  return QDir(configFolder).filePath(name);
}

QString DialogStartFolder(const QString& programFolder, const QString& picturesFolder) {
  QString folder = programFolder;
  if (!FolderWritable(programFolder))
    folder = QFileInfo(picturesFolder).isDir() ? picturesFolder : QDir::homePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}
