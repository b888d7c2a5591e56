#include "ui/window/window_input.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace kestrovan::ui {

namespace {

// The one local file a drag carries, or "". A folder, a FIFO or a device is
// refused before anything changes: it is no log. A file that is not there
// is taken, so that the warning names it as the Open dialog's choice would.
QString DroppedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return QString();
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return QString();
  const QString path = urls.front().toLocalFile();
  const QFileInfo file(path);
  if (file.exists() && !file.isFile()) return QString();
  return path;
}

}  // namespace

FrameStepKeys::FrameStepKeys(QWidget* window, QScrollBar* bar, std::function<bool()> haveFrames,
                             std::function<void()> escape)
    : QObject(window),
      window_(window),
      bar_(bar),
      haveFrames_(std::move(haveFrames)),
      escape_(std::move(escape)) {
  // The keys must reach the window whichever control has the focus, a text
  // box that would move its cursor included: watch every event of the
  // application and act on those of this window.
  qApp->installEventFilter(this);
}

bool FrameStepKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != window_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  if (key->key() == Qt::Key_Escape) {
    escape_();
    return true;
  }
  if (!bar_->isEnabled() || !haveFrames_()) return false;
  int target = bar_->value();
  switch (key->key()) {
    case Qt::Key_Left:
      target -= 1;
      break;
    case Qt::Key_Right:
      target += 1;
      break;
    case Qt::Key_PageUp:
      target -= kPageFrames;
      break;
    case Qt::Key_PageDown:
      target += kPageFrames;
      break;
    case Qt::Key_Home:
      target = bar_->minimum();
      break;
    case Qt::Key_End:
      target = bar_->maximum();
      break;
    default:
      return false;
  }
  bar_->setValue(std::clamp(target, bar_->minimum(), bar_->maximum()));
  return true;
}

ChannelRowClicks::ChannelRowClicks(QObject* parent, std::function<void(int)> select,
                                   std::function<void(int)> toggleInChart)
    : QObject(parent), select_(std::move(select)), toggleInChart_(std::move(toggleInChart)) {}

void ChannelRowClicks::Watch(QWidget* control, int channel, bool isLabel) {
  watched_[control] = {channel, isLabel};
  control->installEventFilter(this);
}

bool ChannelRowClicks::eventFilter(QObject* watched, QEvent* event) {
  const auto found = watched_.find(watched);
  if (found == watched_.end()) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick) {
    return false;
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const bool ctrl = (mouse->modifiers() & Qt::ControlModifier) != 0;
  const Watched& w = found->second;
  if (ctrl) {
    // The press acts; the release must not click the option button.
    if (type == QEvent::MouseButtonPress) toggleInChart_(w.channel);
    return true;
  }
  if (w.isLabel && type == QEvent::MouseButtonRelease) {
    select_(w.channel);
    return true;
  }
  return false;
}

LogDrop::LogDrop(QWidget* window, std::function<void(const QString&)> open)
    : QObject(window), open_(std::move(open)) {
  window->setAcceptDrops(true);
  window->installEventFilter(this);
}

bool LogDrop::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (DroppedFile(drag->mimeData()).isEmpty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = DroppedFile(drop->mimeData());
      if (path.isEmpty()) return false;
      drop->acceptProposedAction();
      open_(path);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kestrovan::ui
