// The real dialogs: Qt's file dialogs and its standard error box.
#include "ui/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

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
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().first();
}

QString UserDialogs::ChooseSaveFile(QWidget* parent, const QString& folder, const QString& proposed) {
  QFileDialog dialog(parent, QString(), folder);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(proposed);  // Qt asks before replacing an existing file
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void UserDialogs::ShowError(QWidget* parent, const QString& message) {
  const qsizetype cut = message.indexOf(QLatin1Char('\n'));
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvel"), cut < 0 ? message : message.left(cut),
                  QMessageBox::Ok, parent);
  if (cut >= 0) box.setInformativeText(message.mid(cut + 1));
  box.exec();
}

QString FailureText(const QString& whatFailed, const QString& reason) {
  return reason.isEmpty() ? whatFailed : whatFailed + QLatin1Char('\n') + reason;
}
