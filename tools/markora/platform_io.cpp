#include "platform_io.h"

#include "text_display.h"
#include "tool_errors.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace markora_tool {
namespace {

#ifdef _WIN32
constexpr int kStandardInput = 0;
int openForReading(const char* path) { return ::_open(path, _O_RDONLY | _O_BINARY); }
int closeDescriptor(int descriptor) { return ::_close(descriptor); }
long readDescriptor(int descriptor, unsigned char* buffer, std::size_t size) {
  // _read takes an unsigned int count and returns an int.
  const auto count = static_cast<unsigned int>(size < INT_MAX ? size : INT_MAX);
  return ::_read(descriptor, buffer, count);
}
#else
constexpr int kStandardInput = STDIN_FILENO;
int openForReading(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }
int closeDescriptor(int descriptor) { return ::close(descriptor); }
long readDescriptor(int descriptor, unsigned char* buffer, std::size_t size) {
  return static_cast<long>(::read(descriptor, buffer, size));
}
#endif

std::string quotedPath(const std::string& path) { return "'" + escapeControls(path) + "'"; }

}  // namespace

void useBinaryStandardStreams() {
#ifdef _WIN32
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
}

bool standardOutputIsTerminal() {
#ifdef _WIN32
  return ::_isatty(::_fileno(stdout)) != 0;
#else
  return ::isatty(STDOUT_FILENO) != 0;
#endif
}

DescriptorSource::DescriptorSource(int descriptor, std::string name, bool owned)
    : descriptor_(descriptor), name_(std::move(name)), owned_(owned) {}

DescriptorSource::DescriptorSource(DescriptorSource&& other) noexcept
    : descriptor_(other.descriptor_), name_(std::move(other.name_)), owned_(other.owned_) {
  other.owned_ = false;
}

DescriptorSource::~DescriptorSource() {
  if (owned_) {
    closeDescriptor(descriptor_);
  }
}

DescriptorSource DescriptorSource::standardInput() {
  return DescriptorSource(kStandardInput, "standard input", false);
}

DescriptorSource DescriptorSource::open(const std::string& path) {
  const int descriptor = openForReading(path.c_str());
  if (descriptor < 0) {
    throw IoError("cannot open " + quotedPath(path) + ": " + std::strerror(errno));
  }
  return DescriptorSource(descriptor, quotedPath(path), true);
}

std::size_t DescriptorSource::readSome(unsigned char* buffer, std::size_t size) {
  for (;;) {
    const long got = readDescriptor(descriptor_, buffer, size);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      throw IoError("cannot read " + name_ + ": " + std::strerror(errno));
    }
  }
}

void writeFile(const std::string& path, const unsigned char* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw IoError("cannot create " + quotedPath(path) + ": " + std::strerror(errno));
  }
  const bool written = std::fwrite(data, 1, size, file) == size;
  const int saved_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    throw IoError("cannot write " + quotedPath(path) + ": " +
                  std::strerror(written ? errno : saved_errno));
  }
}

}  // namespace markora_tool
