// The few things the tool does differently on Windows and elsewhere, beyond its console's
// (console.h): file names, reading and writing through descriptors with every failure told,
// and output files made whole or not at all, never over an input.
#ifndef MARKORA_TOOL_PLATFORM_IO_H
#define MARKORA_TOOL_PLATFORM_IO_H

#include "console.h"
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

// Which file a descriptor or a name is: the device and the file's number on it, on Windows the
// volume and the file ID. Every name of a file, a link's too, has the same. A device of 0 is
// one not known (wine's for standard input): the file's number alone tells then.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t file_high = 0;  // the rest of a 128-bit file ID
  bool operator==(const FileIdentity& other) const {
    return file == other.file && file_high == other.file_high &&
           (device == other.device || device == 0 || other.device == 0);
  }
};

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
  // The file it reads, where it is one (not a pipe).
  std::optional<FileIdentity> fileIdentity() const;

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

// An input a command reads, which its output must not be: its name for messages
// ("standard input", 'in.json') and its source.
struct CommandInput {
  std::string name;
  const ByteSource& source;
};

// The file --output names, made whole or not at all. A regular file, or a name that is none
// yet, gets the bytes in a new file beside it, which commit() renames over it: until then, and
// after any failure, what the name held is as it was. A device or a pipe (/dev/null, a
// terminal, NUL) is written as it is.
class OutputFile {
 public:
  // path is UTF-8, made by its wide name on Windows. Refuses with UsageError, before anything
  // is made, a path that is the same file as one of inputs (through any of its names; standard
  // input redirected from it too). Throws IoError when it cannot be made.
  static OutputFile create(const std::string& path, const std::vector<CommandInput>& inputs);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;
  // Removes the file beside the target when commit() was not reached.
  ~OutputFile();

  bool isTerminal() const;
  // Both throw IoError on failure; commit() puts what was written in place of the target.
  void write(const unsigned char* data, std::size_t size);
  void commit();

 private:
  OutputFile(int descriptor, std::string path, std::string replaced, std::string beside);

  int descriptor_;
  std::string path_;      // as given
  std::string replaced_;  // the file beside_ replaces: path_, or where its link leads
  std::string beside_;    // the file written, until commit(); "" where path_ is written
  std::string name_;      // 'path', for messages
};

// An OutputFile as a stream's buffer: what is written goes to the file a piece at a time, and a
// write that fails throws its IoError out of a stream that lets badbit throw.
class OutputFileBuffer : public std::streambuf {
 public:
  explicit OutputFileBuffer(OutputFile& file);

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  OutputFile& file_;
  char buffer_[64 * 1024];
};

// utf8Arguments, with the surrogate without its pair told as UsageError.
#ifdef _WIN32
std::vector<std::string> commandLineArguments(int argc, const wchar_t* const* argv);
#else
std::vector<std::string> commandLineArguments(int argc, const char* const* argv);
#endif

}  // namespace markora_tool

#endif  // MARKORA_TOOL_PLATFORM_IO_H
