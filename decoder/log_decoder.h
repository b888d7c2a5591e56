#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <istream>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "decoder/channels.h"
#include "decoder/file_path.h"
#include "decoder/frame.h"

namespace kestrovan {

// The window keeps the frames of one log: frames are numbered 1..999 and
// index 0 of the store is never used.
inline constexpr int kMaxFrames = 999;

// The program's telemetry data: the channel table and the frames of the last
// decode run. One instance is owned by whoever runs the decoder.
struct TelemetryStore {
  ChannelTable Channels = DefaultChannels();
  std::vector<FrameRecord> Frames = std::vector<FrameRecord>(kMaxFrames + 1);
  int FrameCount = 0;
};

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
  // About every 64 KiB of log, so that a long run can show how far it is.
  virtual void Progress(const LogCounts&) {}
  virtual void Finished() = 0;
};

struct DecodeResult {
  bool Opened = false;  // false: nothing was read and the store is unchanged
  FileResult Error;     // the log could not be opened, or not read to its end
  LogCounts Counts;
  bool Ok() const { return !Error.has_value(); }
};

// A log being read: a file of its own, or a stream the caller owns
// (standard input).
class LogInput {
 public:
  // Opens a log for reading as bytes. Refuses what is not a regular file (a
  // folder, a device such as /dev/zero, a pipe), since reading it would fail
  // or never end.
  FileResult Open(const BytePath& path);
  // Reads `stream`, named `name` in notifications and messages.
  void Adopt(std::istream& stream, BytePath name);

  std::istream& Stream() { return stream_ != nullptr ? *stream_ : file_; }
  const BytePath& Name() const { return name_; }
  void Close();

 private:
  std::ifstream file_;
  std::istream* stream_ = nullptr;
  BytePath name_;
};

inline constexpr std::uint64_t kNoFrameLimit = std::numeric_limits<std::uint64_t>::max();

// The one pass through a log that both programs make: every frame line
// becomes a frame record, handed to the observers in log order. Frame lines
// beyond `maxFrames` are counted, not decoded. The log is closed before
// Finished is sent.
DecodeResult DecodeLog(LogInput& log, std::span<DecodeObserver* const> observers,
                       std::uint64_t maxFrames = kNoFrameLimit);

// The window's run: opens the log, empties `store` and fills frames
// 1..FrameCount with its first 999 frame lines; each frame is stored before
// the observers hear of it.
DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::span<DecodeObserver* const> observers);
DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::initializer_list<DecodeObserver*> observers = {});

// The note for a log in which no line holds the marker.
std::string NoFrameLinesText(const BytePath& log);

}  // namespace kestrovan
