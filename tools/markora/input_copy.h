// A capture that arrives through a pipe, kept as it is read so that it can be read again.
#ifndef MARKORA_TOOL_INPUT_COPY_H
#define MARKORA_TOOL_INPUT_COPY_H

#include "held_input.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace markora_tool {

// Reads source and keeps each byte in a file of the tool's own that no name leads to and that
// goes when this does, so that rewind() reads the same bytes again from the first (diff reads
// each capture twice: once to line the values up, once to print what differs). The copy is on
// disk, never in memory.
class InputCopy : public ByteSource {
 public:
  // Throws IoError when no such file can be made.
  explicit InputCopy(ByteSource& source);
  InputCopy(const InputCopy&) = delete;
  InputCopy& operator=(const InputCopy&) = delete;
  ~InputCopy() override;

  // Throws IoError when source cannot be read or the copy written or read.
  std::size_t readSome(unsigned char* buffer, std::size_t size) override;
  bool isTerminal() const override { return source_.isTerminal(); }
  // From here on, the bytes read so far, from the first. Throws IoError when it cannot.
  void rewind();

 private:
  ByteSource& source_;
  int copy_;
  bool replaying_ = false;
};

// Standard input read again and again, each time from its first byte: as it comes the first
// time, from its InputCopy after.
class RepeatedInput {
 public:
  explicit RepeatedInput(ByteSource& input) : input_(input) {}

  std::unique_ptr<ByteSource> open() {
    if (copy_) {
      copy_->rewind();
    } else {
      copy_.emplace(input_);
    }
    return std::make_unique<Borrowed>(*copy_);
  }

 private:
  class Borrowed : public ByteSource {
   public:
    explicit Borrowed(ByteSource& source) : source_(source) {}
    std::size_t readSome(unsigned char* buffer, std::size_t size) override {
      return source_.readSome(buffer, size);
    }
    std::optional<std::uint64_t> knownSize() const override { return source_.knownSize(); }

   private:
    ByteSource& source_;
  };

  ByteSource& input_;
  std::optional<InputCopy> copy_;
};

}  // namespace markora_tool

#endif  // MARKORA_TOOL_INPUT_COPY_H
