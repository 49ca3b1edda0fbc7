// The page of a capture: one self-contained HTML file that shows a capture's regions (where
// each field lies, its bytes, value and status) as a hex grid, a table of values and a list of
// the damage. It loads nothing from outside and works opened from disk. The regions' format is
// described in docs/tool.md; the page's code lives in view/ and is embedded at build time.
#ifndef MARKORA_TOOL_CAPTURE_PAGE_H
#define MARKORA_TOOL_CAPTURE_PAGE_H

#include "capture_view.h"
#include "region_lines.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace markora_tool {

// Text written into the page's script element: '<' only ever stands inside a JSON string,
// where \u003c means the same, and without it no "</script" or "<!--" can end or bend the
// element. U+2028 and U+2029, which some script parsers take for line ends, go the same way.
// Each write must hold whole UTF-8 sequences, as each line of the regions does.
class ScriptText : public std::streambuf {
 public:
  explicit ScriptText(std::ostream& out) : out_(out) {}
  // The bytes written into the element, escapes included.
  std::uint64_t written() const { return written_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  std::ostream& out_;
  std::uint64_t written_ = 0;
};

// The most bytes of data a page holds: the page's script reads its data element as one string,
// and the longest string a common browser holds is 2^29 - 24 characters. Dense damage in a
// capture of view's 16 MiB can make more (docs/tool.md gives the figures).
constexpr std::uint64_t kMostPageData = 500 * 1000 * 1000;

// The page written to out as the reader's items come: its head with the title (shown as text;
// bytes outside well-formed UTF-8 show as U+FFFD), then its data, then its end. The data is a
// line of the type's fields (path, kind, enumerators), then for each value a compact line
// [offset, number, [length, field, status, ...]], for each damaged range its regions' line
// (region_lines.h), the capture's bytes as base64 in lines of their own, and the summary; the
// page formats each field's value by its kind. Nothing is held but a value and a piece of
// bytes. A page whose data would be more than most_data bytes is refused (a UsageError) before
// any of that is written, never ended as if whole.
class CapturePage : public CaptureView {
 public:
  CapturePage(std::ostream& out, std::string_view title, std::string_view type,
              std::optional<std::uint64_t> capture_size,
              std::uint64_t most_data = kMostPageData);

  void value(const CaptureItem& item, const CaptureReader& reader) override;
  void damage(const CaptureItem& item, const CaptureReader& reader) override;
  void end(const CaptureReader& reader) override;
  void flush() override;

 private:
  void begin(const CaptureReader& reader, std::uint64_t start);
  void release();
  void appendBytes(const unsigned char* bytes, std::size_t size);
  void writeBytes(bool all);
  void write(const std::string& text);

  std::ostream& out_;
  std::string type_;
  std::optional<std::uint64_t> capture_size_;
  std::uint64_t most_data_;
  ScriptText script_;
  std::ostream script_out_;
  RegionLines regions_;
  bool begun_ = false;
  std::string held_line_;  // the last value's line and bytes, held until no damage takes it back
  std::vector<unsigned char> held_bytes_;
  std::string bytes_;  // bytes not yet written as base64
  std::string line_;
};

// The most bytes of a capture a page shows: beyond it the grid is taller than a browser lays
// out.
constexpr std::uint64_t kMostPageBytes = 16 * 1024 * 1024;

// A capture that refuses, with a UsageError, to give more than a page shows, so that no
// capture is held past it.
class PageInput : public ByteSource {
 public:
  explicit PageInput(ByteSource& source) : source_(source) {}

  std::size_t readSome(unsigned char* buffer, std::size_t size) override;
  std::optional<std::uint64_t> knownSize() const override { return source_.knownSize(); }
  // A file longer than a page is refused before any of it is walked.
  void refuseTooLong() const;

 private:
  ByteSource& source_;
  std::uint64_t read_ = 0;
};

// The page of regions given as text, one JSON object a line: what CapturePage writes for them.
std::string capturePage(std::string_view regions_json_lines, std::string_view title);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_CAPTURE_PAGE_H
