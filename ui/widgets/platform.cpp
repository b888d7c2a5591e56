#include "ui/widgets/platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace kestrovan::ui {

QString QtPlatform::ChooseLogFile(QWidget* parent, const QString& currentLog) {
  const QString textFiles = QStringLiteral("Text Files (*.txt)");
  QString selectedFilter = textFiles;
  // A file's path opens the dialog in its folder with the file chosen.
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), currentLog,
                                      textFiles + QStringLiteral(";;All Files (*)"),
                                      &selectedFilter);
}

QString QtPlatform::ChooseArchiveFile(QWidget* parent, const QString& folder) {
  const QString archives = QStringLiteral("Mission Archives (*.sqlite *.db)");
  QString selectedFilter = archives;
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Open Archive"), folder,
                                      archives + QStringLiteral(";;All Files (*)"),
                                      &selectedFilter);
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
  QApplication::closeAllWindows();
  QApplication::quit();
}

}  // namespace kestrovan::ui
