#include "ui/window/frame_navigator.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "decoder/decoder.h"
#include "ui/store/telemetry_store.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/form_controls.h"
#include "ui/widgets/house_style.h"
#include "ui/widgets/text_fitting.h"
#include "ui/widgets/twips.h"
#include "ui/window/window_layout.h"

namespace kestrovan::ui {

FrameNavigator::FrameNavigator(QWidget* client, QObject* parent) : QObject(parent) {
  using namespace layout;
  counter_ = MakeReadOnlyBox(client, QStringLiteral("Text2"),
                             TwipsRect(kCounter.x, kCounter.y, kCounter.width, kCounter.height),
                             UiFont(), kFormGrey, kMenuText);
  counter_->setFrame(false);
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  UseWholeWidth(counter_);

  bar_ = new QScrollBar(Qt::Horizontal, client);
  bar_->setObjectName(QStringLiteral("HScroll1"));
  bar_->setGeometry(TwipsRect(kScrollBar.x, kScrollBar.y, kScrollBar.width, kScrollBar.height));
  // Until the first log sets its range, the bar has the full 16-bit range.
  bar_->setRange(0, 32767);
  bar_->setValue(0);
  bar_->setSingleStep(1);
  bar_->setPageStep(1);
  connect(bar_, &QScrollBar::valueChanged, this, &FrameNavigator::BarMoved);
}

void FrameNavigator::Reset(int frameCount) {
  SetRange(frameCount, 1);
}

void FrameNavigator::Grow(int frameCount) {
  const int position = bar_->value();
  const bool onLastFrame = bar_->isEnabled() && position == bar_->maximum();
  SetRange(frameCount, onLastFrame || position < 1 ? frameCount : position);
}

void FrameNavigator::SetRange(int frameCount, int position) {
  frameCount_ = frameCount;
  {
    // The new range must not show a frame of its own accord.
    const QSignalBlocker block(bar_);
    if (frameCount > 0) {
      bar_->setRange(1, frameCount);
      bar_->setValue(position);
      bar_->setEnabled(true);
    } else {
      bar_->setRange(0, 0);
      bar_->setEnabled(false);
    }
  }
  ShowCounter();
}

void FrameNavigator::SetWideCounter(bool wide) {
  const layout::Box& box = wide ? layout::kWideCounter : layout::kCounter;
  counter_->setGeometry(TwipsRect(box.x, box.y, box.width, box.height));
  // The text it shows, fitted to the new width (none before the first log).
  if (!counter_->text().isEmpty()) ShowCounter();
}

int FrameNavigator::Position() const {
  return bar_->value();
}

void FrameNavigator::GoTo(int frame) {
  bar_->setValue(frame);
}

void FrameNavigator::ShowCounter() {
  ShowFittedText(counter_, CounterText(bar_->value(), frameCount_));
}

void FrameNavigator::BarMoved(int position) {
  // Before the first log the bar reaches 32767, but a log has 999 places
  // (or as many frames as it has); an archive as many as it has.
  if (position <= 0 || position > std::max(frameCount_, kestrovan::kLogFramePlaces)) return;
  ShowCounter();
  emit FrameChosen(position);
}

}  // namespace kestrovan::ui
