// OutputFile (platform_io.h): --output made whole or not at all, never over an input.
#include "platform_io.h"

#include "descriptor_calls.h"
#include "tool_errors.h"
#include "unicode_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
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

namespace {

// What --output names: no file yet, a regular file, which is replaced whole, or anything
// else (a device, a pipe; a directory, which the open refuses), written as it is.
struct OutputTarget {
  enum class Kind { none, regular, other };
  Kind kind = Kind::other;
  std::optional<FileIdentity> identity;  // a regular file's
  std::string replaced;                  // the name, or where its link leads
  bool read_only = false;
  unsigned int mode = 0;  // a regular file's permissions, which its replacement keeps
};

#ifdef _WIN32
// The volume's serial number (its low 32 bits, which both calls give) and the file ID. Wine
// gives a handle it inherited from the host, standard input's, by the second call alone, and
// with the serial number 0.
std::optional<FileIdentity> identityOf(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
    FileIdentity identity;
    identity.device = static_cast<std::uint32_t>(id.VolumeSerialNumber);
    std::memcpy(&identity.file, id.FileId.Identifier, sizeof identity.file);
    std::memcpy(&identity.file_high, id.FileId.Identifier + sizeof identity.file,
                sizeof identity.file_high);
    return identity;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) == 0) {
    return std::nullopt;
  }
  FileIdentity identity;
  identity.device = info.dwVolumeSerialNumber;
  identity.file = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  return identity;
}
OutputTarget targetOf(const std::string& path) {
  OutputTarget target;
  target.replaced = path;
  const HANDLE handle = ::CreateFileW(
      wideName(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
      target.kind = OutputTarget::Kind::none;
    }
    return target;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) == FILE_TYPE_DISK &&
      ::GetFileInformationByHandle(handle, &info) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    target.kind = OutputTarget::Kind::regular;
    target.identity = identityOf(handle);
    target.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // Replaced where a link leads, so that the link stays one.
    wchar_t final_name[4096];
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle, final_name, 4096, FILE_NAME_NORMALIZED);
    char16_t unpaired = 0;
    if (length != 0 && length < 4096) {
      if (std::optional<std::string> resolved =
              utf8FromUtf16(std::u16string(final_name, final_name + length), &unpaired)) {
        target.replaced = std::move(*resolved);
      }
    }
  }
  ::CloseHandle(handle);
  return target;
}
// A file opened for writing, made or emptied; -1 with errno set where it cannot be.
int createForWriting(const std::string& path) {
  return ::_wopen(wideName(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
}
int createNew(const std::string& path) {
  return ::_wopen(wideName(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
}
unsigned long processNumber() { return ::GetCurrentProcessId(); }
int syncDescriptor(int descriptor) { return ::_commit(descriptor); }
int removeFile(const std::string& path) { return ::_wunlink(wideName(path).c_str()); }
// 0, or the errno that tells why the rename failed.
int replaceFile(const std::string& from, const std::string& to) {
  if (::MoveFileExW(wideName(from).c_str(), wideName(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
    return 0;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_ACCESS_DENIED ? EACCES : error == ERROR_DISK_FULL ? ENOSPC : EIO;
}
#else
std::optional<FileIdentity> identityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}
OutputTarget targetOf(const std::string& path) {
  OutputTarget target;
  target.replaced = path;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // A link that leads nowhere is written through, as the open would.
    struct stat link {};
    if (errno == ENOENT && ::lstat(path.c_str(), &link) != 0) {
      target.kind = OutputTarget::Kind::none;
    }
    return target;
  }
  if (!S_ISREG(status.st_mode)) {
    return target;
  }
  target.kind = OutputTarget::Kind::regular;
  target.identity = identityOf(status);
  target.read_only = ::access(path.c_str(), W_OK) != 0;
  target.mode = static_cast<unsigned int>(status.st_mode & 07777);
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // Replaced where the link leads, so that the link stays one.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target.replaced = resolved;
      std::free(resolved);
    }
  }
  return target;
}
int createForWriting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}
int createNew(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
unsigned long processNumber() { return static_cast<unsigned long>(::getpid()); }
int syncDescriptor(int descriptor) {
  // A file system that cannot sync says EINVAL: there is nothing more to wait for.
  return ::fsync(descriptor) == 0 || errno == EINVAL ? 0 : -1;
}
int removeFile(const std::string& path) { return ::unlink(path.c_str()); }
int replaceFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
#endif

// A new file beside target, in its directory, named after it; its name into beside.
int createBeside(const std::string& target, std::string& beside) {
  const std::size_t cut = target.find_last_of("/\\") + 1;
  static unsigned int made = 0;
  for (int tries = 0; tries < 100; ++tries) {
    beside = target.substr(0, cut) + "." + target.substr(cut) + ".markora-" +
             std::to_string(processNumber()) + "-" + std::to_string(++made);
    const int descriptor = createNew(beside);
    if (descriptor >= 0 || errno != EEXIST) {
      return descriptor;
    }
  }
  return -1;
}

}  // namespace

std::optional<FileIdentity> identityOfDescriptor(int descriptor) {
#ifdef _WIN32
  return identityOf(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)));
#else
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    return std::nullopt;
  }
  return identityOf(status);
