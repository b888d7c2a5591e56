#include "ui/window/chart_choice.h"

#include <algorithm>

namespace kestrovan::ui {

void ChartChoice::Choose(int k) {
  channels_ = {k};
  chosen_ = true;
}

ChartChoice::Change ChartChoice::Toggle(int k) {
  const auto found = std::find(channels_.begin(), channels_.end(), k);
  if (found != channels_.end()) {
    if (channels_.size() == 1) return Change::Unchanged;
    // The first channel is the chosen one: when it goes, the next takes its
    // place, highlighted.
    if (found == channels_.begin()) chosen_ = true;
    channels_.erase(found);
    return Change::Changed;
  }
  if (channels_.size() >= static_cast<std::size_t>(maxChannels_)) return Change::Full;
  channels_.push_back(k);
  return Change::Changed;
}

std::optional<int> ChartChoice::Chosen() const {
  if (!chosen_) return std::nullopt;
  return channels_.front();
}

}  // namespace kestrovan::ui
