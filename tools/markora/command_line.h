// The tool's command line: the command that runs (command_parsing.h holds the table of them),
// and the exit code of every failure (tool_errors.h).
#ifndef MARKORA_TOOL_COMMAND_LINE_H
#define MARKORA_TOOL_COMMAND_LINE_H

#include "decoder.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace markora_tool {

// What a command reads and writes besides the files it names.
struct ToolStreams {
  ByteSource& input;  // standard input
  std::ostream& output;
  bool output_is_terminal;
  std::ostream& error;
};

// Runs the command that arguments (UTF-8, the program's name first) name; returns the exit
// code. Every failure, exhausted memory included, is told on streams.error with its code.
int runCommandLine(const std::vector<std::string>& arguments, const ToolStreams& streams);

// The process: main's arguments, the standard streams, exhausted memory anywhere told as
// "out of memory" with exit code 4.
#ifdef _WIN32
int runProcess(int argc, const wchar_t* const* argv);
#else
int runProcess(int argc, const char* const* argv);
#endif

}  // namespace markora_tool

#endif  // MARKORA_TOOL_COMMAND_LINE_H
