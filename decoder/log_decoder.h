#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "decoder/channels.h"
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

// What a decode run tells its listeners, in this order: Started once the log
// is open, FrameDecoded after each stored frame, Finished after the log is
// closed. Between them, Progress every so often (once per chunk of the log
// read), so that a listener can show how far a long log has got, also past
// the frames the store keeps.
class DecodeObserver {
 public:
  virtual ~DecodeObserver() = default;
  virtual void Started(const std::string& logPath) = 0;
  virtual void FrameDecoded(int frameNumber) = 0;
  virtual void Progress(std::uint64_t /*frameLines*/, std::uint64_t /*bytesRead*/) {}
  virtual void Finished() = 0;
};

struct DecodeResult {
  bool Opened = false;               // false: nothing was read and the store is unchanged
  std::string Error;                 // "PATH: reason" when the log could not be opened or read
  std::uint64_t FrameLines = 0;      // every frame line of the log, stored or not
  std::uint64_t FramesLeftOut = 0;   // frame lines beyond the store's 999 frames
  std::uint64_t TruncatedLines = 0;  // frame lines cut at the length limit
  bool Ok() const { return Error.empty(); }
};

// Opens a log for reading as bytes. Refuses what is not a regular file (a
// folder, a device such as /dev/zero, a pipe), since reading it would fail or
// never end. Returns "" on success, or "PATH: reason".
std::string OpenLog(const std::string& path, std::ifstream& in);

// Decodes one log into `store`: the store is emptied once the log is open,
// then frames 1..FrameCount hold its frame lines in log order.
DecodeResult DecodeTextFile(const std::string& path, TelemetryStore& store,
                            std::span<DecodeObserver* const> observers);
DecodeResult DecodeTextFile(const std::string& path, TelemetryStore& store,
                            std::initializer_list<DecodeObserver*> observers = {});

}  // namespace kestrovan
