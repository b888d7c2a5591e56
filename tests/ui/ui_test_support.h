#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/widgets/platform.h"
#include "ui/window/form1.h"

namespace kestrovan::ui::testing {

// Stands in for the desktop: hands the window the file the test chose and
// records what the window asked of the desktop.
class FakePlatform : public Platform {
 public:
  QString NextFile;                      // what the Open dialog "returns"
  std::vector<QString> OpenDialogLogs;   // the current log each Open dialog was shown
  std::deque<QString> ArchiveChoices;    // what each Open Archive dialog "returns", then ""
  std::vector<QString> ArchiveFolders;   // the folder each Open Archive dialog was shown
  QString NextSaveFile;                  // what a Save dialog "returns"
  QString NextSaveFilter;                // the filter left chosen ("": the first offered)
  std::vector<QString> SaveSuggestions;  // the path each Save dialog proposed
  std::vector<QString> SaveTitles;       // the title of each Save dialog
  std::vector<QString> ShellTargets;     // every address handed to the shell
  bool ShellAccepts = true;              // false: the desktop has no handler for it
  std::vector<bool> PointerChanges;      // true: wait pointer on, false: off
  std::vector<QString> Warnings;         // every warning's text
  int EndProgramCalls = 0;
  int Alerts = 0;                             // how often the window asked for the user's attention
  std::function<void(bool)> OnPointerChange;  // to look at the window mid-run

  QString ChooseLogFile(QWidget*, const QString& currentLog) override {
    OpenDialogLogs.push_back(currentLog);
    return NextFile;
  }
  QString ChooseArchiveFile(QWidget*, const QString& folder) override {
    ArchiveFolders.push_back(folder);
    if (ArchiveChoices.empty()) return QString();
    const QString chosen = ArchiveChoices.front();
    ArchiveChoices.pop_front();
    return chosen;
  }
  QString ChooseSaveFile(QWidget*, const QString& title, const QString& suggested,
                         const QString& filters, QString* chosenFilter) override {
    SaveSuggestions.push_back(suggested);
    SaveTitles.push_back(title);
    if (chosenFilter != nullptr) {
      *chosenFilter =
          NextSaveFilter.isEmpty() ? filters.section(QStringLiteral(";;"), 0, 0) : NextSaveFilter;
    }
    return NextSaveFile;
  }
  bool ShellOpen(const QString& target) override {
    ShellTargets.push_back(target);
    return ShellAccepts;
  }
  void SetWaitPointer(bool on) override {
    PointerChanges.push_back(on);
    if (OnPointerChange) OnPointerChange(on);
  }
  void Warn(QWidget*, const QString&, const QString& text) override { Warnings.push_back(text); }
  void EndProgram() override { ++EndProgramCalls; }
  void Alert(QWidget*) override { ++Alerts; }
};

inline QString Fixture(const char* name) {
  return QStringLiteral(KESTROVAN_FIXTURES "/") + QLatin1String(name);
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
  file.write(bytes);
}

// A control of the window by its form name; fails loudly when it is missing.
template <typename T>
T* Control(const QObject& window, const QString& name) {
  T* control = window.findChild<T*>(name);
  if (control == nullptr) throw std::runtime_error("no control " + name.toStdString());
  return control;
}

// What a box says, whole: a text cut with an ellipsis (the status line)
// holds the whole in its tooltip.
inline QString BoxText(const QObject& window, const QString& name) {
  const QLineEdit* box = Control<QLineEdit>(window, name);
  if (box->text().endsWith(QChar(0x2026)) && !box->toolTip().isEmpty()) return box->toolTip();
  return box->text();
}

inline void Trigger(const QObject& window, const char* action) {
  Control<QAction>(window, QLatin1String(action))->trigger();
}

inline QString Indexed(const char* base, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(index);
}

// The user's locale as the C library sees it (LC_ALL), for as long as it
// lives. A window reads its decimal separator when it is created.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) {
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
    setenv("LC_ALL", name, 1);
  }
  ~ScopedLocale() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  std::optional<std::string> saved_;
};

// A window with a fresh program state, a temporary folder for logs and their
// reports, and the C locale unless a test chooses another.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override { QLocale::setDefault(savedLocale); }

  // A copy of a fixture in the temporary folder, so its report lands there.
  QString Copy(const char* fixture, const QString& name = QString()) {
    const QString path = dir.filePath(name.isEmpty() ? QLatin1String(fixture) : name);
    WriteBytes(path, ReadBytes(Fixture(fixture)));
    return path;
  }

  // File > Open Text File, with `path` chosen in the dialog ("" cancels).
  void Open(const QString& path) {
    platform.NextFile = path;
    Trigger(form, "MenuTextFileOpen");
  }

  QString Text(const QString& name) const { return BoxText(form, name); }

  QLocale savedLocale;
  ScopedLocale cLocale{"C"};
  QTemporaryDir dir;
  FakePlatform platform;
  Form1 form{platform};
};

}  // namespace kestrovan::ui::testing
