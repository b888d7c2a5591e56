#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <istream>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "decoder/fd_input.h"
#include "decoder/file_path.h"
#include "decoder/frame.h"

namespace kestrovan {

// What a pass over a log counted besides its frames.
struct LogCounts {
  std::uint64_t FrameLines = 0;      // every frame line of the log, decoded or not
  std::uint64_t FramesLeftOut = 0;   // frame lines beyond the frames the caller keeps
  std::uint64_t TruncatedLines = 0;  // frame lines cut at the length limit
  std::uint64_t BytesRead = 0;
};

// What a decode run tells its listeners, in this order: Started once the log
// is open, FrameDecoded for each frame in log order, Progress now and then
// while the log is read, Finished after the log is closed. Every listener
// hears each notification before the next one is sent, in the order listed.
class DecodeObserver {
 public:
  virtual ~DecodeObserver() = default;
  virtual void Started(const BytePath& log) = 0;
  // Frame `number` (1 for the log's first frame line) with its decoded values.
  virtual void FrameDecoded(std::uint64_t number, const FrameRecord& frame) = 0;
  // Once for every 64 KiB of log read (at its first frame line), so that a
  // long run can show how far it is, also past the frames the window keeps.
  virtual void Progress(const LogCounts&) {}
  virtual void Finished() = 0;
  // While a growing log is followed: frame `number`, decoded earlier from a
  // last line that had no line end yet, decoded again from the whole line.
  virtual void FrameReplaced(std::uint64_t /*number*/, const FrameRecord& /*frame*/) {}
  // The beginning of a line, where a station's logger writes when it received
  // a frame: for a frame line, its text before the marker, heard just before
  // the frame itself; for every other line, its first bytes as it is read.
  // At most kLineHeadLength bytes either way.
  virtual void LineHead(std::string_view /*head*/, bool /*frameLine*/) {}
  // False for a listener that never reads LineHead: it is handed none, and
  // when none of a run's listeners reads them the loop looks for none.
  virtual bool ReadsLineHeads() const { return true; }
  // Every byte of the log, in order, as it is read (before the frames it
  // holds): what the archive knows a log by.
  virtual void LogBytes(std::string_view /*bytes*/) {}
};

struct DecodeResult {
  bool Opened = false;  // false: nothing was read and the store is unchanged
  FileResult Error;     // the log could not be opened, or not read to its end
  LogCounts Counts;
  // Where the log's whole lines end: a line after it has no line end yet.
  std::uint64_t CompleteBytes = 0;
  // The last frame was decoded from a last line without its line end.
  bool EndsInPartialFrameLine = false;
  // The last frame line read was cut at the length limit.
  bool LastLineTruncated = false;
  // StopRequested said so before the log's end.
  bool Stopped = false;
  bool Ok() const { return !Error.has_value(); }
};

// A log being read: a file of its own, or a stream the caller owns
// (standard input).
class LogInput {
 public:
  LogInput() = default;
  LogInput(const LogInput&) = delete;
  LogInput& operator=(const LogInput&) = delete;

  // Opens a log for reading as bytes. Refuses what is not a regular file (a
  // folder, a device such as /dev/zero, a named pipe), since reading it would
  // fail or never end; a pipe the shell hands over as /dev/fd/N
  // ("<(zcat pass.txt.gz)") is read to its end as standard input is.
  FileResult Open(const BytePath& path);
  // Reads `stream`, named `name` in notifications and messages.
  void Adopt(std::istream& stream, BytePath name);

  std::istream& Stream() { return stream_ != nullptr ? *stream_ : fileStream_; }
  const BytePath& Name() const { return name_; }
  // A pipe (standard input, /dev/fd/N): read to its end, never looked at again.
  bool IsPipe() const { return pipe_; }
  // The file's size when it was opened (0 for a pipe).
  std::uint64_t SizeAtOpen() const { return sizeAtOpen_; }
  // A read that would wait for a pipe ends the log instead once `fd` is
  // readable.
  void EndReadsWhenReadable(int fd);
  // Why reading failed, in the system's words ("Input/output error").
  std::string ReadErrorReason() const;
  void Close();

 private:
  FdInputBuffer fileBuffer_;
  std::istream fileStream_{&fileBuffer_};
  std::istream* stream_ = nullptr;
  BytePath name_;
  bool pipe_ = false;
  std::uint64_t sizeAtOpen_ = 0;
  int readError_ = 0;
};

inline constexpr std::uint64_t kNoFrameLimit = std::numeric_limits<std::uint64_t>::max();

struct DecodeOptions {
  // Frame lines numbered beyond this are counted, not decoded.
  std::uint64_t MaxFrames = kNoFrameLimit;
  // The number of the first frame line read (a followed log goes on counting).
  std::uint64_t FirstNumber = 1;
  // This frame number is a frame decoded before from half its line: the
  // listeners hear FrameReplaced for it.
  std::uint64_t ReplacedNumber = 0;
  // A last line without line end may still be being written: leave it.
  bool HoldUnterminatedLine = false;
  // Asked between two blocks of the log: true ends the run where it is (the
  // batch decoder's answer to SIGINT during a long first run).
  std::function<bool()> StopRequested;
};

// The one loop through a log that both programs make: every frame line
// becomes a frame record, handed to the observers in log order. The log is
// closed at the end. Neither Started nor Finished is sent: DecodeLog sends
// them around a whole run; a followed log's new lines come without them.
DecodeResult DecodeFrameLines(LogInput& log, std::span<DecodeObserver* const> observers,
                              const DecodeOptions& options);

// A whole run: Started, every frame line, Finished (after the log is closed).
DecodeResult DecodeLog(LogInput& log, std::span<DecodeObserver* const> observers,
                       const DecodeOptions& options = {});

// Opens the log at `path` and makes a whole run over it. A log that cannot
// be opened gives its error, and no observer hears anything.
DecodeResult DecodeLogFile(const BytePath& path, std::span<DecodeObserver* const> observers,
                           const DecodeOptions& options = {});
DecodeResult DecodeLogFile(const BytePath& path,
                           std::initializer_list<DecodeObserver*> observers = {});

// The note for a log in which no line holds the marker.
std::string NoFrameLinesText(const BytePath& log);

}  // namespace kestrovan
