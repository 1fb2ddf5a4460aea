// The real dialogs: Qt's file dialogs and its standard error box.
#include "ui/dialogs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

// The caller owns the dialog although it also has a parent: destroying it first detaches it from
// the parent, so the pointer must not outlive that parent.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& folder, const QString& proposed,
                                            const QString& filter) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString(), folder, filter);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  if (!proposed.isEmpty()) dialog->selectFile(proposed);
  return dialog;
}

QString UserDialogs::ChooseOpenFile(QWidget* parent, const QString& folder, const QString& proposed,
                                    const QString& filter) {
  const auto dialog = MakeOpenDialog(parent, folder, proposed, filter);
  // exec runs its own event loop, so window events are still handled while this call waits.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().first();
}

QString UserDialogs::ChooseSaveFile(QWidget* parent, const QString& folder, const QString& proposed,
                                    const QString& filter, QString* chosenType) {
  QFileDialog dialog(parent, QString(), folder, filter);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(proposed);  // Qt asks before replacing an existing file
  // Picking another file type changes the extension of the name in the
  // field, so that the name says what will be written.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& type) {
    // This is the object name Qt gives the field in its own dialog, so the lookup depends on
    // DontUseNativeDialog above; a null result leaves the name alone.
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const qsizetype open = type.indexOf(QLatin1String("(*.")), close = type.indexOf(QLatin1Char(')'), open);
    // A type with no "(*." pattern, such as "(*)", has no extension to offer and leaves the name
    // unchanged.
    if (!field || open < 0 || close < 0) return;
    const QStringList suffixes = type.mid(open + 2, close - open - 2).split(QLatin1Char(' '));
    const QString wanted = suffixes.first().mid(1);  // ".png"
    QString name = field->text();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot, or only a leading one as in ".png", means there is no extension to replace.
    if (dot <= 0) return;
    const QString suffix = name.mid(dot).toLower();
    // Only these endings count as an extension: "plan.v2" keeps its ".v2", since that may be part
    // of the name. The suffix was lowered first, so "PHOTO.JPG" is recognised.
    static const QStringList known = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe"),
                                      QStringLiteral(".jfif"), QStringLiteral(".png")};
    if (!known.contains(suffix) || suffixes.contains(QLatin1Char('*') + suffix)) return;
    name.replace(dot, name.size() - dot, wanted);
    field->setText(name);
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Written only on acceptance; after a cancel the caller's string is unchanged.
  if (chosenType) *chosenType = dialog.selectedNameFilter();
  return dialog.selectedFiles().first();
}

// Splits at the first line break only: "A\nB\nC" shows A as the main text and "B\nC" below it. A
// message of one line gets no lower text.
void UserDialogs::ShowError(QWidget* parent, const QString& message) {
  const qsizetype cut = message.indexOf(QLatin1Char('\n'));
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvel"), cut < 0 ? message : message.left(cut),
                  QMessageBox::Ok, parent);
  if (cut >= 0) box.setInformativeText(message.mid(cut + 1));
  box.exec();
}

// The line break joining the two parts is the one ShowError cuts at, so whatFailed must stay on
// one line.
QString FailureText(const QString& whatFailed, const QString& reason) {
  return reason.isEmpty() ? whatFailed : whatFailed + QLatin1Char('\n') + reason;
}

QString ShownName(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

namespace {

// lstat does not follow links, so a link whose target is gone still counts as an existing name.
// Any failure, a denied folder included, reads as absent.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entries of folder that show as part.
std::vector<std::string> EntriesShownAs(const std::string& folder, const QString& part) {
  std::vector<std::string> found;
  // PathBytesOf passes an empty folder for the root. A folder that cannot be opened gives no
  // entries, which the caller treats like a name with no match.
  DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return found;
  while (const dirent* entry = ::readdir(dir))
    if (ShownName(entry->d_name) == part) found.emplace_back(entry->d_name);
  ::closedir(dir);
  return found;
}

}  // namespace

// Walks down from the root, adding to found the real bytes of each part, so that later parts are
// looked up in the right folder. For instance, a Latin-1 "é" (byte E9) in a file name shows as a
// replacement character; encoding that text names no file, but the single entry that shows the
// same gives back the E9.
bool PathBytesOf(const QString& path, const std::string& lastHint, std::string& bytes, QString& refusal) {
  bytes = QFile::encodeName(path).toStdString();
  // A relative path is returned as encoded, without any search, since the walk below starts at the
  // root.
  if (Exists(bytes) || !path.startsWith(QLatin1Char('/'))) return true;
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  std::string found;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    const bool last = i + 1 == parts.size();
    std::string name = QFile::encodeName(part).toStdString();
    // Tested before the folder is read, so a proposed name keeps its bytes even when no such file
    // exists or several entries look like it. The hint is a bare file name, as a part never
    // contains a slash.
    if (last && !lastHint.empty() && ShownName(lastHint) == part) {
      name = lastHint;
    } else if (!Exists(found + "/" + name)) {
      const std::vector<std::string> entries = EntriesShownAs(found, part);
      if (entries.size() > 1) {
        // Both names go into one arg call, so a "%2" inside the folder's name is not taken for a
        // placeholder.
        refusal = QStringLiteral("Plusieurs fichiers du dossier %1 s'affichent sous le nom %2 ; "
                                 "renommez-les pour les distinguer.")
                      .arg(ShownName(found.empty() ? "/" : found), part);
        // bytes still holds the plain encoding here, so the caller must go by the result.
        return false;
      }
      // With no match the encoded name stays and the result is still true: a new file to save is
      // accepted, and a missing one is left for the caller to discover.
      if (entries.size() == 1) name = entries.front();
    }
    found += "/" + name;
  }
  bytes = found.empty() ? "/" : found;
  return true;
}
