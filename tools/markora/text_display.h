// How the tool shows bytes and decoded text on a terminal.
#ifndef MARKORA_TOOL_TEXT_DISPLAY_H
#define MARKORA_TOOL_TEXT_DISPLAY_H

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace markora_tool {

// "0A 0D 1A": two upper-case digits a byte, one blank between bytes.
std::string hexBytes(const unsigned char* data, std::size_t size);

// Wire strings are outside input: a line end or a terminal control sequence inside one must
// not split a value's line or reach the terminal. Control bytes become \xNN and a backslash
// becomes \\; every other byte stays as it is.
std::string escapeControls(std::string_view text);

// The same, written to out in pieces, without a second copy of a long text.
void writeEscaped(std::ostream& out, std::string_view text);

// The string between double quotes, escaped as above, with \" for a quote inside it.
std::string quoted(std::string_view text);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_TEXT_DISPLAY_H
