// How the tool shows bytes and decoded text on a terminal.
#ifndef MARKORA_TOOL_TEXT_DISPLAY_H
#define MARKORA_TOOL_TEXT_DISPLAY_H

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace markora_tool {

// "0A 0D 1A": two upper-case digits a byte, one blank between bytes; the append form adds them
// to out, for a buffer that is reused from line to line.
std::string hexBytes(const unsigned char* data, std::size_t size);
void appendHexBytes(std::string& out, const unsigned char* data, std::size_t size);

// Wire strings are outside input: a line end or a terminal control sequence inside one must
// not split a value's line or reach the terminal. Control bytes become \xNN and a backslash
// becomes \\; every other byte stays as it is.
std::string escapeControls(std::string_view text);
void appendEscapedControls(std::string& out, std::string_view text);

// The string between double quotes, escaped as above, with \" for a quote inside it.
std::string quoted(std::string_view text);
void appendQuoted(std::string& out, std::string_view text);

// Appends to a string what the library's inserter writes of a value (a number, an
// enumeration), in a stream set up as the library's own text streams: the classic locale, the
// default format, bad_alloc thrown through. The characters are those of mk::ToString of the
// value, which inserts it into a fresh stream of that kind; here one stream serves every value.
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
