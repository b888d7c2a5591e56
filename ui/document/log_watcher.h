#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace kestrovan::ui {

// Tells when to look at a followed log again: whenever the file system
// reports a change of the log or of its folder (a new file under its name),
// and at least once a second, since not every file system reports changes
// and a half-written last line is taken after a quiet while. No handle on the
// log stays open between looks.
class LogWatcher : public QObject {
  Q_OBJECT
 public:
  explicit LogWatcher(QObject* parent = nullptr);

  void Watch(const QString& path);
  void Stop();
  bool Watching() const { return timer_.isActive(); }

 signals:
  void LookAgain();

 private:
  void Rearm();

  QString path_;
  QFileSystemWatcher watcher_;
  QTimer timer_;
};

}  // namespace kestrovan::ui
