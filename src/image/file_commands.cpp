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
#include "image/picture_load.h"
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
  {
    std::string error;
    const StartCheck jpegStart = [](const uint8_t* start, size_t have, uint64_t fileSize, std::string& why) {
      return CheckJpegStart(start, have, fileSize, why);
    };
    const bool stretch = picture_->Stretch();
    if (!ReadWholeFile(LocalPath(path), *bytes, error, MaxReadBytes, jpegStart) ||
        !OpenJpegPicture(bytes->data(), bytes->size(), opened, error, {},
                         stretch ? PictureViews::Stretched : PictureViews::Unstretched)) {
      const QString text = FailureText(QStringLiteral("Impossible d'ouvrir %1").arg(name), Message(error));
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
  size_->ShowSize(opened.width, opened.height);
  OpenedPicture header;  // the sizes, without pixels
  header.width = opened.width;
  header.height = opened.height;
  header.frame = opened.frame;
  auto decodeView = [bytes, header](bool stretch) {
    DecodedImage view;
    std::string error;
    if (!DecodePictureView(bytes->data(), bytes->size(), header, stretch, view, error)) return QImage();
    return SurfaceFromDecoded(std::move(view));
  };
  picture_->LoadPicture(opened.frame.width, opened.frame.height, SurfaceFromDecoded(std::move(opened.whole)),
                        SurfaceFromDecoded(std::move(opened.topLeft)), std::move(decodeView));
  hooks_.resetControls();
  hooks_.startCaptureTimer();
  return true;
}

void FileCommands::SaveImage() {
  UserDialogs& dialogs = hooks_.dialogs();
  const QString proposed = QString::fromStdString(ProposedSaveName(files_.currentFileName, files_.saveCounter));
  const QString path = dialogs.ChooseSaveFile(window_, QString::fromStdString(files_.saveFolder), proposed);
  if (path.isEmpty()) return;
  const QImage shown = picture_->Shown();
  std::vector<uint8_t> jpeg;
  std::string error;
  if (!EncodeJpeg(shown.isNull() ? nullptr : SurfaceRow(shown, 0), SurfaceStride(shown), shown.width(),
                  shown.height(), jpeg, error) ||
      !WriteFileAtomically(LocalPath(path), jpeg.data(), jpeg.size(), error)) {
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
