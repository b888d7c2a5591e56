#pragma once

#include <optional>
#include <vector>

namespace kestrovan::ui {

// Which channels the chart shows, and which of them is the chosen one: the
// one whose option button is on and whose value box is yellow. It is one
// state, so that the buttons, the yellow box and the chart always agree.
//
// Until a channel is chosen the chart shows channel 0 and no button is on.
// A choice holds across runs: after Reload, Open or a rotation of the
// followed log the chart shows the same channels again.
class ChartChoice {
 public:
  explicit ChartChoice(int maxChannels) : maxChannels_(maxChannels) {}

  enum class Change { Changed, Unchanged, Full };

  // An option button's click: channel k alone, chosen.
  void Choose(int k);
  // Ctrl+click: adds channel k as a further series or takes it away (one
  // stays at least; Full when the chart holds no more). Taking away the
  // chosen channel makes the next one chosen.
  Change Toggle(int k);

  const std::vector<int>& Channels() const { return channels_; }
  // The channel the window highlights; none before any choice.
  std::optional<int> Chosen() const;

 private:
  int maxChannels_;
  std::vector<int> channels_{0};
  bool chosen_ = false;
};

}  // namespace kestrovan::ui
