#include "report/text_buffer.h"

#include <algorithm>
#include <cstring>

namespace kestrovan {

void TextBuffer::Grow(std::size_t n) {
  // Doubling keeps the zero fill of new room to about once per byte.
  bytes_.resize(std::max(bytes_.size() * 2, size_ + n));
}

void TextBuffer::Append(std::string_view text) {
  char* end = Reserve(text.size());
  if (!text.empty()) std::memcpy(end, text.data(), text.size());
  size_ += text.size();
}

}  // namespace kestrovan
