// The descriptor calls of each platform that the tool's readers and writers share
// (platform_io.cpp, output_file.cpp), every failure told as the tool tells it.
#ifndef MARKORA_TOOL_DESCRIPTOR_CALLS_H
#define MARKORA_TOOL_DESCRIPTOR_CALLS_H

#include "platform_io.h"

#include <cstddef>
#include <optional>
#include <string>

namespace markora_tool {

#ifdef _WIN32
// A UTF-8 name as Windows' wide calls take it.
std::wstring wideName(const std::string& path);
#endif
int closeDescriptor(int descriptor);
// One read of up to size bytes: their count, 0 at the end, or -1 with errno.
long readSomeOf(int descriptor, unsigned char* buffer, std::size_t size);
// A new file of the tool's own, open to read and write, that no name leads to and that goes
// when it is closed; -1 with errno when none can be made.
int createTemporary();
// Back to the first byte; false with errno.
bool rewindDescriptor(int descriptor);
// All of the bytes, or the errno of the write that failed.
int writeAll(int descriptor, const unsigned char* data, std::size_t size);
// Which file a descriptor reads or writes, where it is a file.
std::optional<FileIdentity> identityOfDescriptor(int descriptor);

// Throws IoError ("cannot write 'x': No space left on device"); bad_alloc for ENOMEM, which
// is the tool's exit 4 whatever call met it.
[[noreturn]] void failWith(const std::string& what, int error);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_DESCRIPTOR_CALLS_H
