#include "platform_io.h"

#include "descriptor_calls.h"

#include "text_display.h"
#include "tool_errors.h"
#include "unicode_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <new>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace markora_tool {

#ifdef _WIN32
std::wstring wideName(const std::string& path) {
  const std::u16string wide = utf16FromUtf8(path);
  return std::wstring(wide.begin(), wide.end());
}
int closeDescriptor(int descriptor) { return ::_close(descriptor); }
#else
int closeDescriptor(int descriptor) { return ::close(descriptor); }
#endif

void failWith(const std::string& what, int error) {
  if (error == ENOMEM) {
    throw std::bad_alloc();
  }
  throw IoError(what + ": " + std::strerror(error));
}

namespace {

#ifdef _WIN32
constexpr int kStandardInput = 0;
int openForReading(const std::string& path) {
  return ::_wopen(wideName(path).c_str(), _O_RDONLY | _O_BINARY);
}
// _read and _write take an unsigned int count and return an int.
unsigned int chunkOf(std::size_t size) {
  return static_cast<unsigned int>(size < INT_MAX ? size : INT_MAX);
}
long readDescriptor(int descriptor, unsigned char* buffer, std::size_t size) {
  return ::_read(descriptor, buffer, chunkOf(size));
}
// The tool's own text ends its lines in LF on both streams, as on every other platform. The
// runtime keeps standard error in text mode, for the log writes its lines through it, so the
// tool's writes alone go past its translation.
long writeDescriptor(int descriptor, const void* data, std::size_t size) {
  const int mode = ::_setmode(descriptor, _O_BINARY);
  const long written = ::_write(descriptor, data, chunkOf(size));
  if (mode != -1 && mode != _O_BINARY) {
    const int error = errno;
    ::_setmode(descriptor, mode);
    errno = error;
  }
  return written;
}
#else
constexpr int kStandardInput = STDIN_FILENO;
int openForReading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}
long readDescriptor(int descriptor, unsigned char* buffer, std::size_t size) {
  return static_cast<long>(::read(descriptor, buffer, size));
}
long writeDescriptor(int descriptor, const void* data, std::size_t size) {
  return static_cast<long>(::write(descriptor, data, size));
}
#endif

}  // namespace

long readSomeOf(int descriptor, unsigned char* buffer, std::size_t size) {
  return readDescriptor(descriptor, buffer, size);
}

#ifdef _WIN32
int createTemporary() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || ::GetTempFileNameW(folder, L"mko", 0, path) == 0) {
    errno = ENOENT;
    return -1;
  }
  // Gone when the last handle closes, whatever ends the process.
  const HANDLE handle =
      ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(path);
    errno = EACCES;
    return -1;
  }
  const int descriptor =
      ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
  }
  return descriptor;
}
bool rewindDescriptor(int descriptor) { return ::_lseeki64(descriptor, 0, SEEK_SET) == 0; }
#else
int createTemporary() {
  const char* folder = std::getenv("TMPDIR");
  std::string path =
      std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/markora-XXXXXX";
  const int descriptor = ::mkostemp(path.data(), O_CLOEXEC);
  if (descriptor >= 0) {
    // Nameless from here on: gone once closed, whatever ends the process.
    ::unlink(path.c_str());
  }
  return descriptor;
}
bool rewindDescriptor(int descriptor) { return ::lseek(descriptor, 0, SEEK_SET) == 0; }
#endif

