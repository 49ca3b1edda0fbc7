// The few things the tool does differently on Windows and elsewhere: binary standard streams,
// telling a terminal from a pipe, and reading a file or standard input as bytes arrive.
#ifndef MARKORA_TOOL_PLATFORM_IO_H
#define MARKORA_TOOL_PLATFORM_IO_H

#include "decoder.h"

#include <cstddef>
#include <string>

namespace markora_tool {

// On Windows the C runtime opens standard input and output in text mode, which turns every
// 0A written into 0D 0A and ends reading at a 1A: wire bytes would not survive a pipe. This
// puts both in binary mode; elsewhere there is nothing to do. Call it before any I/O.
void useBinaryStandardStreams();

bool standardOutputIsTerminal();

// Reads standard input, or a file, through its descriptor: a read returns what a pipe has,
// without waiting for a whole buffer.
class DescriptorSource : public ByteSource {
 public:
  static DescriptorSource standardInput();
  // Throws IoError when the file cannot be opened.
  static DescriptorSource open(const std::string& path);

  DescriptorSource(DescriptorSource&& other) noexcept;
  DescriptorSource(const DescriptorSource&) = delete;
  DescriptorSource& operator=(const DescriptorSource&) = delete;
  DescriptorSource& operator=(DescriptorSource&&) = delete;
  ~DescriptorSource() override;

  std::size_t readSome(unsigned char* buffer, std::size_t size) override;

 private:
  DescriptorSource(int descriptor, std::string name, bool owned);

  int descriptor_;
  std::string name_;  // for messages: "standard input" or 'path'
  bool owned_;
};

// Writes the bytes to the file at path, made anew. Throws IoError when that fails.
void writeFile(const std::string& path, const unsigned char* data, std::size_t size);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_PLATFORM_IO_H