#endif
}

OutputFile::OutputFile(int descriptor, std::string path, std::string replaced,
                       std::string beside)
    : descriptor_(descriptor),
      path_(std::move(path)),
      replaced_(std::move(replaced)),
      beside_(std::move(beside)),
      name_(singleQuoted(path_)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : descriptor_(other.descriptor_),
      path_(std::move(other.path_)),
      replaced_(std::move(other.replaced_)),
      beside_(std::move(other.beside_)),
      name_(std::move(other.name_)) {
  other.descriptor_ = -1;
  other.beside_.clear();
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) {
    closeDescriptor(descriptor_);
  }
  if (!beside_.empty()) {
    removeFile(beside_);
  }
}

OutputFile OutputFile::create(const std::string& path, const std::vector<CommandInput>& inputs) {
  const OutputTarget target = targetOf(path);
  if (target.identity) {
    for (const CommandInput& input : inputs) {
      // A source that reads no descriptor (bytes in memory) is no file.
      const auto* file = dynamic_cast<const DescriptorSource*>(&input.source);
      if (file != nullptr && file->fileIdentity() == target.identity) {
        throw UsageError("--output " + singleQuoted(path) + " is the same file as the input, " +
                         input.name +
                         ": writing it would destroy what is read; give --output "
                         "another file");
      }
    }
  }
  if (target.kind == OutputTarget::Kind::other) {
    const int descriptor = createForWriting(path);
    if (descriptor < 0) {
      failWith("cannot create " + singleQuoted(path), errno);
    }
    return OutputFile(descriptor, path, path, std::string());
  }
  if (target.read_only) {
    failWith("cannot create " + singleQuoted(path), EACCES);
  }
  std::string beside;
  const int descriptor = createBeside(target.replaced, beside);
  if (descriptor < 0) {
    const int error = errno;
    if (target.kind == OutputTarget::Kind::none) {
      failWith("cannot create " + singleQuoted(path), error);
    }
    failWith("cannot create " + singleQuoted(path) + " whole: the file beside it that would " +
                 "replace it once written cannot be made",
             error);
  }
  OutputFile made(descriptor, path, target.replaced, beside);
#ifndef _WIN32
  if (target.kind == OutputTarget::Kind::regular) {
    // The owner's choice of who may read it stays; the umask set the new file's as for any.
    ::fchmod(descriptor, static_cast<mode_t>(target.mode));
  }
#endif
  return made;
}

bool OutputFile::isTerminal() const {
  if (markora_tool::isTerminal(descriptor_)) {
    return true;
  }
#ifdef _WIN32
  // GetConsoleMode wants read access, which a console opened for writing alone (CONOUT$)
  // lacks: a character device is asked again through a handle that has it.
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
  if (::GetFileType(handle) != FILE_TYPE_CHAR) {
    return false;
  }
  const HANDLE probe = ::CreateFileW(wideName(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD mode = 0;
  const bool console = ::GetConsoleMode(probe, &mode) != 0;
  ::CloseHandle(probe);
  return console;
#else
  return false;
#endif
}

void OutputFile::write(const unsigned char* data, std::size_t size) {
  const int error = writeAll(descriptor_, data, size);
  if (error != 0) {
    failWith("cannot write " + name_, error);
  }
}

void OutputFile::commit() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (!beside_.empty() && syncDescriptor(descriptor) != 0) {
    const int error = errno;
    closeDescriptor(descriptor);
    failWith("cannot write " + name_, error);
  }
  if (closeDescriptor(descriptor) != 0) {
    failWith("cannot write " + name_, errno);
  }
  if (!beside_.empty()) {
    if (const int error = replaceFile(beside_, replaced_)) {
      failWith("cannot write " + name_, error);
    }
    beside_.clear();
  }
}

OutputFileBuffer::OutputFileBuffer(OutputFile& file) : file_(file) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

OutputFileBuffer::int_type OutputFileBuffer::overflow(int_type c) {
  sync();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputFileBuffer::sync() {
  file_.write(reinterpret_cast<const unsigned char*>(pbase()),
              static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_, buffer_ + sizeof buffer_);
  return 0;
}

}  // namespace markora_tool
