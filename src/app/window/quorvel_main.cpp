// The main window: layout, menu, start timer, first display and closing.
#include "app/window/quorvel_main.h"

#include <cstdio>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>

#include "app/window/app_paths.h"
#include "app/window/button_names.h"
#include "app/window/main_menu.h"
#include "app/window/quorvel_Aide.h"
#include "app/start_picture_job.h"
#include "app/settings.h"
#include "synth/window/chromaticity_diagram.h"
#include "colour/crew.h"
#include "colour/window/quorvel_convert.h"
#include "filters/window/filter_groups.h"
#include "filters/window/kernel_panel.h"
#include "image/window/clipboard_picture.h"
#include "image/window/file_commands.h"
#include "image/window/file_drop.h"
#include "image/window/decoded_surface.h"
#include "image/window/file_panel.h"
#include "image/window/image_bar.h"
#include "image/jpeg_codec.h"
#include "image/window/picture_area.h"
#include "image/window/picture_undo.h"
#include "image/window/quorvel_wait.h"
#include "image/window/work_painter.h"
#include "image/statistics.h"
#include "image/window/statistics_panel.h"
#include "image/transfer.h"
#include "inspect/window/inspector_panel.h"
#include "inspect/window/quorvel_Histo.h"
#include "ops/window/operation_panel.h"
#include "synth/colour_chart.h"
#include "synth/gradients.h"
#include "ui/command.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/palette.h"
#include "ui/surface.h"

namespace {

constexpr int kCaptureDelayMs = 600;
// How soon a capture that found a command running looks again.
constexpr int kCaptureRetryMs = 50;

// The built-in picture, compiled into the program, decoded like any file
// (on the thread main() started, when it did). Should it ever fail, the
// reason goes to stderr and, once the window is up, to the user: an empty
// grey area must never pass for the picture.
void ShowStartPicture(PictureArea& area, QString& refusal) {
  StartPictureRender r = TakeStartPicture(area.ImageWidth(), area.ImageHeight());
  if (!r.decoded) {
    if (r.error.empty()) r.error = "aucun octet";
    std::fprintf(stderr, "quorvel : l'image intégrée ne peut être décodée : %s\n", r.error.c_str());
    refusal = QStringLiteral("L'image intégrée est illisible : le programme est mal construit.\n") +
              QString::fromStdString(r.error);
    area.SetLoadedPicture(QImage());
    return;
  }
  const QImage picture = SurfaceFromDecoded(std::move(r.picture));
  area.SetRenderedPicture(picture, SurfaceFromDecoded(std::move(r.shown)), ScreenFromDecoded(std::move(r.screen)));
}

}  // namespace

