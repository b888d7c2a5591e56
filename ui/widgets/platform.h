#pragma once

#include <QString>

class QWidget;

namespace kestrovan::ui {

// What the windows need of the desktop beyond plain widgets. The program uses
// QtPlatform; tests hand in their own to choose files, see the shell targets
// and keep modal message boxes out of the way.
class Platform {
 public:
  virtual ~Platform() = default;

  // The Open dialog for a telemetry log, showing the folder of `currentLog`
  // (the log open now, "" for none) with it chosen; an empty text when
  // cancelled.
  virtual QString ChooseLogFile(QWidget* parent, const QString& currentLog) = 0;
  // The Open dialog for a mission archive, showing `folder` ("" for the
  // working folder) with no file chosen: a log's name there would make Enter
  // open a log as an archive. Its Server... button asks for a server's URL
  // instead (`folder` may be one: the URL asked for last), which it gives
  // back. By default the log's dialog.
  virtual QString ChooseArchiveFile(QWidget* parent, const QString& folder) {
    return ChooseLogFile(parent, folder);
  }

  // The Open dialog for a limits file, likewise; by default the log's.
  virtual QString ChooseLimitsFile(QWidget* parent, const QString& current) {
    return ChooseLogFile(parent, current);
  }

  // The Save dialog: the chosen path, or "" when cancelled. `suggested` is
  // the proposed path, `filters` as Qt writes them ("CSV Files (*.csv)",
  // several joined by ";;"). The filter the user left chosen goes to
  // `chosenFilter` when given. A desktop without one saves nothing.
  virtual QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                                 const QString& filters, QString* chosenFilter);

  // Hands a web or "mailto:" address to the desktop's default handler;
  // false when the desktop has none to take it (no browser, no mail program).
  virtual bool ShellOpen(const QString& target) = 0;

  // The hourglass while a log is decoded (on), the normal pointer after (off).
  virtual void SetWaitPointer(bool on) = 0;

  // A warning the user has to acknowledge; its text can be selected and
  // copied (it names files and addresses).
  virtual void Warn(QWidget* parent, const QString& title, const QString& text) = 0;

  // Ends the program once control returns to the event loop.
  virtual void EndProgram() = 0;

  // Asks for the user's attention to `window` (the task bar entry flashes)
  // without taking the keyboard: something happened they must see.
  virtual void Alert(QWidget* window);
};

class QtPlatform final : public Platform {
 public:
  QString ChooseLogFile(QWidget* parent, const QString& currentLog) override;
  QString ChooseArchiveFile(QWidget* parent, const QString& folder) override;
  QString ChooseLimitsFile(QWidget* parent, const QString& current) override;
  QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                         const QString& filters, QString* chosenFilter) override;
  bool ShellOpen(const QString& target) override;
  void SetWaitPointer(bool on) override;
  void Warn(QWidget* parent, const QString& title, const QString& text) override;
  void EndProgram() override;

 private:
  bool waitShown_ = false;
};

}  // namespace kestrovan::ui
