// A refused file or a failed save changes nothing: the file is read and
// decoded, or the picture encoded and written, before any state is touched,
// and the message goes to the error box. Only a completed save moves the
// save folder, the name shown and the counter.
#include "image/file_commands.h"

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
#include "image/picture_open.h"
#include "image/plugin_picture.h"
#include "image/png_codec.h"
#include "image/save_name.h"
#include "image/statistics_panel.h"
#include "ui/dialogs.h"
#include "ui/surface.h"

namespace {

QString FolderOf(const QString& path) {
  QString folder = QFileInfo(path).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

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

// The first entry is the historical one; the second lets a .jpeg or .jfif be
// picked without typing its name (the dialog matches names in any case).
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
  panel_->Edit1->setToolTip(ProfileTip({}));
  connect(panel_->SpBLoad, &QToolButton::clicked, this, Guarded([this] { OpenImage(); }));
  connect(panel_->SpeedButton5, &QToolButton::clicked, this, Guarded([this] { SaveImage(); }));
  connect(panel_->CheckBox1, &QCheckBox::toggled, this, [this](bool on) { CheckBox1Change(on); });
}

void FileCommands::OpenImage() {
  const QString path = hooks_.dialogs().ChooseOpenFile(window_, QString::fromStdString(files_.openFolder),
                                                       openProposal_, OpenFilter);
  if (path.isEmpty()) return;
  OpenPath(path);
}

bool FileCommands::OpenPath(const QString& path, QString* refusal) {
  const QString name = QFileInfo(path).fileName();
  // The file stays in memory while the picture is open, for the view the
  // open did not decode.
  auto bytes = std::make_shared<FileBytes>();
  OpenedPicture opened;
  PictureColour colour;
  {
    std::string error;
    const StartCheck pictureStart = [](const uint8_t* start, size_t have, uint64_t fileSize, std::string& why) {
      return CheckPictureStart(start, have, fileSize, why);
    };
    const bool stretch = picture_->Stretch();
    QString reason;
    bool ok = ReadWholeFile(LocalPath(path), *bytes, error, MaxReadBytes, pictureStart);
    const PictureKind kind = ok ? KindOfFile(bytes->data(), bytes->size()) : PictureKind::Jpeg;
    if (ok && (kind == PictureKind::Tiff || kind == PictureKind::WebP))
      ok = OpenPluginPicture(bytes->data(), bytes->size(), kind, opened, reason, &colour);
    else if (ok)
      ok = OpenPicture(bytes->data(), bytes->size(), opened, error,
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
  }
  files_.openFolder = FolderOf(path).toStdString();
  files_.saveFolder = files_.openFolder;
  files_.currentFileName = name.toStdString();
  openProposal_ = name;
  panel_->Edit1->setText(name);
  panel_->Edit1->setToolTip(ProfileTip(colour));
  size_->ShowSize(opened.width, opened.height);
  OpenedPicture header;  // the sizes, without pixels
  header.width = opened.width;
  header.height = opened.height;
  header.frame = opened.frame;
  auto decodeView = [bytes, header](bool stretch) {
    DecodedImage view;
    std::string error;
    if (!DecodeView(bytes->data(), bytes->size(), header, stretch, view, error)) return QImage();
    return SurfaceFromDecoded(std::move(view));
  };
  picture_->LoadPicture(opened.frame.width, opened.frame.height, SurfaceFromDecoded(std::move(opened.whole)),
                        SurfaceFromDecoded(std::move(opened.topLeft)), std::move(decodeView));
  hooks_.resetControls();
  hooks_.startCaptureTimer();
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

void FileCommands::SaveImage() {
  UserDialogs& dialogs = hooks_.dialogs();
  const QString proposed = QString::fromStdString(ProposedSaveName(files_.currentFileName, files_.saveCounter));
  QString chosenType;
  const QString path =
      dialogs.ChooseSaveFile(window_, QString::fromStdString(files_.saveFolder), proposed, SaveFilter, &chosenType);
  if (path.isEmpty()) return;
  const QImage shown = picture_->Shown();
  const uint32_t* words = shown.isNull() ? nullptr : SurfaceRow(shown, 0);
  std::vector<uint8_t> encoded;
  std::string error;
  const bool encodedOk =
      SavesAsPng(path, chosenType)
          ? EncodePng(words, SurfaceStride(shown), shown.width(), shown.height(), encoded, error)
          : EncodeJpeg(words, SurfaceStride(shown), shown.width(), shown.height(), encoded, error);
  if (!encodedOk || !WriteFileAtomically(LocalPath(path), encoded.data(), encoded.size(), error)) {
    dialogs.ShowError(window_, FailureText(QStringLiteral("Impossible d'enregistrer %1").arg(QFileInfo(path).fileName()),
                                           Message(error)));
    return;
  }
  files_.saveFolder = FolderOf(path).toStdString();
  panel_->Edit1->setText(QFileInfo(path).fileName());
  ++files_.saveCounter;
}

void FileCommands::ShowRefusal(const QString& text) { hooks_.dialogs().ShowError(window_, text); }

void FileCommands::CheckBox1Change(bool checked) { picture_->SetStretch(checked); }
