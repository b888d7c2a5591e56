/*
 * Finds the pass of a frame lazily: the first Of after Forget reads the document's passes once and
 * fills a per-frame table of pass indexes, and later calls only index that table. PassNoteText
 * names a pass for the status line.
 */
#include "ui/document/pass_of_frame.h"

#include <cmath>

#include "decoder/utc_time.h"
#include "ui/document/shown_document.h"

namespace kestrovan::ui {

void PassOfFrame::Forget() {
  passes_.reset();
  passOf_.clear();
}

const ShownPass* PassOfFrame::Of(ShownDocument& document, int n) {
  if (!passes_) {
    passes_ = PassesOf(document);
    passOf_.assign(static_cast<std::size_t>(document.FrameCount()), -1);
    for (std::size_t p = 0; p < passes_->Passes.size(); ++p) {
      for (const int number : passes_->Passes[p].Numbers) {
        const auto at = static_cast<std::size_t>(number - 1);
        // Only the first pass that lists a frame claims it, and numbers outside 1..FrameCount are
        // skipped. For example, a frame listed in passes 0 and 2 maps to 0.
        if (number >= 1 && at < passOf_.size() && passOf_[at] < 0) {
          passOf_[at] = static_cast<int>(p);
        }
      }
    }
  }
  if (n < 1 || static_cast<std::size_t>(n) > passOf_.size()) return nullptr;
  const int p = passOf_[static_cast<std::size_t>(n - 1)];
  return p >= 0 ? &passes_->Passes[static_cast<std::size_t>(p)] : nullptr;
}

QString PassNoteText(const ShownPass& pass) {
  QString text = QStringLiteral("pass %1").arg(pass.Row.Number);
  if (!pass.Row.Station.empty())
    text += QStringLiteral(" of ") + QString::fromStdString(pass.Row.Station);
  if (pass.Row.Aos) {
    // The clock time of AOS: the receive time beside it gives the day.
    const std::string utc = kestrovan::FormatUtc(*pass.Row.Aos);  // 2026-12-01T10:02:10Z
    // Characters 11 to 18 of that form are the hh:mm:ss part.
    return text + QStringLiteral(", AOS ") + QString::fromStdString(utc.substr(11, 8));
  }
  return text + QStringLiteral(", BusTime %1 s")
                    .arg(static_cast<qlonglong>(std::llround(pass.Identity.Start)));
}

}  // namespace kestrovan::ui