TWdMain::TWdMain()
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ownDialogs_(std::make_unique<UserDialogs>()),
      dialogs_(ownDialogs_.get()) {
  setObjectName(QStringLiteral("WdMain"));
  setWindowTitle(QStringLiteral("Quorvel 2.0.9"));
  settingsPath_ = ChooseSettingsFile(QCoreApplication::applicationDirPath(),
                                     QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  client->setFixedSize(942, 692);
  QPalette white = client->palette();
  white.setColor(QPalette::Window, palette::White);
  client->setPalette(white);
  client->setAutoFillBackground(true);
  setCentralWidget(client);
  BuildMenu();
  menuBar()->setFixedHeight(20);
  setFixedSize(942, 712);

  stats_ = new StatisticsPanel(client);
  bar_ = new ImageBar(client);

  QFrame* paImg0 = MakePanel(client, "PaImg0", QRect(0, 34, 658, 658), {}, Bevel::None);
  QFrame* paImg1 = MakePanel(paImg0, "PaImg1", QRect(2, 2, 654, 654), palette::PictureGrey,
                             Bevel::Lowered);
  paImg1->setLineWidth(2);
  picture_ = new PictureArea(paImg1);
  painter_ = std::make_unique<WorkPainter>(*picture_);
  ShowStartPicture(*picture_, startRefusal_);

  pa10_ = MakePanel(client, "Pa10", QRect(658, 34, 192, 592), palette::PanelCream);
  kernel_ = new KernelPanel(pa10_, *this, [this]() -> UserDialogs& { return *dialogs_; });
  file_ = new FilePanel(client);
  fileCommands_ = new FileCommands(this, picture_, file_, stats_, files_,
                                   {[this]() -> UserDialogs& { return *dialogs_; }, [this] { ResetControls(); },
                                    [this] { StartCaptureTimer(); }});
  // The operation panel's column holds the filters' two groups in its places.
  select_ = new OperationPanel(
      client, *this,
      {[this](QWidget* panel, QRect place) { new MedianGroup(panel, place, *this); },
       [this](QWidget* panel, QRect place) { new SpeckGroup(panel, place, *this); }});
  new FileDrop(this, fileCommands_);
  NamePictureButtons(this);

  // The other windows; children of this one, so that closing it ends the
  // program. The converter is built when it is first asked for.
  wait_ = new TWdWait(this);
  histo_ = new TWdHisto(this);
  aide_ = new TWdAide(this);

  // The pixel inspector over the picture area and the hue chart.
  inspector_ = new InspectorPanel(
      pa10_, bar_->ColourWordField(),
      [this](int32_t source) -> const QImage& {
        return source == InspectorPanel::HueChartSource ? histo_->HueChart()->Picture() : picture_->Shown();
      });
  connect(picture_, &PictureArea::MouseMoved, inspector_, &InspectorPanel::Img1MouseMove);
  connect(histo_->HueChart(), &HistogramImage::MouseMoved, inspector_, &InspectorPanel::ImgHistoHMouseMove);

  Timer1.setSingleShot(true);
  Timer1.setTimerType(Qt::PreciseTimer);
  Timer1.setInterval(kCaptureDelayMs);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // The top bar is not locked during an operation either.
  bar_->ConnectCommands({[this] { RecallOriginal(); }, [this] { SpdMemClick(); },
                         [this](bool on) { CkMemChange(on); }, [this] { histo_->Toggle(); }});

  undo_ = std::make_unique<PictureUndo>(PictureUndo::Parts{
      *picture_, *file_, *stats_, files_, *this, menuBar()->findChild<QAction*>(QStringLiteral("MenuItemAnnuler")),
      menuBar()->findChild<QAction*>(QStringLiteral("MenuItemRetablir")), [this] { return closing_; }});

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->geometry();
    move(desk.x() + (desk.width() - width()) / 2, desk.y() + (desk.height() - height()) / 2);
  }
  setEnabled(false);  // no input until the start timer has run
}

TWdMain::~TWdMain() = default;

void TWdMain::BuildMenu() {
  MenuHandlers handlers;
  // The menu is never locked: every entry but "&Quitter" is a command, and
  // one chosen while another runs is ignored. Quitting ends the running one.
  handlers.open = [this] { fileCommands_->OpenImage(); };
  handlers.save = [this] { fileCommands_->SaveImage(); };
  handlers.undo = [this] { undo_->Undo(); };
  handlers.redo = [this] { undo_->Redo(); };
  handlers.copy = [this] { CopyImage(); };
  handlers.paste = [this] { PasteImage(); };
  handlers.quit = [this] { close(); };
  handlers.help = [this] { ShowHelp(); };
  handlers.converter = [this] { WdConvert()->ShowCentred(); };
  handlers.isolateChannels = [this](ChannelMask kept) { select_->IsolateChannelsClick(kept); };
  // Gradients and charts run outside the frame, with the menu and panels
  // enabled; being commands keeps another one started from their event pump
  // out. They are never memorised automatically.
  handlers.gradient = [this](int entry) {
    if (GradientEntry(*this, entry)) ComputeStatistics(StatisticsOf::Work);
  };
  handlers.chart = [this](int entry) {
    if (ColourChart(*this, entry)) ComputeStatistics(StatisticsOf::Work);
  };
  handlers.diagram = [this](int kind) { DrawChromaticityDiagram(*this, *picture_, kind); };
  BuildMainMenu(menuBar(), handlers);
}

// ---- the frame's host ----

bool TWdMain::ProcessEvents() {
  // With nothing pending the pump returns at once; anything that arrives
  // wakes the next row's pump.
  wait_->ShowIfDue();
  if (pending_.Pending()) {
    QCoreApplication::processEvents();
    pending_.AfterPass();
  }
  return !closing_;
}

