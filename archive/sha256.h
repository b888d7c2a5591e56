#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrovan {

// SHA-256 (FIPS 180-4), fed in pieces of any size. Small and dependency-free:
// the archive knows a log by the hash of its bytes, and a collision of a
// weaker hash would merge two stations' logs into one.
class Sha256 {
 public:
  // How the blocks are hashed: with the processor's SHA instructions where it
  // has them (an import hashes every byte of its log), or in plain C++.
  enum class Engine { Fastest, Portable };

  explicit Sha256(Engine engine = Engine::Fastest);
  void Add(std::string_view bytes);
  // The digest of everything added so far; the object can go on taking bytes.
  std::array<std::uint8_t, 32> Digest() const;
  // The digest as 64 lower-case hex digits, the form the archive keeps.
  std::string HexDigest() const;

 private:
  void Blocks(const std::uint8_t* data, std::size_t count);
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  bool shaInstructions_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t length_ = 0;  // bytes added
};

// The SHA-256 of `bytes` as lower-case hex.
std::string Sha256Hex(std::string_view bytes);

}  // namespace kestrovan
