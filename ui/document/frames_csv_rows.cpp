/*
 * Writes the window's frames CSV: a header and one row per frame, with a Limits column title and
 * cell added only when a limit set was given.
 */
#include "ui/document/frames_csv_rows.h"

#include "report/csv.h"
#include "report/limit_texts.h"

namespace kestrovan::ui {

FramesCsvRows::FramesCsvRows(std::shared_ptr<const kestrovan::LimitSet> limits,
                             std::shared_ptr<const kestrovan::FrameLevels> levels)
    : limits_(std::move(limits)), levels_(std::move(levels)) {}

std::string FramesCsvRows::Header() const {
  std::string header = kestrovan::CsvHeader(kestrovan::DefaultChannels());
  if (limits_ != nullptr) kestrovan::AddLimitsColumnTitle(header);
  return header;
}

void FramesCsvRows::Append(std::string& csv, std::uint64_t number,
                           const kestrovan::FrameRecord& frame,
                           const kestrovan::FrameReceipt& receipt) const {
  kestrovan::AppendCsvRow(csv, number, frame, receipt);
  if (limits_ == nullptr) return;
  // Document numbers start at 1, so frame 1 looks up the levels at index 0.
  const std::size_t index = static_cast<std::size_t>(number - 1);
  // As --csv --limits writes the cell, as each frame arrives.
  const auto verdicts = levels_ != nullptr
                            ? kestrovan::VerdictsKnownThen(*limits_, *levels_, index, frame)
                            : std::array<kestrovan::Verdict, kestrovan::kChannelCount>{};
  // Without frame levels every verdict is value-initialised, so the cell rests on those default
  // verdicts and whether the frame is whole.
  kestrovan::AddFrameLimitsCell(csv, verdicts, frame.Whole);
}

}  // namespace kestrovan::ui
