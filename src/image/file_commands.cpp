// A refused file or a failed save changes nothing: the file is read and
// decoded, or the picture encoded and written, before any state is touched,
// and the message goes to the error box. Only a completed save moves the
// save folder, the name shown and the counter. Names and folders are kept
// as the file system's bytes from where they come in to the system calls;
// only what is shown is decoded. An open picture does not keep its file:
// the view not shown yet reads it again, if it is still the same file.
#include "image/file_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>

#include "image/command_guard.h"
#include "image/file_io.h"
#include "image/file_panel.h"
#include "image/picture_area.h"
#include "image/picture_load.h"
#include "image/save_name.h"
#include "image/statistics_panel.h"
#include "ui/dialogs.h"
#include "ui/surface.h"

namespace {

// A path's bytes from the root: the program's folder never changes, but
// the name is kept for reading the file again.
std::string FromRoot(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string here(4096, '\0');
  while (!::getcwd(here.data(), here.size())) {
    if (errno != ERANGE) return path;
    here.resize(here.size() * 2);
  }
  return std::string(here.c_str()) + "/" + path;
}

// The folder of a path, "." and ".." parts resolved by name as
// QDir::cleanPath does, ending with a separator.
std::string FolderOf(const std::string& path) {
  const std::string full = FromRoot(path);
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= full.size()) {
    const size_t slash = std::min(full.find('/', at), full.size());
    const std::string part = full.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  if (!parts.empty()) parts.pop_back();  // the file's own name
  std::string clean;
  for (const std::string& part : parts) clean += "/" + part;
  return clean + "/";
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reasons, the system's as well as the decoder's, are our own French texts.
QString Message(const std::string& error) { return QString::fromStdString(error); }

}  // namespace

// The first entry is the historical one; the second lets a .jpeg or .jfif be
// picked without typing its name (the dialog matches names in any case).
const QString FileCommands::OpenFilter =
    QStringLiteral("Fichier Jpg (*.jpg);;Fichier Jpeg (*.jpeg *.jpe *.jfif)");

FileCommands::FileCommands(QWidget* window, PictureArea* picture, FilePanel* panel, StatisticsPanel* size,
                           FileState& files, Hooks hooks)
    : QObject(window),
      window_(window),
      picture_(picture),
      panel_(panel),
      size_(size),
      files_(files),
      hooks_(std::move(hooks)) {
  connect(panel_->SpBLoad, &QToolButton::clicked, this, Guarded([this] { OpenImage(); }));
  connect(panel_->SpeedButton5, &QToolButton::clicked, this, Guarded([this] { SaveImage(); }));
  connect(panel_->CheckBox1, &QCheckBox::toggled, this, [this](bool on) { CheckBox1Change(on); });
}

void FileCommands::OpenImage() {
  const QString chosen = hooks_.dialogs().ChooseOpenFile(window_, ShownName(files_.openFolder), openProposal_,
                                                         OpenFilter);
  if (chosen.isEmpty()) return;
  std::string path;
  QString refusal;
  if (!PathBytesOf(chosen, {}, path, refusal)) {
    ShowRefusal(FailureText(QStringLiteral("Impossible d'ouvrir %1").arg(QFileInfo(chosen).fileName()), refusal));
    return;
  }
  OpenPath(path);
}

bool FileCommands::OpenPath(const std::string& given, QString* refusal) {
  const std::string path = FromRoot(given);
  const std::string nameBytes = NameOf(path);
  const QString name = ShownName(nameBytes);
  OpenedPicture opened;
  FileIdentity identity;
  {
    FileBytes bytes;
    std::string error;
    const StartCheck jpegStart = [](const uint8_t* start, size_t have, uint64_t fileSize, std::string& why) {
      return CheckJpegStart(start, have, fileSize, why);
    };
    const bool stretch = picture_->Stretch();
    if (!ReadWholeFile(path, bytes, error, MaxReadBytes, jpegStart, &identity) ||
        !OpenJpegPicture(bytes.data(), bytes.size(), opened, error, {},
                         stretch ? PictureViews::Stretched : PictureViews::Unstretched)) {
      const QString text = FailureText(QStringLiteral("Impossible d'ouvrir %1").arg(name), Message(error));
      if (refusal)
        *refusal = text;
      else
        hooks_.dialogs().ShowError(window_, text);
      return false;
    }
  }  // the file's bytes go here: the picture shown is all that stays
  files_.openFolder = FolderOf(path);
  files_.saveFolder = files_.openFolder;
  files_.currentFileName = nameBytes;
  openProposal_ = name;
  panel_->Edit1->setText(name);
  size_->ShowSize(opened.width, opened.height);
  OpenedPicture header;  // the sizes, without pixels
  header.width = opened.width;
  header.height = opened.height;
  header.orientation = opened.orientation;
  header.frame = opened.frame;
  auto decodeView = [this, path, identity, header, name](bool stretch) {
    FileBytes bytes;
    DecodedImage view;
    std::string error;
    bool gone = false, changed = false;
    if (ReadSameFileAgain(path, identity, bytes, error, gone, changed) &&
        DecodePictureView(bytes.data(), bytes.size(), header, stretch, view, error))
      return SurfaceFromDecoded(std::move(view));
    const QString reason = gone      ? QStringLiteral("Le fichier n'existe plus à cet endroit depuis son ouverture.")
                           : changed ? QStringLiteral("Le fichier a été modifié depuis son ouverture ; "
                                                      "ouvrez-le de nouveau.")
                                     : Message(error);
    hooks_.dialogs().ShowError(
        window_, FailureText(stretch ? QStringLiteral("Impossible de relire %1 pour l'afficher en entier").arg(name)
                                     : QStringLiteral("Impossible de relire %1 pour l'afficher à sa taille").arg(name),
                             reason));
    return QImage();
  };
  picture_->LoadPicture(opened.frame.width, opened.frame.height, SurfaceFromDecoded(std::move(opened.whole)),
                        SurfaceFromDecoded(std::move(opened.topLeft)), std::move(decodeView));
  hooks_.resetControls();
  hooks_.startCaptureTimer();
  return true;
}

void FileCommands::SaveImage() {
  UserDialogs& dialogs = hooks_.dialogs();
  const std::string proposedBytes = ProposedSaveName(files_.currentFileName, files_.saveCounter);
  const QString chosen = dialogs.ChooseSaveFile(window_, ShownName(files_.saveFolder), ShownName(proposedBytes));
  if (chosen.isEmpty()) return;
  std::string path;
  QString refusal;
  if (!PathBytesOf(chosen, proposedBytes, path, refusal)) {
    dialogs.ShowError(window_, FailureText(QStringLiteral("Impossible d'enregistrer %1").arg(QFileInfo(chosen).fileName()),
                                           refusal));
    return;
  }
  const QImage shown = picture_->Shown();
  std::vector<uint8_t> jpeg;
  std::string error;
  if (!EncodeJpeg(shown.isNull() ? nullptr : SurfaceRow(shown, 0), SurfaceStride(shown), shown.width(),
                  shown.height(), jpeg, error) ||
      !WriteFileAtomically(path, jpeg.data(), jpeg.size(), error)) {
    dialogs.ShowError(window_, FailureText(QStringLiteral("Impossible d'enregistrer %1").arg(ShownName(NameOf(path))),
                                           Message(error)));
    return;
  }
  files_.saveFolder = FolderOf(path);
  panel_->Edit1->setText(ShownName(NameOf(path)));
  ++files_.saveCounter;
}

void FileCommands::ShowRefusal(const QString& text) { hooks_.dialogs().ShowError(window_, text); }

void FileCommands::CheckBox1Change(bool checked) { picture_->SetStretch(checked); }
