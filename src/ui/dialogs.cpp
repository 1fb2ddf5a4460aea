// The real dialogs: Qt's file dialogs and its standard error box.
#include "ui/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

QString UserDialogs::ChooseOpenFile(QWidget* parent, const QString& folder, const QString& proposed,
                                    const QString& filter) {
  QFileDialog dialog(parent, QString(), folder, filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString UserDialogs::ChooseSaveFile(QWidget* parent, const QString& folder, const QString& proposed) {
  QFileDialog dialog(parent, QString(), folder);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void UserDialogs::ShowError(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, QString(), message);
}