void TWdMain::SetControlsEnabled(bool enabled) {
  // While the window is in use a lock switches the panels' input off but
  // holds back their repaint in the disabled look: that repaint cost more
  // than the operation itself (3.5 ms of a 12 ms click), and under an
  // operation of a few milliseconds it was only a flicker. The unlock lets
  // them repaint once. At start-up the whole window is disabled and the
  // panels lock as any widget does.
  QWidget* const panels[] = {file_, select_, pa10_};
  if (!enabled && !quietLock_ && isEnabled() && isVisible()) {
    quietLock_ = true;
    for (QWidget* panel : panels) panel->setUpdatesEnabled(false);
  }
  file_->setEnabled(enabled);
  select_->setEnabled(enabled);
  pa10_->setEnabled(enabled);
  kernel_->SetPresetsEnabled(enabled);
  if (enabled && quietLock_) {
    quietLock_ = false;
    for (QWidget* panel : panels) panel->setUpdatesEnabled(true);
  }
}

int32_t TWdMain::ImageWidth() { return picture_->ImageWidth(); }
int32_t TWdMain::ImageHeight() { return picture_->ImageHeight(); }
void TWdMain::ShowProgress() { wait_->ShowCentredSoon(); }
void TWdMain::SetProgressCell(int32_t cell, uint32_t colour) { wait_->SetCell(cell, colour); }
void TWdMain::HideProgress() { wait_->HideProgress(); }

// ---- transfers between the picture area and the buffers ----

JobEnd TWdMain::CaptureImage() {
  const QImage shown = picture_->Shown();  // kept alive if a nested command redraws
  if (shown.isNull()) return JobEnd::Done;
  return ::CaptureImage(SurfaceRow(shown, 0), SurfaceStride(shown), shown.width(), shown.height(), *this);
}

void TWdMain::RowFinished(int32_t y, int32_t w) { painter_->RowFinished(y, w); }

// Under a command no other can reach the buffers from the rows' event pumps.
int32_t TWdMain::RowThreads() { return CommandGuard::Running() ? CrewSize() : 1; }

void TWdMain::PaintBuffer(int32_t w, int32_t h) { painter_->Paint(w, h); }

void TWdMain::RecallOriginal() {
  ResetControls();
  const int32_t w = ImageWidth(), h = ImageHeight();
  if (w > 0 && h > 0) {
    RecallOriginalBuffers(w, h);
    for (int32_t y = 0; y < h; ++y) {
      int width = 0;
      if (uint32_t* row = picture_->ShownRowForWriting(y, width)) PaintOriginalRow(row, y, qMin(w, width));
    }
    picture_->RepaintShown(w, h);
  }
  ComputeStatistics(StatisticsOf::Original);
}

void TWdMain::ResetControls() {
  kernel_->ResetControls();
  select_->ResetControls();
}

void TWdMain::ComputeStatistics(StatisticsOf buffer) { MeasureStatistics(buffer); }

JobEnd TWdMain::MeasureStatistics(StatisticsOf buffer) {
  undo_->NoteStatistics(buffer);
  Statistics s;
  const JobEnd end = MeasureImage(BufferOf(buffer), ImageWidth(), ImageHeight(), *this, s);
  stats_->ShowStatistics(s);
  histo_->DrawHistograms(s.hueCounts, s.satCounts, s.lightCounts);
  return end;
}

bool TWdMain::AutoMemoriseOn() { return bar_->AutoMemoriseOn(); }

void TWdMain::MemoriseResult() {
  ResetControls();
  SetControlsEnabled(false);
  CopyWorkToMem();
  SetControlsEnabled(true);
}

void TWdMain::SpdMemClick() { MemoriseResult(); }

void TWdMain::CkMemChange(bool checked) {
  if (checked) MemoriseResult();
  bar_->ShowAutoMemorise(checked);
}

// ---- start, timer and closing ----

void TWdMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void TWdMain::FormShow() {
  setFixedSize(942, 712);
  aide_->SetSkipAtStart(false);
  LoadSettings();
  const QString folder = DialogStartFolder(QCoreApplication::applicationDirPath(),
                                          QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
  files_.openFolder = QFile::encodeName(folder).toStdString();
  files_.saveFolder = files_.openFolder;
  files_.saveCounter = 2;
  files_.currentFileName = "Oiseau.jpg";
  file_->ShowFileName(QString::fromStdString(files_.currentFileName));
  stats_->ShowSize(ImageWidth(), ImageHeight());
  ResetControls();
  SetControlsEnabled(false);
  ProgressStart(*this);
  StartCaptureTimer();
  if (!startFile_.empty()) fileCommands_->OpenPath(startFile_, &startRefusal_);
}

void TWdMain::StartCaptureTimer() {
  undo_->AwaitCapture();
  Timer1.start(kCaptureDelayMs);
}

void TWdMain::Timer1Timer() {
  Timer1.stop();
  // The capture is a command of its own (inside another it would change the
  // buffers an operation is reading); it waits for the running one to end.
  if (!RunCommand([this] { CaptureStart(); })) Timer1.start(kCaptureRetryMs);
}

void TWdMain::CaptureStart() {
  // An operation run during the wait after an open painted the previous
  // image over the new one; the capture takes the picture that was opened.
  picture_->ShowLoadedPicture();
  // The program closing during the capture or the statistics ends the start here.
  if (CaptureImage() == JobEnd::Stopped) return;
  if (MeasureStatistics(StatisticsOf::Original) == JobEnd::Stopped) return;
  undo_->Captured();
  setEnabled(true);
  histo_->PlaceHistogramWindow();
  SetControlsEnabled(true);
  if (!startRefusal_.isEmpty()) dialogs_->ShowError(this, std::exchange(startRefusal_, QString()));
  if (!aide_->SkipAtStart()) ShowHelp();
}

void TWdMain::RunStartTimerNow() {
  if (Timer1.isActive()) Timer1Timer();
}

void TWdMain::closeEvent(QCloseEvent* event) {
  if (!closing_) FormClose();
  event->accept();
}

void TWdMain::FormClose() {
  closing_ = true;
  Timer1.stop();
  SaveSettings();
}

void TWdMain::LoadSettings() {
  if (ReadAideSetting(QFile::encodeName(settingsPath_).toStdString()))
    aide_->SetSkipAtStart(true);
}

void TWdMain::SaveSettings() {
  // Said where the user started the program, without holding up the closing.
  if (!WriteAideSetting(QFile::encodeName(settingsPath_).toStdString(), aide_->SkipAtStart()))
    qWarning("Quorvel : le réglage n'a pas pu être enregistré dans %s", qPrintable(settingsPath_));
}

void TWdMain::ShowHelp() {
  if (!aide_->isVisible()) aide_->FormShow();
  aide_->show();
  aide_->raise();
  // The capture after an open can bring the help window back while a dialog
  // or a message box is up: the dialog stays on top.
  if (QWidget* modal = QApplication::activeModalWidget()) modal->raise();
}

TWdConvert* TWdMain::WdConvert() {
  if (!convert_) convert_ = new TWdConvert(this);
  return convert_;
}

void TWdMain::SetDialogs(UserDialogs* dialogs) { dialogs_ = dialogs ? dialogs : ownDialogs_.get(); }

// ---- undo, redo, copy and paste ----

const PictureHistory& TWdMain::History() const { return undo_->History(); }

void TWdMain::CopyImage() {
  if (QMimeData* mime = ShownPictureMime(picture_->Shown())) QGuiApplication::clipboard()->setMimeData(mime);
}

void TWdMain::PasteImage() {
  OpenedPicture opened;
  PictureColour colour;
  QString refusal;
  if (!OpenClipboardPicture(QGuiApplication::clipboard()->mimeData(), opened, colour, refusal)) {
    dialogs_->ShowError(this, FailureText(QStringLiteral("Impossible de coller l'image"), refusal));
    return;
  }
  undo_->ShowPasted([&] {
    fileCommands_->ShowOpened(QString::fromUtf8(PastedPictureName), PastedPictureName, opened, colour);
  });
  if (colour.verdict == PictureColour::Verdict::Damaged)
    dialogs_->ShowError(this, FailureText(QStringLiteral("Profil de couleur ignoré dans l'image collée"),
                                          QStringLiteral("Le profil de couleur intégré à l'image est endommagé : "
                                                         "elle est montrée comme une image sRGB, sans conversion.")));
}
