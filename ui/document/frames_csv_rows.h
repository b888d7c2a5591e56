#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "decoder/frame.h"
#include "decoder/frame_receipt.h"
#include "limits/frame_levels.h"
#include "limits/limit_set.h"

namespace kestrovan::ui {

// The rows of the frames CSV the window exports, the bytes the batch
// decoder's --csv writes: with limits in force, the Limits column of
// --csv --limits too, each frame's cell from the same episodes the window
// colours its values by.
class FramesCsvRows {
 public:
  FramesCsvRows() = default;
  FramesCsvRows(std::shared_ptr<const kestrovan::LimitSet> limits,
                std::shared_ptr<const kestrovan::FrameLevels> levels);

  std::string Header() const;
  // Frame `number` (1-based, its number in the document) as the CSV's row.
  void Append(std::string& csv, std::uint64_t number, const kestrovan::FrameRecord& frame,
              const kestrovan::FrameReceipt& receipt) const;

 private:
  std::shared_ptr<const kestrovan::LimitSet> limits_;
  std::shared_ptr<const kestrovan::FrameLevels> levels_;
};

}  // namespace kestrovan::ui
