// The process set-up: main's arguments, the standard streams in binary, exhausted memory
// anywhere told as "out of memory".
#include "command_line.h"

#include "out_of_memory.h"
#include "platform_io.h"
#include "tool_errors.h"

#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace markora_tool {

#ifdef _WIN32
int runProcess(int argc, const wchar_t* const* argv) {
#else
int runProcess(int argc, const char* const* argv) {
#endif
  endOnOutOfMemoryInTerminate();
  useBinaryStandardStreams();
  DescriptorOutput output_buffer(kStandardOutputDescriptor, "standard output");
  DescriptorOutput error_buffer(kStandardErrorDescriptor, "standard error");
  std::ostream output(&output_buffer);
  // A failed write throws its IoError, with the reason, out of whatever writes.
  output.exceptions(std::ios::badbit);
  std::ostream error(&error_buffer);
  try {
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    DescriptorSource input = DescriptorSource::standardInput();
    const ToolStreams streams{input, output, isTerminal(kStandardOutputDescriptor), error};
    return runCommandLine(arguments, streams);
  } catch (const std::bad_alloc&) {
    error << "markora: out of memory\n";
    error.flush();
    return kExitInternal;
  } catch (const ToolError& failure) {
    error << "markora: " << failure.what() << '\n';
    error.flush();
    return failure.code();
  }
}

}  // namespace markora_tool
