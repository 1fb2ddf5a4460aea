// A refused file or a failed save changes nothing: the file is read and
// decoded, or the picture encoded and written, before any state is touched,
// and the message goes to the error box. Only a completed save moves the
// save folder, the name shown and the counter. Names and folders are kept
// as the file system's bytes from where they come in to the system calls;
// only what is shown is decoded. An open picture does not keep its file:
// the view not shown yet reads it again, if it is still the same file.
#include "image/window/file_commands.h"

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

#include "image/window/decoded_surface.h"
#include "image/file_io.h"
#include "image/window/file_panel.h"
#include "image/window/picture_area.h"
#include "image/picture_open.h"
#include "image/window/plugin_picture.h"
#include "image/png_codec.h"
#include "image/save_name.h"
#include "image/window/statistics_panel.h"
#include "ui/command.h"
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

QString ProfileTip(const PictureColour& colour) {
  switch (colour.verdict) {
    case PictureColour::Verdict::Converted:
      return QStringLiteral("Profil : %1 → sRGB").arg(QString::fromStdString(colour.profileName));
    case PictureColour::Verdict::Srgb: return QStringLiteral("Profil : sRGB");
    case PictureColour::Verdict::Damaged: return QStringLiteral("Profil : endommagé, ignoré (sRGB supposé)");
    case PictureColour::Verdict::None: break;
  }
  return QStringLiteral("Profil : aucun (sRGB supposé)");
}

// The reasons, the system's as well as the decoder's, are our own French texts.
QString Message(const std::string& error) { return QString::fromStdString(error); }

}  // namespace

// The first entry, where the dialog starts, matches the name it proposes,
// "*.jpg"; the second lets a .jpeg or .jfif be picked without typing its
// name (the dialog matches names in any case).
// Which decoder reads a file is told by its first bytes, not by the entry.
const QString FileCommands::OpenFilter = QStringLiteral(
    "Fichier Jpg (*.jpg);;Fichier Jpeg (*.jpeg *.jpe *.jfif);;Fichier PNG (*.png);;Fichier TIFF (*.tif *.tiff);;"
    "Fichier WebP (*.webp);;Toutes les images (*.jpg *.jpeg *.jpe *.jfif *.png *.tif *.tiff *.webp)");

const QString FileCommands::SaveJpegType = QStringLiteral("Fichier Jpg (*.jpg)");
const QString FileCommands::SavePngType = QStringLiteral("Fichier PNG (*.png)");
const QString FileCommands::SaveFilter = SaveJpegType + QStringLiteral(";;") + SavePngType;

bool FileCommands::SavesAsPng(const QString& path, const QString& chosenType) {
  // The name's own extension, when it names one of the two kinds, decides:
  // a file called photo.png is a PNG whichever entry was left selected.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return true;
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe") ||
      suffix == QLatin1String("jfif"))
    return false;
  return chosenType == SavePngType;
}

