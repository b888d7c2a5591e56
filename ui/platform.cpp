/*
 * Converts twip measures to pixels, turns colour values into QColor (palette colours for values
 * with the system flag, red/green/blue bytes otherwise), and sets up the application's font and
 * style. QtPlatform wraps the Qt calls the window needs: the open and save dialogs, opening a
 * target with the desktop, the wait pointer, warnings and quitting. The base
 * Platform::ChooseSaveFile returns an empty path.
 */
#include "ui/platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>
#include <cmath>

namespace kestrovan::ui {

int Px(int twips) {
  // Rounds to the nearest pixel with lround instead of truncating, so a quotient of 2.5 gives 3
  // and -2.5 gives -3.
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

QRect TwipsRect(int x, int y, int width, int height) {
  // Each of the four values is rounded on its own, so the right edge Px(x) + Px(width) can differ
  // by one pixel from Px(x + width).
  return QRect(Px(x), Px(y), Px(width), Px(height));
}

QColor VbColor(std::uint32_t bbggrr) {
  constexpr std::uint32_t kSystemColour = 0x80000000u;
  // With the high bit set, only the low byte counts and picks a palette role; the bits between
  // them are ignored.
  if ((bbggrr & kSystemColour) != 0) {
    // The system colours the windows use: a text box's background (5) and
    // the menu text (7).
    switch (bbggrr & 0xFF) {
      case 5:
        return QApplication::palette().color(QPalette::Base);
      case 7:
        return QApplication::palette().color(QPalette::WindowText);
      default:
        // Any other system index falls back to the window background.
        return QApplication::palette().color(QPalette::Window);
    }
  }
  // Red is the low byte, green the next and blue the third: 0x00FF8000 gives red 0x00, green 0x80
  // and blue 0xFF.
  return QColor(static_cast<int>(bbggrr & 0xFF), static_cast<int>((bbggrr >> 8) & 0xFF),
                static_cast<int>((bbggrr >> 16) & 0xFF));
}

QFont UiFont(double points, bool bold, bool underline) {
  QFont font(QStringLiteral("Liberation Sans"));
  // The style hint lets font matching pick another sans-serif face when the named family is not
  // installed.
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

void ApplyHouseStyle(QApplication& app) {
  QApplication::setStyle(QStringLiteral("Fusion"));
  app.setFont(UiFont());
}

QString QtPlatform::ChooseLogFile(QWidget* parent) {
  const QString textFiles = QStringLiteral("Text Files (*.txt)");
  // Starting the selected filter at the text filter makes the dialog open on text files, with All
  // Files as the other choice.
  QString selectedFilter = textFiles;
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), QString(),
                                      textFiles + QStringLiteral(";;All Files (*)"),
                                      &selectedFilter);
}

QString Platform::ChooseSaveFile(QWidget*, const QString&, const QString&, const QString&) {
  // An empty path is what QFileDialog also returns when the user cancels.
  return QString();
}

QString QtPlatform::ChooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                                   const QString& filters) {
  return QFileDialog::getSaveFileName(parent, title, suggested, filters);
}

bool QtPlatform::ShellOpen(const QString& target) {
  return QDesktopServices::openUrl(QUrl(target));
}

void QtPlatform::SetWaitPointer(bool on) {
  // Qt stacks override cursors, so the flag keeps each set matched by one restore: a second "on"
  // in a row would otherwise need two restores before the pointer came back.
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
  // Mouse and keyboard selection lets the user copy the message text.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}

void QtPlatform::EndProgram() {
  // Windows are closed before the event loop is told to quit.
  QApplication::closeAllWindows();
  QApplication::quit();
}

}  // namespace kestrovan::ui
