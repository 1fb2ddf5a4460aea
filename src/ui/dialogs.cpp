// The real dialogs: Qt's file dialogs and its standard error box.
#include "ui/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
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
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const qsizetype open = type.indexOf(QLatin1String("(*.")), close = type.indexOf(QLatin1Char(')'), open);
    if (!field || open < 0 || close < 0) return;
    const QStringList suffixes = type.mid(open + 2, close - open - 2).split(QLatin1Char(' '));
    const QString wanted = suffixes.first().mid(1);  // ".png"
    QString name = field->text();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return;
    const QString suffix = name.mid(dot).toLower();
    static const QStringList known = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe"),
                                      QStringLiteral(".jfif"), QStringLiteral(".png")};
    if (!known.contains(suffix) || suffixes.contains(QLatin1Char('*') + suffix)) return;
    name.replace(dot, name.size() - dot, wanted);
    field->setText(name);
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  if (chosenType) *chosenType = dialog.selectedNameFilter();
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
