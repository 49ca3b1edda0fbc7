// The failures the tool tells apart, each with its exit code.
#ifndef MARKORA_TOOL_TOOL_ERRORS_H
#define MARKORA_TOOL_TOOL_ERRORS_H

#include <stdexcept>
#include <string>
#include <utility>

namespace markora_tool {

// Exit codes: 0 when every value was done.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitDamagedInput = 1,  // the wire input ends inside a value
  kExitUsage = 2,         // the command line asks for something that is not there
  kExitIo = 3,            // a file or a standard stream could not be read or written
  kExitInternal = 4,      // a fault of the tool itself, or memory exhausted
};

// The message is the whole sentence shown after the command's name.
class ToolError : public std::runtime_error {
 public:
  ToolError(ExitCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  ExitCode code() const { return code_; }

 private:
  ExitCode code_;
};

class UsageError : public ToolError {
 public:
  explicit UsageError(const std::string& message) : ToolError(kExitUsage, message) {}
};

class DamagedInput : public ToolError {
 public:
  explicit DamagedInput(const std::string& message) : ToolError(kExitDamagedInput, message) {}
};

class IoError : public ToolError {
 public:
  explicit IoError(const std::string& message) : ToolError(kExitIo, message) {}
};

// An IoError met while damage was being told: it came first and decides the exit code, and
// the damage, found before it, is told after it.
class IoErrorAtDamage : public IoError {
 public:
  IoErrorAtDamage(const IoError& failure, std::string damage)
      : IoError(failure.what()), damage_(std::move(damage)) {}
  const std::string& damage() const { return damage_; }

 private:
  std::string damage_;
};

}  // namespace markora_tool

#endif  // MARKORA_TOOL_TOOL_ERRORS_H
