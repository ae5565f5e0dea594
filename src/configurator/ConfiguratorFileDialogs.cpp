/*
 * Builds and runs the configurator's open and save dialogs. MakeConfiguratorFileDialog configures
 * a toolkit-drawn QFileDialog that starts in the current directory. RunDialog shows it modally,
 * deletes it afterwards and returns the first selected path, or an empty string on cancel. The
 * TWidgetFileDialogs methods differ only in the save flag they pass.
 */
#include "configurator/ConfiguratorFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <memory>

QFileDialog* MakeConfiguratorFileDialog(QWidget* parent, bool save, const QString& title, const QString& filter,
                                        const QString& suffix) {
  auto* dialog = new QFileDialog(parent, title, QDir::currentPath(), filter);
  // The toolkit's own dialog: its texts come from the Russian translation.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setOption(QFileDialog::ReadOnly, false);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts names that do not exist yet, while opening allows only existing files.
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Saving over an existing file asks nothing.
  if (save) dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  // The suffix is appended when a typed name has none.
  dialog->setDefaultSuffix(suffix);
  return dialog;
}

namespace {
QString RunDialog(QWidget* parent, bool save, const QString& title, const QString& filter, const QString& suffix) {
  // The dialog is deleted when RunDialog returns, not left waiting for its parent to be destroyed.
  std::unique_ptr<QFileDialog> dialog(MakeConfiguratorFileDialog(parent, save, title, filter, suffix));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().first();
}
}  // namespace

QString TWidgetFileDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& suffix) {
  return RunDialog(parent, false, title, filter, suffix);
}

QString TWidgetFileDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& suffix) {
  return RunDialog(parent, true, title, filter, suffix);
}
