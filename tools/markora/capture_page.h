// The page of a capture: one self-contained HTML file that shows a capture's regions (where
// each field lies, its bytes, value and status) as a hex grid, a table of values and a list of
// the damage. It loads nothing from outside and works opened from disk. The regions' format is
// described in docs/tool.md; the page's code lives in view/ and is embedded at build time.
#ifndef MARKORA_TOOL_CAPTURE_PAGE_H
#define MARKORA_TOOL_CAPTURE_PAGE_H

#include <string>
#include <string_view>

namespace markora_tool {

// The page of the regions, one JSON object a line (blank lines and a final line end allowed).
// title names the capture and is shown as text; bytes outside well-formed UTF-8 show as U+FFFD.
// Throws std::invalid_argument where a line is not a JSON object, telling which line and what
// was found there.
std::string capturePage(std::string_view regions_json_lines, std::string_view title);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_CAPTURE_PAGE_H
