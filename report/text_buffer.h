#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrovan {

// Bytes gathered for one write to a file, filled through a pointer: a frame's
// block or row is written straight into it, without a temporary string and
// without clearing the room first (the report's bytes are mostly numbers
// written once).
class TextBuffer {
 public:
  // Room for `n` more bytes after the end; Commit says where the written ones end.
  char* Reserve(std::size_t n) {
    if (bytes_.size() - size_ < n) Grow(n);
    return bytes_.data() + size_;
  }
  // `end` lies within the room the last Reserve gave.
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.data()); }

  void Append(std::string_view text);
  // Keeps the first `n` bytes (n <= Size()).
  void Shrink(std::size_t n) { size_ = n; }
  void Clear() { size_ = 0; }

  std::string_view View() const { return {bytes_.data(), size_}; }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

 private:
  void Grow(std::size_t n);

  // Its size is the room; only the first size_ bytes are the text.
  std::string bytes_;
  std::size_t size_ = 0;
};

}  // namespace kestrovan
