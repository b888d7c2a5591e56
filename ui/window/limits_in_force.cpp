/*
 * Holds the limit set read from one file and reads it again when the file or its folder changes.
 * Watcher signals only restart the single-shot settle timer, so a burst of changes leads to one
 * Reread 200 ms after the last. Reread either replaces the set and emits Changed, or emits Refused
 * and keeps the old set.
 */
#include "ui/window/limits_in_force.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include "limits/limits_file.h"
#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

namespace {

constexpr int kSettleMilliseconds = 200;

QString FileName(const kestrovan::BytePath& path) {
  return DisplayText(path.Bytes());
}

}  // namespace

LimitsInForce::LimitsInForce(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, &LimitsInForce::Reread);
  // The file itself, and its folder: an editor that saves by renaming a new
  // file over the old one ends the file's watch.
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
  // A folder change restarts the timer only when the file exists but has dropped out of the file
  // watch, as after a rename over it. Other changes in the folder are ignored.
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    if (!watcher_->files().contains(FileName(path_)) && QFileInfo::exists(FileName(path_))) {
      settle_.start();
    }
  });
}

QString LimitsInForce::Use(const kestrovan::BytePath& path) {
  kestrovan::LimitsRead read = kestrovan::ReadLimitsFile(path);
  // A failed read returns before anything is changed, so the limits, path and watches in force
  // stay as they were.
  if (read.Problem != kestrovan::LimitsProblem::None) return DisplayText(read.Error);
  limits_ = std::make_shared<const kestrovan::LimitSet>(std::move(*read.Limits));
  path_ = path;
  Watch();
  emit Changed();
  return QString();
}

void LimitsInForce::Drop() {
  settle_.stop();
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  const bool had = limits_ != nullptr;
  limits_.reset();
  path_ = {};
  // Changed is emitted only when limits were in force, so dropping when there were none sends no
  // signal.
  if (had) emit Changed();
}

void LimitsInForce::Watch() {
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  const QString file = FileName(path_);
  watcher_->addPath(file);
  watcher_->addPath(QFileInfo(file).absolutePath());
}

void LimitsInForce::Reread() {
  // Without limits in force there is nothing to read again.
  if (limits_ == nullptr) return;
  const QString file = FileName(path_);
  // Gone for now (an editor between two steps): the folder's watch tells
  // when it is back.
  if (!QFileInfo::exists(file)) return;
  // The file is added back to the watch, since a rename over the file ends its watch.
  if (!watcher_->files().contains(file)) watcher_->addPath(file);
  kestrovan::LimitsRead read = kestrovan::ReadLimitsFile(path_);
  if (read.Problem != kestrovan::LimitsProblem::None) {
    emit Refused(DisplayText(read.Error));
    return;
  }
  limits_ = std::make_shared<const kestrovan::LimitSet>(std::move(*read.Limits));
  emit Changed();
}

}  // namespace kestrovan::ui
