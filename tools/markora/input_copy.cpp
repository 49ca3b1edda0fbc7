/*
 * Reads a source while copying its bytes to a temporary file, and after rewind() reads from that
 * file alone. The switch is one way: source_ is not read again, so bytes it had not yet given are
 * not seen.
 */
#include "input_copy.h"

#include "descriptor_calls.h"

#include <cerrno>

namespace markora_tool {

namespace {

const char kCopyName[] = "the copy of standard input";

}  // namespace

InputCopy::InputCopy(ByteSource& source) : source_(source), copy_(createTemporary()) {
  if (copy_ < 0) {
    failWith("cannot make a temporary file for standard input", errno);
  }
}

InputCopy::~InputCopy() { closeDescriptor(copy_); }

std::size_t InputCopy::readSome(unsigned char* buffer, std::size_t size) {
  if (replaying_) {
    for (;;) {
      const long got = readSomeOf(copy_, buffer, size);
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      // A read that a signal broke off is tried again; another error throws.
      if (errno != EINTR) {
        failWith(std::string("cannot read ") + kCopyName, errno);
      }
    }
  }
  const std::size_t got = source_.readSome(buffer, size);
  const int error = writeAll(copy_, buffer, got);
  if (error != 0) {
    failWith(std::string("cannot write ") + kCopyName, error);
  }
  return got;
}

void InputCopy::rewind() {
  if (!rewindDescriptor(copy_)) {
    failWith(std::string("cannot read ") + kCopyName, errno);
  }
  replaying_ = true;
}

}  // namespace markora_tool
