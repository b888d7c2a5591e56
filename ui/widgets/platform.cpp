/*
 * Carries out the desktop services with Qt's file dialogs, input dialog, message box and cursor;
 * the base Platform's defaults for saving and alerting are defined here too. ChooseArchiveFile
 * adds a Server... button to Qt's own file dialog, which leads to a typed URL instead of a file.
 * SetWaitPointer tracks whether it has pushed an override cursor, so its calls stay balanced.
 */
#include "ui/widgets/platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "location/archive_location.h"

namespace kestrovan::ui {

QString QtPlatform::ChooseLogFile(QWidget* parent, const QString& currentLog) {
  const QString textFiles = QStringLiteral("Text Files (*.txt)");
  // Passed by pointer so the dialog starts on the text-file filter.
  QString selectedFilter = textFiles;
  // A file's path opens the dialog in its folder with the file chosen.
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), currentLog,
                                      textFiles + QStringLiteral(";;All Files (*)"),
                                      &selectedFilter);
}

namespace {

// The URL of an archive on a server, typed (it has no file to choose); the
// password is never asked: libpq finds it. "" when cancelled.
QString AskArchiveUrl(QWidget* parent, const QString& current) {
  bool ok = false;
  const QString url = QInputDialog::getText(
      parent, QStringLiteral("Open Archive"),
      QStringLiteral("Archive on a PostgreSQL server, as postgresql://user@host/database\n"
                     "(the password comes from ~/.pgpass, PGPASSWORD or a service file):"),
      QLineEdit::Normal, current, &ok);
  // Surrounding spaces are dropped from the typed URL; Cancel gives an empty string even when text
  // was typed.
  return ok ? url.trimmed() : QString();
}

}  // namespace

QString QtPlatform::ChooseArchiveFile(QWidget* parent, const QString& folder) {
  const QString archives = QStringLiteral("Mission Archives (*.sqlite *.db)");
  // When the last location is a server URL, the file dialog opens in the working folder, and the
  // URL is offered again in the Server prompt.
  const bool server = kestrovan::Locate(kestrovan::BytePath(folder.toStdString())).OnServer();
  QFileDialog dialog(parent, QStringLiteral("Open Archive"), server ? QString() : folder,
                     archives + QStringLiteral(";;All Files (*)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.selectNameFilter(archives);
  // Qt's own dialog takes one more button: an archive on a server.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A result code distinct from QDialog::Rejected (0) and QDialog::Accepted (1).
  constexpr int kServerChosen = 2;
  auto* serverButton = new QPushButton(QStringLiteral("Server..."), &dialog);
  // The button is placed in a new row only when the non-native dialog's layout is a grid;
  // otherwise it exists but sits in no layout.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(serverButton, grid->rowCount(), 0, 1, 1, Qt::AlignLeft);
  }
  // The cast reaches QDialog's public done(), which still dispatches to the file dialog's own
  // override and ends exec() with the server code.
  QObject::connect(serverButton, &QPushButton::clicked, &dialog,
                   [&dialog] { static_cast<QDialog&>(dialog).done(kServerChosen); });
  const int result = dialog.exec();
  if (result == kServerChosen) return AskArchiveUrl(parent, server ? folder : QString());
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

QString QtPlatform::ChooseLimitsFile(QWidget* parent, const QString& current) {
  const QString limits = QStringLiteral("Limits Files (*.toml)");
  QString selectedFilter = limits;
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Limits"), current,
                                      limits + QStringLiteral(";;All Files (*)"), &selectedFilter);
}

void Platform::Alert(QWidget* window) {
  QApplication::alert(window);
}

// Without a save dialog every save is cancelled: an empty path, and chosenFilter is left
// untouched.
QString Platform::ChooseSaveFile(QWidget*, const QString&, const QString&, const QString&,
                                 QString*) {
  return QString();
}

QString QtPlatform::ChooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                                   const QString& filters, QString* chosenFilter) {
  return QFileDialog::getSaveFileName(parent, title, suggested, filters, chosenFilter);
}

bool QtPlatform::ShellOpen(const QString& target) {
  return QDesktopServices::openUrl(QUrl(target));
}

void QtPlatform::SetWaitPointer(bool on) {
  // A repeated call with the same state does nothing, so each setOverrideCursor is matched by
  // exactly one restore.
  if (on == waitShown_) return;
  waitShown_ = on;
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void QtPlatform::Warn(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}

void QtPlatform::EndProgram() {
  // The windows are closed first, so each gets its close event before the event loop is told to
  // quit.
  QApplication::closeAllWindows();
  QApplication::quit();
}

}  // namespace kestrovan::ui
