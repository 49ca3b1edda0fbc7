// What a program meets at its console, done one way on Windows and elsewhere: its arguments in
// UTF-8, binary standard streams, and telling a terminal from a file or a pipe. The tool and
// the example programs share it; it needs the standard library alone.
#ifndef MARKORA_TOOL_CONSOLE_H
#define MARKORA_TOOL_CONSOLE_H

#include <string>
#include <vector>

namespace markora_tool {

// The command line's arguments in UTF-8, the program's name first: on Windows taken from the
// wide command line (wmain's), so that what was typed arrives whole whatever the code page.
// Throws std::invalid_argument for an argument that holds a surrogate without its pair, which
// no UTF-8 can carry, with a message that says which.
#ifdef _WIN32
std::vector<std::string> utf8Arguments(int argc, const wchar_t* const* argv);
#else
std::vector<std::string> utf8Arguments(int argc, const char* const* argv);
#endif

// On Windows the C runtime opens standard input and output in text mode, which turns every
// 0A written into 0D 0A and ends reading at a 1A: wire bytes would not survive a pipe. This
// puts both in binary mode; elsewhere there is nothing to do. Call it before any I/O.
void useBinaryStandardStreams();

// A terminal, where binary bytes and raw control characters must not go unasked. On Windows
// that is a console, which GetConsoleMode accepts; the NUL device and other character devices
// are none.
bool isTerminal(int descriptor);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_CONSOLE_H
