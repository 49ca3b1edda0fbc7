// How the tool shows bytes and decoded text on a terminal.
#ifndef MARKORA_TOOL_TEXT_DISPLAY_H
#define MARKORA_TOOL_TEXT_DISPLAY_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace markora_tool {

// "0A 0D 1A": two upper-case digits a byte, one blank between bytes; the append form adds them
// to out, for a buffer that is reused from line to line.
std::string hexBytes(const unsigned char* data, std::size_t size);
void appendHexBytes(std::string& out, const unsigned char* data, std::size_t size);
// The same into room already there, size * 3 - 1 characters at at: the blanks between the
// bytes are left as they are.
void writeHexBytes(char* at, const unsigned char* data, std::size_t size);
// "0A0D1A": the digits alone, as the regions' "raw" holds them; "0a0d1a" in lower case, as
// the escapes of text and JSON write them. The tool's one writer of hex digits.
enum class HexCase { upper, lower };
void appendHexDigits(std::string& out, const unsigned char* data, std::size_t size,
                     HexCase letters = HexCase::upper);

// Wire strings are outside input: a line end or a terminal control sequence inside one must
// not split a value's line or reach the terminal. Control bytes become \xNN and a backslash
// becomes \\; every other byte stays as it is.
std::string escapeControls(std::string_view text);
// 'text', escaped so: how a message shows a name or a value that was given.
std::string singleQuoted(std::string_view text);
// The same appended to out, from text[at] on; it stops at the end of the text, or after the
// first character that takes out past limit bytes, and returns where it stopped.
std::size_t appendEscapedControls(std::string& out, std::string_view text, std::size_t at = 0,
                                  std::size_t limit = std::string::npos);

// Whether a code point is one the escaping writes as \xNN: the C0 and C1 controls, DEL, and
// the bidirectional embeddings, overrides and isolates. The one classification of the tool's:
// the resync too takes a text holding one for none a program sends.
bool isControlCharacter(char32_t code_point);

// The same, written to out in pieces, without a second copy of a long text.
void writeEscaped(std::ostream& out, std::string_view text);

// The number of bytes from data on that every escaping copies as they are (printable ASCII
// but the backslash, and but the quote where escape_quote is set), counted a block at a time:
// the run may go on for less than a block after it, which the caller looks at byte by byte.
std::size_t plainAsciiRun(const char* data, std::size_t size, bool escape_quote);

// A whole number's decimal digits, as the classic locale's inserter writes them (no grouping):
// the one formatter of the tool's counts, offsets and JSON integers.
void appendDecimal(std::string& out, std::int64_t value);
void appendDecimal(std::string& out, std::uint64_t value);

// The string between double quotes, escaped as above, with \" for a quote inside it.
std::string quoted(std::string_view text);
void appendQuoted(std::string& out, std::string_view text);

// Appends to a string the characters of mk::ToString of a value (a number, an enumeration),
// without a fresh stream for each. ToString inserts the value into a fresh stream set up as
// the library's own (the classic locale, the default format); here one such stream serves
// every value, bad_alloc thrown through as there. A finite double is written by to_chars,
// whose general format at precision 6 is by definition printf's %.6g in the C locale, which is
// what that stream's inserter writes; NaN and the infinities, whose texts are the platform's
// own, go through the stream.
class LibraryText {
 public:
  LibraryText();
  LibraryText(const LibraryText&) = delete;
  LibraryText& operator=(const LibraryText&) = delete;

  template <typename T>
  void append(std::string& out, const T& value) {
    target_.out = &out;
    stream_ << value;
  }
  // An int's decimal digits, as the classic locale's inserter writes them (no grouping).
  void append(std::string& out, int value);
  void append(std::string& out, double value);

 private:
  struct Target : std::streambuf {
    std::string* out = nullptr;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
  };

  Target target_;
  std::ostream stream_;
};

}  // namespace markora_tool

#endif  // MARKORA_TOOL_TEXT_DISPLAY_H
