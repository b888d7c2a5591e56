#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "decoder/file_path.h"
#include "limits/limit_set.h"

class QFileSystemWatcher;

namespace kestrovan::ui {

// The limits the window judges values by: none, or those of one limits
// file, read again whenever the file changes on disk. A file that is wrong
// (or that cannot be read) leaves the limits in force as they were.
class LimitsInForce final : public QObject {
  Q_OBJECT
 public:
  explicit LimitsInForce(QObject* parent);

  // Reads `path` and judges by its limits from now on, watching the file.
  // Returns why it cannot ("PATH:LINE:COLUMN: reason", "PATH: reason"),
  // and then changes nothing; "" when it could.
  QString Use(const kestrovan::BytePath& path);
  // No limits: the window shows values as it does without.
  void Drop();

  // The limits in force, null for none; a new object whenever they change.
  const std::shared_ptr<const kestrovan::LimitSet>& Limits() const { return limits_; }
  // Their file, "" without limits.
  const kestrovan::BytePath& Path() const { return path_; }

 signals:
  // Other limits are in force, or none.
  void Changed();
  // The file changed on disk and cannot be used now: `error` says why.
  void Refused(const QString& error);

 private:
  void Watch();
  void Reread();

  std::shared_ptr<const kestrovan::LimitSet> limits_;
  kestrovan::BytePath path_;
  QFileSystemWatcher* watcher_ = nullptr;
  // Editors write a file in steps (cut, write, rename): it is read once they
  // are done.
  QTimer settle_;
};

}  // namespace kestrovan::ui
