#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "ui/document/shown_passes.h"

namespace kestrovan::ui {

class ShownDocument;

// Which pass the shown frame belongs to, for the status line: the
// document's passes read when first asked for after a change, then kept. A
// frame several stations received is in the first of their passes (by AOS).
class PassOfFrame {
 public:
  // The passes are read again at the next question.
  void Forget();
  // Frame n's pass in `document`, if it is in one.
  const ShownPass* Of(ShownDocument& document, int n);

 private:
  std::optional<ShownPasses> passes_;
  std::vector<int> passOf_;  // per frame number - 1: the pass's index, or -1
};

// How the status line names a pass: "pass 3 of DK0KSV, AOS 10:02:10", "pass
// 1, AOS 10:14:00" for a log's station nobody named, "pass 2, BusTime
// 1209400 s" for a pass found by BusTime.
QString PassNoteText(const ShownPass& pass);

}  // namespace kestrovan::ui
