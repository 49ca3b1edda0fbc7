// A capture that arrives through a pipe, kept as it is read so that it can be read again.
#ifndef MARKORA_TOOL_INPUT_COPY_H
#define MARKORA_TOOL_INPUT_COPY_H

#include "held_input.h"

#include <cstddef>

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

}  // namespace markora_tool

#endif  // MARKORA_TOOL_INPUT_COPY_H
