// The tool's command line: the encode, decode and names commands, their options and help,
// and the exit code of every failure (tool_errors.h).
#ifndef MARKORA_TOOL_COMMAND_LINE_H
#define MARKORA_TOOL_COMMAND_LINE_H

namespace markora_tool {

// Runs the command that argv names on the standard streams; returns the exit code.
int runCommandLine(int argc, const char* const* argv);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_COMMAND_LINE_H