FileCommands::FileCommands(QWidget* window, PictureArea* picture, FilePanel* panel, StatisticsPanel* size,
                           FileState& files, Hooks hooks)
    : QObject(window),
      window_(window),
      picture_(picture),
      panel_(panel),
      size_(size),
      files_(files),
      hooks_(std::move(hooks)) {
  panel_->ShowFileTip(ProfileTip({}));
  // "Stretch" redraws the picture area, and may read the file again for the
  // view it has not decoded yet: never inside another command (the isolated-
  // pixel removal leaves this panel enabled). Refused, the box goes back to
  // what the picture area shows.
  panel_->ConnectCommands(
      {[this] { OpenImage(); }, [this] { SaveImage(); }, [this](bool on) { CheckBox1Change(on); }});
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
  PictureColour colour;
  FileIdentity identity;
  {
    FileBytes bytes;
    std::string error;
    const StartCheck pictureStart = [](const uint8_t* start, size_t have, uint64_t fileSize, std::string& why) {
      return CheckPictureStart(start, have, fileSize, why);
    };
    const bool stretch = picture_->Stretch();
    QString reason;
    bool ok = ReadWholeFile(path, bytes, error, MaxReadBytes, pictureStart, &identity);
    const PictureKind kind = ok ? KindOfFile(bytes.data(), bytes.size()) : PictureKind::Jpeg;
    if (ok && (kind == PictureKind::Tiff || kind == PictureKind::WebP))
      ok = OpenPluginPicture(bytes.data(), bytes.size(), kind, opened, reason, &colour);
    else if (ok)
      ok = OpenPicture(bytes.data(), bytes.size(), opened, error,
                       stretch ? PictureViews::Stretched : PictureViews::Unstretched, &colour);
    if (!ok) {
      if (reason.isEmpty()) reason = Message(error);
      const QString text = FailureText(QStringLiteral("Impossible d'ouvrir %1").arg(name), reason);
      if (refusal)
        *refusal = text;
      else
        hooks_.dialogs().ShowError(window_, text);
      return false;
    }
  }  // the file's bytes go here: the picture shown is all that stays
  files_.openFolder = FolderOf(path);
  files_.saveFolder = files_.openFolder;
  openProposal_ = name;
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
        DecodeView(bytes.data(), bytes.size(), header, stretch, view, error))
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
  ShowOpened(name, nameBytes, opened, colour, std::move(decodeView));
  if (colour.verdict == PictureColour::Verdict::Damaged) {
    // Told once, when the file opens; the picture is shown all the same.
    const QString notice =
        FailureText(QStringLiteral("Profil de couleur ignoré dans %1").arg(name),
                    QStringLiteral("Le profil de couleur intégré à l'image est endommagé : elle est montrée comme "
                                   "une image sRGB, sans conversion."));
    if (refusal)
      *refusal = notice;
    else
      hooks_.dialogs().ShowError(window_, notice);
  }
  return true;
}

void FileCommands::ShowOpened(const QString& name, const std::string& nameBytes, OpenedPicture& opened,
                              const PictureColour& colour, PictureArea::ViewDecoder decodeView) {
  files_.currentFileName = nameBytes;
  panel_->ShowFileName(name);
  panel_->ShowFileTip(ProfileTip(colour));
  size_->ShowSize(opened.width, opened.height);
  picture_->LoadPicture(opened.frame.width, opened.frame.height, SurfaceFromDecoded(std::move(opened.whole)),
                        SurfaceFromDecoded(std::move(opened.topLeft)), std::move(decodeView));
  hooks_.resetControls();
  hooks_.startCaptureTimer();
}

void FileCommands::SaveImage() {
  UserDialogs& dialogs = hooks_.dialogs();
  const std::string proposedBytes = ProposedSaveName(files_.currentFileName, files_.saveCounter);
  QString chosenType;
  const QString chosen = dialogs.ChooseSaveFile(window_, ShownName(files_.saveFolder), ShownName(proposedBytes),
                                                SaveFilter, &chosenType);
  if (chosen.isEmpty()) return;
  std::string path;
  QString refusal;
  if (!PathBytesOf(chosen, proposedBytes, path, refusal)) {
    dialogs.ShowError(window_, FailureText(QStringLiteral("Impossible d'enregistrer %1").arg(QFileInfo(chosen).fileName()),
                                           refusal));
    return;
  }
  const QImage shown = picture_->Shown();
  const uint32_t* words = shown.isNull() ? nullptr : SurfaceRow(shown, 0);
  std::vector<uint8_t> encoded;
  std::string error;
  const bool encodedOk =
      SavesAsPng(chosen, chosenType)
          ? EncodePng(words, SurfaceStride(shown), shown.width(), shown.height(), encoded, error)
          : EncodeJpeg(words, SurfaceStride(shown), shown.width(), shown.height(), encoded, error);
  if (!encodedOk || !WriteFileAtomically(path, encoded.data(), encoded.size(), error)) {
    dialogs.ShowError(window_, FailureText(QStringLiteral("Impossible d'enregistrer %1").arg(ShownName(NameOf(path))),
                                           Message(error)));
    return;
  }
  files_.saveFolder = FolderOf(path);
  panel_->ShowFileName(ShownName(NameOf(path)));
  ++files_.saveCounter;
}

void FileCommands::ShowRefusal(const QString& text) { hooks_.dialogs().ShowError(window_, text); }

void FileCommands::CheckBox1Change(bool checked) { picture_->SetStretch(checked); }
