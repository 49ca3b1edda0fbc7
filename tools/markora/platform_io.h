// The few things the tool does differently on Windows and elsewhere: the command line in
// UTF-8, binary standard streams, telling a terminal from a pipe, file names, and reading and
// writing through descriptors with every failure told.
#ifndef MARKORA_TOOL_PLATFORM_IO_H
#define MARKORA_TOOL_PLATFORM_IO_H

#include "decoder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

namespace markora_tool {

constexpr int kStandardOutputDescriptor = 1;
constexpr int kStandardErrorDescriptor = 2;

// On Windows the C runtime opens standard input and output in text mode, which turns every
// 0A written into 0D 0A and ends reading at a 1A: wire bytes would not survive a pipe. This
// puts both in binary mode; elsewhere there is nothing to do. Call it before any I/O.
void useBinaryStandardStreams();

// A terminal, where binary bytes must not go unasked. On Windows that is a console, which
// GetConsoleMode accepts; the NUL device and other character devices are none.
bool isTerminal(int descriptor);

// Reads standard input, or a file, through its descriptor: a read returns what a pipe has,
// without waiting for a whole buffer.
class DescriptorSource : public ByteSource {
 public:
  static DescriptorSource standardInput();
  // path is UTF-8, opened by its wide name on Windows. Throws IoError when the file cannot
  // be opened.
  static DescriptorSource open(const std::string& path);

  DescriptorSource(DescriptorSource&& other) noexcept;
  DescriptorSource(const DescriptorSource&) = delete;
  DescriptorSource& operator=(const DescriptorSource&) = delete;
  DescriptorSource& operator=(DescriptorSource&&) = delete;
  ~DescriptorSource() override;

  std::size_t readSome(unsigned char* buffer, std::size_t size) override;
  // On Windows, a console, which the character device NUL is not.
  bool isTerminal() const override;
  // A regular file's size.
  std::optional<std::uint64_t> knownSize() const override;

 private:
  DescriptorSource(int descriptor, std::string name, bool owned);

  int descriptor_;
  std::string name_;  // for messages: "standard input" or 'path'
  bool owned_;
};

// Standard output or standard error as a stream buffer of fixed size, which allocates
// nothing as it writes. A write that fails throws IoError ("cannot write standard output: No
// space left on device") out of the stream that uses it, when that stream lets badbit throw;
// otherwise the stream only sets badbit. On Windows, text for a console goes to it in UTF-16,
// which it shows whatever its code page; elsewhere, and to anything but a console, the bytes
// go as they are.
class DescriptorOutput : public std::streambuf {
 public:
  DescriptorOutput(int descriptor, const char* name);
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;
  ~DescriptorOutput() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  void drain();

  int descriptor_;
  const char* name_;
#ifdef _WIN32
  void* console_ = nullptr;  // the console's handle, when the descriptor is one
#endif
  char buffer_[4096];
};

// A file made anew for the bytes of --output.
class OutputFile {
 public:
  // path is UTF-8, made by its wide name on Windows. Throws IoError when it cannot be made.
  static OutputFile create(const std::string& path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();

  bool isTerminal() const;
  // Both throw IoError on failure.
  void write(const unsigned char* data, std::size_t size);
  void close();

 private:
  OutputFile(int descriptor, std::string path);

  int descriptor_;
  std::string path_;
  std::string name_;  // 'path', for messages
};

// The command line's arguments in UTF-8, the program's name first: on Windows taken from the
// wide command line, so that what was typed arrives whole whatever the code page. Throws
// UsageError for an argument that holds a surrogate without its pair, which no UTF-8 can carry.
#ifdef _WIN32
std::vector<std::string> commandLineArguments(int argc, const wchar_t* const* argv);
#else
std::vector<std::string> commandLineArguments(int argc, const char* const* argv);
#endif

}  // namespace markora_tool

#endif  // MARKORA_TOOL_PLATFORM_IO_H
