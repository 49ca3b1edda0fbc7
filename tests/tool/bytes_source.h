// Input that a test holds in memory, handed to the tool as it asks for it.
#ifndef MARKORA_TESTS_TOOL_BYTES_SOURCE_H
#define MARKORA_TESTS_TOOL_BYTES_SOURCE_H

#include "decoder.h"

#include <markora_catalog/wire.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace markora_tool_test {

// At most piece bytes a read, as a pipe may give them.
class BytesSource : public markora_tool::ByteSource {
 public:
  explicit BytesSource(markora_catalog::Bytes bytes, std::size_t piece = SIZE_MAX)
      : bytes_(std::move(bytes)), piece_(piece) {}
  explicit BytesSource(const std::string& text) : bytes_(text.begin(), text.end()) {}
  std::size_t readSome(unsigned char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, bytes_.size() - next_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(next_), count, buffer);
    next_ += count;
    return count;
  }
  std::optional<std::uint64_t> knownSize() const override { return bytes_.size(); }

 private:
  markora_catalog::Bytes bytes_;
  std::size_t piece_ = SIZE_MAX;
  std::size_t next_ = 0;
};

}  // namespace markora_tool_test

#endif
