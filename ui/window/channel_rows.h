#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

#include "decoder/decoder.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStyle;
class QWidget;

namespace kestrovan::ui {

// The 30 channel rows of the main window in their seven groups: per channel
// an option button (Option1(i)), its name (Label1(i)), its value box
// (Text1(i)) and its unit (Label2(i)). The rows show one frame's values, in
// grey for the channels the frame does not carry, and highlight the chosen
// channel: its button on and its box yellow.
class ChannelRows final : public QObject {
  Q_OBJECT
 public:
  // Builds the groups and rows in `client`; the groups draw their frames
  // with `groupStyle`.
  ChannelRows(QWidget* client, QStyle* groupStyle, QObject* parent);

  // Channel names and units back into the labels; empties the value boxes of
  // channels 0 and 1.
  void ResetCaptions();

  // The values of `frame`. `inLog` is false for a position beyond the log's
  // frames (its record is empty): the boxes show it without explanations.
  void ShowFrame(const kestrovan::FrameRecord& frame, bool inLog, char decimalSeparator);

  // Channel k of the frame shown is beyond its limits: its value in red or
  // amber (the box's background stays) and `verdict` first in its tooltip.
  // Call after ShowFrame, which shows every value as it is without limits.
  void MarkBeyondLimits(int channel, bool red, const QString& verdict);
  // `note` first in channel k's tooltip, its value as it is: why a value
  // past a limit is not coloured (its run is too short yet, or the frame is
  // not whole and not judged).
  void NoteLimits(int channel, const QString& note);

  // Channel k's button on and its box yellow, every other box white; with
  // none, nothing is highlighted.
  void Highlight(std::optional<int> channel);

  QRadioButton* Button(int channel) const { return buttons_[Index(channel)]; }
  QLabel* NameLabel(int channel) const { return names_[Index(channel)]; }

 signals:
  // An option button was clicked (also the one already on).
  void ButtonClicked(int channel);

 private:
  static std::size_t Index(int channel) { return static_cast<std::size_t>(channel); }

  QButtonGroup* buttonGroup_;
  std::array<QRadioButton*, kChannelCount> buttons_{};
  std::array<QLabel*, kChannelCount> names_{};
  std::array<QLineEdit*, kChannelCount> values_{};
  std::array<QLabel*, kChannelCount> units_{};
  // Value boxes keep a text box's own background until a channel is chosen.
  bool highlighted_ = false;
};

}  // namespace kestrovan::ui
