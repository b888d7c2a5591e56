#include "archive/archive_log_stream.h"

#include "decoder/receive_time.h"

namespace kestrovan {

namespace {
// Lines handed over at a time: about 64 KiB, one read of the line reader.
constexpr int kLinesPerFill = 1000;
}  // namespace

namespace {
// Each frame's stations in the order they received it (as ReceptionsOf), one
// a line: AddStation names each once.
constexpr const char* kStationsOfFrame =
    "(SELECT group_concat(station, char(10)) FROM (SELECT logs.station AS station "
    "FROM receptions JOIN logs ON logs.id = receptions.log_id WHERE receptions.frame_id = "
    "frames.id ORDER BY receptions.received_utc IS NULL, receptions.received_utc, logs.id))";
}  // namespace

ArchiveLogStream::ArchiveLogStream(MissionArchive& archive, const TimeRange& range,
                                   Receipts receipts, const FrameIdSet* only)
    : archive_(archive), withReceipts_(receipts == Receipts::WithReceipts), only_(only) {
  try {
    // One read for the whole pass: the frames are those of one moment,
    // even while another program imports into the archive. Frames are read
    // once, in index order: a small page cache does.
    archive_.Database().Execute("PRAGMA cache_size = -1024");
    snapshot_.emplace(archive_.Database());
    select_ = std::make_unique<SqliteStatement>(
        archive_.Database(),
        std::string("SELECT frame_hex, id") +
            (withReceipts_ ? std::string(", received_utc, ") + kStationsOfFrame : "") +
            " FROM frames WHERE " + RangeCondition(range) + kArchiveOrder);
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

ArchiveLogStream::~ArchiveLogStream() {
  // The statement goes before the read it belongs to ends.
  select_.reset();
  snapshot_.reset();
}

void ArchiveLogStream::FetchLines() {
  try {
    // A fill that adds no line would end the log: frames left out do not count.
    for (int lines = 0; lines < kLinesPerFill;) {
      if (!select_->Step()) {
        EndOfFrames();
        return;
      }
      if (only_ != nullptr && !only_->Holds(select_->Integer(1))) continue;
      AddFrameLine(select_->Text(0));
      ++lines;
      if (withReceipts_) {
        QueueReceipt(select_->IsNull(2) ? std::nullopt : ParseArchiveUtc(select_->Text(2)),
                     select_->IsNull(3) ? std::string_view() : select_->Text(3));
      }
    }
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

}  // namespace kestrovan
