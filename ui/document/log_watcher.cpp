/*
 * Raises LookAgain from two sources: a one-second timer that Watch starts, and file-system notices
 * on the log or its folder, each of which first re-adds the watched paths.
 */
#include "ui/document/log_watcher.h"

#include <QFileInfo>

namespace kestrovan::ui {

namespace {
constexpr int kPollMilliseconds = 1000;
}

LogWatcher::LogWatcher(QObject* parent) : QObject(parent) {
  timer_.setInterval(kPollMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &LogWatcher::LookAgain);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
    // A replaced file drops out of the watch list: put it back.
    Rearm();
    emit LookAgain();
  });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    Rearm();
    emit LookAgain();
  });
}

void LogWatcher::Watch(const QString& path) {
  // Stopping first drops the previous log's file and folder, so their notices cannot cause looks
  // at the new log.
  Stop();
  path_ = path;
  Rearm();
  timer_.start();
}

void LogWatcher::Stop() {
  timer_.stop();
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  path_.clear();
}

void LogWatcher::Rearm() {
  if (path_.isEmpty()) return;
  // A missing log is not added; the folder watch notices it appearing, and that notice's Rearm
  // adds it.
  if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) watcher_.addPath(path_);
  const QString folder = QFileInfo(path_).absolutePath();
  if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
}

}  // namespace kestrovan::ui