int writeAll(int descriptor, const unsigned char* data, std::size_t size) {
  while (size != 0) {
    const long written = writeDescriptor(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (written == 0) {
      return EIO;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

namespace {

#ifdef _WIN32
// The UTF-8 text at data written to a console as UTF-16, a byte outside well-formed UTF-8 as
// U+FFFD; a sequence that the end of the bytes cuts short is left, and kept tells how many
// bytes that is. 0, or the errno of a failed write.
int writeConsole(HANDLE console, const unsigned char* data, std::size_t size,
                 std::size_t& kept) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  wchar_t wide[1024];
  DWORD used = 0;
  const auto flush = [&] {
    const wchar_t* next = wide;
    while (used != 0) {
      DWORD written = 0;
      if (::WriteConsoleW(console, next, used, &written, nullptr) == 0 || written == 0) {
        return EIO;
      }
      next += written;
      used -= written;
    }
    return 0;
  };
  std::size_t at = 0;
  while (at < size) {
    const unsigned char lead = data[at];
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 1;
    if (length > size - at && std::all_of(data + at + 1, data + size, [](unsigned char byte) {
          return (byte & 0xc0) == 0x80;
        })) {
      break;
    }
    char32_t code_point = 0;
    std::size_t taken = utf8SequenceAt(text, at, code_point);
    if (taken == 0) {
      code_point = 0xfffd;
      taken = 1;
    }
    if (used + 2 > std::size(wide)) {
      if (const int error = flush()) {
        return error;
      }
    }
    char16_t units[2];
    for (std::size_t i = 0, count = utf16Units(code_point, units); i < count; ++i) {
      wide[used++] = static_cast<wchar_t>(units[i]);
    }
    at += taken;
  }
  kept = size - at;
  return flush();
}
#endif

}  // namespace

// ---- DescriptorSource ----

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
  const int descriptor = openForReading(path);
  if (descriptor < 0) {
    failWith("cannot open " + singleQuoted(path), errno);
  }
  return DescriptorSource(descriptor, singleQuoted(path), true);
}

bool DescriptorSource::isTerminal() const { return markora_tool::isTerminal(descriptor_); }

std::size_t DescriptorSource::readSome(unsigned char* buffer, std::size_t size) {
  for (;;) {
    const long got = readDescriptor(descriptor_, buffer, size);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      failWith("cannot read " + name_, errno);
    }
  }
}

std::optional<std::uint64_t> DescriptorSource::knownSize() const {
#ifdef _WIN32
  struct _stat64 status {};
  if (::_fstat64(descriptor_, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG) {
    return static_cast<std::uint64_t>(status.st_size);
  }
#else
  struct stat status {};
  if (::fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode)) {
    return static_cast<std::uint64_t>(status.st_size);
  }
#endif
  return std::nullopt;
}

std::optional<FileIdentity> DescriptorSource::fileIdentity() const {
  return identityOfDescriptor(descriptor_);
}

// ---- DescriptorOutput ----

DescriptorOutput::DescriptorOutput(int descriptor, const char* name)
    : descriptor_(descriptor), name_(name) {
  setp(buffer_, buffer_ + sizeof buffer_);
#ifdef _WIN32
  if (markora_tool::isTerminal(descriptor)) {
    console_ = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  }
#endif
}

DescriptorOutput::~DescriptorOutput() {
  // What is left after a failed write goes nowhere; the failure has been told.
  const auto* data = reinterpret_cast<const unsigned char*>(pbase());
  const auto size = static_cast<std::size_t>(pptr() - pbase());
#ifdef _WIN32
  if (console_ != nullptr) {
    std::size_t kept = 0;
    writeConsole(console_, data, size, kept);
    return;
  }
#endif
  writeAll(descriptor_, data, size);
}

void DescriptorOutput::drain() {
  const auto size = static_cast<std::size_t>(pptr() - pbase());
  const auto* data = reinterpret_cast<const unsigned char*>(buffer_);
  setp(buffer_, buffer_ + sizeof buffer_);
  int error = 0;
#ifdef _WIN32
  if (console_ != nullptr) {
    // A character cut by the end of the buffer waits for the rest of its bytes.
    std::size_t kept = 0;
    error = writeConsole(console_, data, size, kept);
    std::memmove(buffer_, buffer_ + (size - kept), kept);
    pbump(static_cast<int>(kept));
  } else {
    error = writeAll(descriptor_, data, size);
  }
#else
  error = writeAll(descriptor_, data, size);
#endif
  if (error != 0) {
    failWith(std::string("cannot write ") + name_, error);
  }
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  drain();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int DescriptorOutput::sync() {
  drain();
  return 0;
}

// ---- The command line ----

#ifdef _WIN32
std::vector<std::string> commandLineArguments(int argc, const wchar_t* const* argv) {
#else
std::vector<std::string> commandLineArguments(int argc, const char* const* argv) {
#endif
  try {
    return utf8Arguments(argc, argv);
  } catch (const std::invalid_argument& error) {
    throw UsageError(error.what());
  }
}

}  // namespace markora_tool
