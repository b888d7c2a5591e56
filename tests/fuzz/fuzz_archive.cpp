// Fuzz target: arbitrary bytes as a log, imported into a fresh mission
// archive and read back. The invariant users care about: the archive holds
// exactly the whole frames of a fresh decode of the log, each once, with the
// same values; importing the log again adds nothing; SQLite finds the file
// sound.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "archive/archive_import.h"
#include "archive/mission_archive.h"
#include "decoder/decoder.h"
#include "follow_script.h"

namespace {

using namespace kestrovan;

// Prints the log with Printable's escapes, so control bytes and quotes stay readable, then the
// reason, and aborts so the fuzzer keeps the input as a crash.
[[noreturn]] void Fail(const std::string& log, const std::string& why) {
  std::fprintf(stderr, "Log (%zu bytes): \"%s\"\nBroken: %s\n", log.size(),
               fuzzing::Printable(log).c_str(), why.c_str());
  std::abort();
}

// The whole frames of a fresh decode, by their 50 digits in upper case.
class WholeFrames final : public DecodeObserver {
 public:
  void Started(const BytePath&) override {}
  void FrameDecoded(std::uint64_t, const FrameRecord& frame) override {
    // Frames that CheckFrameText does not call whole are left out, because the archive should hold
    // only whole ones.
    if (!CheckFrameText(frame.FrameText).Whole()) return;
    // The key is the 50 hex digits after the marker, upper-cased, so the same frame written in
    // either case maps to one key.
    std::string hex = frame.FrameText.substr(kFrameMarker.size(), kFrameHexDigits);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // emplace keeps the first record when a key is already present, so a frame repeated in the log
    // counts once.
    frames_.emplace(hex, frame);
  }
  void Finished() override {}
  const std::map<std::string, FrameRecord>& Frames() const { return frames_; }

 private:
  std::map<std::string, FrameRecord> frames_;
};

// Runs one decode of the log with the archive import as its only listener and returns how many
// frames were new to the archive; an import error aborts.
std::uint64_t Import(MissionArchive& archive, const BytePath& log) {
  ImportSource source;
  source.LogPath = log.Bytes();
  ArchiveImport import(archive, source);
  LogInput input;
  // A truthy result from Open is an error; the log was just written, so that aborts.
  if (input.Open(log)) std::abort();
  DecodeObserver* listener = &import;
  const DecodeResult run = DecodeLog(input, {&listener, 1});
  import.RunEnded(!run.Error);
  if (import.Error()) {
    std::fprintf(stderr, "import failed: %s\n", import.Error()->Text().c_str());
    std::abort();
  }
  return import.Counts().NewFrames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzzing::ScratchFolder folder;
  const BytePath log(folder.File("pass.txt"));
  // The fuzzer's bytes are written unchanged as the log, in a scratch folder that is removed with
  // everything in it when the function returns.
  std::ofstream(log.Bytes(), std::ios::binary) << text;

  WholeFrames expected;
  {
    LogInput input;
    if (input.Open(log)) std::abort();
    DecodeObserver* listener = &expected;
    DecodeLog(input, {&listener, 1});
  }

  MissionArchive archive;
  if (FileResult error =
          archive.Open(BytePath(folder.File("mission.sqlite")), MissionArchive::Access::Writable)) {
    Fail(text, "cannot open a new archive: " + error->Text());
  }
  // The import's own count of new frames must match the number of distinct whole frames in the
  // reference decode.
  const std::uint64_t added = Import(archive, log);
  if (added != expected.Frames().size()) {
    Fail(text, "the import says " + std::to_string(added) + " new frames, the log has " +
                   std::to_string(expected.Frames().size()) + " whole ones");
  }

  const std::uint64_t count = archive.FrameCount();
  if (count != expected.Frames().size()) {
    Fail(text, "the archive holds " + std::to_string(count) + " frames, the log " +
                   std::to_string(expected.Frames().size()) + " whole ones");
  }
  // Reads every archived frame back; `seen` catches a hex stored twice, and the lookup catches a
  // frame the reference lacks.
  const std::vector<ArchivedFrame> frames = archive.Frames(0, count);
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!seen.emplace(frames[i].FrameHex, i).second) Fail(text, "a frame is archived twice");
    if (!expected.Frames().count(frames[i].FrameHex)) Fail(text, "a frame the log does not hold");
  }
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // Each channel's column must have one entry per frame, present just where the reference frame
    // carries that channel.
    const auto column = archive.ChannelColumn(channel, 0, count);
    if (column.size() != count) Fail(text, "a channel column of the wrong length");
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const FrameRecord& frame = expected.Frames().at(frames[i].FrameHex);
      const auto& stored = column[i];
      if (stored.has_value() != frame.Carries(channel)) {
        Fail(text, "channel " + std::to_string(channel) +
                       " stored where the frame lacks it, or "
                       "missing where it has it");
      }
      // memcmp compares the doubles bit for bit, so NaN and -0.0 must also come back exactly,
      // which == would not check.
      if (stored && std::memcmp(&*stored, &frame.Values[static_cast<std::size_t>(channel)],
                                sizeof(double)) != 0) {
        Fail(text, "channel " + std::to_string(channel) + " holds another value");
      }
    }
  }

  // A second import of the same log must find every frame already archived and leave the count
  // unchanged.
  if (Import(archive, log) != 0 || archive.FrameCount() != count) {
    Fail(text, "importing the log again added frames");
  }
  SqliteStatement check(archive.Database(), "PRAGMA integrity_check");
  // SQLite's integrity_check yields the single row 'ok' for a sound file; anything else fails.
  if (!check.Step() || check.Text(0) != "ok") Fail(text, "the archive is not sound");
  return 0;
}
