#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "decoder/decoder.h"
#include "report/number_format.h"
#include "report/text_buffer.h"
#include "report/tlm_report.h"

namespace kestrovan {

// The window's TLM report, written as a decode run goes: the header when the
// log is opened, one block after each frame, from the record it is handed.
// For the run's first frames (those the window holds, as many as it says)
// the file is opened and closed for every block, so after each of them it
// holds complete blocks; the blocks of a longer log go out a megabyte at a
// time, and at the end of the run. A
// report that cannot be written never stops the run: the writer gives up for
// that run and its status text says why; WriteWhole starts it again.
//
// The report's name is derived from the log's, so whatever already holds
// that name is replaced only when it is a TLM report. No open() ever waits:
// a FIFO under the name is refused, not written to.
//
// The writer lives as long as the window: it holds the Write TLM File flag
// (on at every start) and the path of the last report it started.
class ReportWriter : public DecodeObserver {
 public:
  // Frames 1..`framesWrittenAtOnce` reach the file each as it is decoded.
  ReportWriter(const ChannelTable& channels, std::uint64_t framesWrittenAtOnce,
               char decimalSeparator = UserDecimalSeparator());

  // Read at the start of a run and again at every frame.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  // The report of the last run that started one (empty before).
  const BytePath& TlmPath() const { return tlmPath_; }

  void Started(const BytePath& log) override;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override;
  // A frame decoded from half a line, decoded again from the whole one: it is
  // the report's last block, which is written anew.
  void FrameReplaced(std::uint64_t number, const FrameRecord& frame) override;
  void Finished() override { Flush(); }

  // Hands the blocks held back (frames beyond the window's) to the file: at
  // the end of a run and after every look at a followed log.
  void Flush();

  // The flag is on but the report does not hold every frame decoded since
  // its run started: it could not be written, or the flag was off for some.
  bool NeedsWritingWhole() const;
  // Writes the report of `log` whole and anew: the header, the `stored`
  // frames (1..stored.size()), then the log's frame lines after them up to
  // frame line `frameLines`, decoded again. Nothing while the flag is off.
  void WriteWhole(const BytePath& log, std::span<const FrameRecord> stored,
                  std::uint64_t frameLines);

  // The text for the window's status line after the last notification
  // ("N frames saved to PATH", or why there is no report); nothing while the
  // flag is off.
  const std::optional<std::string>& Status() const { return status_; }
  bool Failed() const { return failed_; }

 private:
  // The report file as this writer left it: another file under its name
  // (even one that got the same inode number) differs in size or time.
  struct FileId {
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedNs = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
  };

  static FileId IdOf(const struct stat& info);
  void Start(const BytePath& log, bool deviceAllowed);
  void Fail(std::string why);
  void Fail(const FileError& error);
  // Writes `data` at the end of the report, or from its start when `replace`.
  bool WriteOut(std::string_view data, bool replace);
  void Saved();

  std::uint64_t framesWrittenAtOnce_;
  bool enabled_ = true;
  BytePath tlmPath_;
  bool started_ = false;
  bool failed_ = false;
  // A frame went by while the flag was off: the report misses it.
  bool missed_ = false;
  // The run's blocks went to a device put under the report's name.
  bool wentToDevice_ = false;
  std::optional<std::string> status_;
  std::uint64_t lastNumber_ = 0;      // the frame of the report's last block
  std::uint64_t savedNumber_ = 0;     // the last frame whose block is in the file
  std::uint64_t fileBytes_ = 0;       // the report's size in the file
  std::uint64_t lastBlockStart_ = 0;  // where the last block starts, file and held back
  FileId reportId_;                   // the file the report went to, after the last write
  FrameBlockWriter blocks_;
  TextBuffer held_;  // blocks not written yet, after fileBytes_
};

}  // namespace kestrovan
