// A log known by its bytes: SHA-256 itself, and the rule that tells whether
// a stored log is the beginning of the log read.
#include "archive/log_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrovan {
namespace {

TEST(Sha256, KnownDigestsWholeAndInPieces) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(Sha256Hex(text), digest) << text.size();
    for (const Sha256::Engine engine : {Sha256::Engine::Fastest, Sha256::Engine::Portable}) {
      // Fed in uneven pieces, across block boundaries.
      Sha256 pieces(engine);
      for (std::size_t pos = 0, step = 1; pos < text.size(); pos += step, step = step % 97 + 13) {
        pieces.Add(std::string_view(text).substr(pos, step));
      }
      EXPECT_EQ(pieces.HexDigest(), digest) << text.size();
    }
  }
}

// The processor's SHA instructions, where this machine has them, and the
// plain rounds give one digest for every length around the block sizes and
// every byte value, whole and after a first piece that leaves bytes pending.
TEST(Sha256, BothEnginesAgree) {
  std::string bytes;
  for (std::size_t i = 0; i < 4200; ++i) bytes += static_cast<char>(i * 131 + i / 256 * 7);
  for (std::size_t size = 0; size <= bytes.size(); size += size < 300 ? 1 : 61) {
    const std::string_view text = std::string_view(bytes).substr(0, size);
    Sha256 fastest(Sha256::Engine::Fastest), portable(Sha256::Engine::Portable);
    fastest.Add(text.substr(0, size / 3));
    fastest.Add(text.substr(size / 3));
    portable.Add(text);
    EXPECT_EQ(fastest.HexDigest(), portable.HexDigest()) << size;
  }
}

// A log of `size` bytes, the same for the same seed.
std::string Log(std::size_t size, char seed = 'a') {
  std::string log;
  for (std::size_t i = 0; i < size; ++i) log += static_cast<char>(seed + i * 7 % 23);
  return log;
}

LogIdentity IdentityOf(const std::string& log) {
  LogIdentityReader reader;
  reader.Add(log);
  return reader.Identity();
}

// Reads `log` in chunks of `chunk` bytes, watching each stored log's length
// once the head is known, as the archive does.
LogIdentityReader Read(const std::string& log, std::size_t chunk,
                       const std::vector<LogIdentity>& stored) {
  LogIdentityReader reader;
  bool watching = false;
  for (std::size_t pos = 0; pos < log.size();) {
    std::size_t take = std::min(chunk, log.size() - pos);
    if (!watching) take = std::min<std::size_t>(take, reader.BytesUntilHead());
    reader.Add(std::string_view(log).substr(pos, take));
    pos += take;
    if (!watching && reader.HeadComplete()) {
      watching = true;
      for (const LogIdentity& s : stored) {
        if (s.HeadSha256 == reader.HeadSha256()) reader.WatchPrefix(s.Bytes);
      }
    }
  }
  return reader;
}

TEST(LogIdentity, AStoredLogIsTheSameLogWhenItIsTheBeginningOfTheLogRead) {
  const std::string big = Log(100000);
  const std::string small = Log(1000);
  struct Case {
    const char* name;
    std::string stored;
    std::string read;
    bool same;
  };
  std::string changed = big;
  changed[50000] ^= 1;
  const Case cases[] = {
      {"the same bytes", big, big, true},
      {"grown since", big.substr(0, 70001), big, true},
      {"grown from under the head's length", small, big, true},
      {"a short log grown", small.substr(0, 10), small, true},
      {"the same head, changed later", big.substr(0, 60000), changed, false},
      {"shorter than the stored log", big, big.substr(0, 90000), false},
      {"other bytes", small, Log(1000, 'b'), false},
      {"an empty log is not the beginning of every log", "", small, false},
      {"an empty log again", "", "", true},
  };
  for (const Case& c : cases) {
    const LogIdentity stored = IdentityOf(c.stored);
    for (const std::size_t chunk : {std::size_t{1000}, std::size_t{65536}}) {
      EXPECT_EQ(IsBeginningOf(stored, Read(c.read, chunk, {stored})), c.same)
          << c.name << ", chunks of " << chunk;
    }
  }
}

TEST(LogIdentity, TheHeadIsTheFirstFourKibibytesAndTheIdentityAllBytesRead) {
  const std::string log = Log(10000);
  const LogIdentity identity = IdentityOf(log);
  EXPECT_EQ(identity.Bytes, 10000u);
  EXPECT_EQ(identity.ContentSha256, Sha256Hex(log));
  EXPECT_EQ(identity.HeadSha256, Sha256Hex(log.substr(0, kLogHeadBytes)));
  EXPECT_EQ(IdentityOf("abc").HeadSha256, Sha256Hex("abc"));
  // A length passed before it was watched has no hash to compare.
  LogIdentityReader reader;
  reader.Add(log);
  reader.WatchPrefix(5000);
  EXPECT_FALSE(reader.PrefixSha256(5000));
  EXPECT_EQ(reader.PrefixSha256(100), Sha256Hex(log.substr(0, 100)));
}

}  // namespace
}  // namespace kestrovan
