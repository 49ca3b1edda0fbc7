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

namespace markora_tool {

// Text written into the page's script element: '<' only ever stands inside a JSON string,
// where \u003c means the same, and without it no "</script" or "<!--" can end or bend the
// element. U+2028 and U+2029, which some script parsers take for line ends, go the same way.
// Each write must hold whole UTF-8 sequences, as each line of the regions does.
class ScriptText : public std::streambuf {
 public:
  explicit ScriptText(std::ostream& out) : out_(out) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  std::ostream& out_;
};

// The page written to out as the reader's items come: its head with the title (shown as text;
// bytes outside well-formed UTF-8 show as U+FFFD), each region line as it is made, and its end
// after the last. Nothing is held but the line being made.
class CapturePage : public CaptureView {
 public:
  CapturePage(std::ostream& out, std::string_view title, std::string_view type,
              std::optional<std::uint64_t> capture_size);

  void value(const CaptureItem& item, const CaptureReader& reader) override;
  void damage(const CaptureItem& item, const CaptureReader& reader) override;
  void end(const CaptureReader& reader) override;
  void flush() override;

 private:
  std::ostream& out_;
  ScriptText script_;
  std::ostream script_out_;
  RegionLines regions_;
};

// The page of regions given as text, one JSON object a line: what CapturePage writes for them.
std::string capturePage(std::string_view regions_json_lines, std::string_view title);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_CAPTURE_PAGE_H
