#include "capture_page.h"

#include "capture_page_template.h"
#include "unicode_text.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace markora_tool {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The title as HTML text: markup escaped; a byte outside UTF-8, or a control, as U+FFFD.
void appendTitle(std::string& page, std::string_view title) {
  for (std::size_t at = 0; at < title.size();) {
    char32_t code_point = 0;
    const std::size_t length = utf8SequenceAt(title, at, code_point);
    if (length == 0 || code_point < 0x20 || code_point == 0x7F) {
      page += kReplacement;
      at += length == 0 ? 1 : length;
      continue;
    }
    switch (code_point) {
      case '&':
        page += "&amp;";
        break;
      case '<':
        page += "&lt;";
        break;
      case '>':
        page += "&gt;";
        break;
      case '"':
        page += "&quot;";
        break;
      case '\'':
        page += "&#39;";
        break;
      default:
        page.append(title, at, length);
    }
    at += length;
  }
}

std::string_view trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

void checkLine(std::string_view line, std::size_t number) {
  if (nlohmann::json::accept(line.begin(), line.end()) && line.front() == '{') {
    return;
  }
  std::string found = "a JSON ";
  try {
    found += nlohmann::json::parse(line.begin(), line.end()).type_name();
  } catch (const nlohmann::json::exception& error) {
    found = std::string("no JSON: ") + error.what();
  }
  throw std::invalid_argument("regions line " + std::to_string(number) +
                              ": expected a JSON object, found " + found);
}

// A JSON text placed in a <script> element: '<' only ever stands inside a JSON string, where
// \u003c means the same, and without it no "</script" or "<!--" can end or bend the element.
// U+2028 and U+2029, which some script parsers take for line ends, go the same way.
void appendJsonForScript(std::string& page, std::string_view json) {
  std::size_t done = 0;
  for (std::size_t at = 0; at < json.size(); ++at) {
    std::string_view escape;
    std::size_t length = 1;
    if (json[at] == '<') {
      escape = "\\u003c";
    } else if (json.compare(at, 3, "\xE2\x80\xA8") == 0) {
      escape = "\\u2028";
      length = 3;
    } else if (json.compare(at, 3, "\xE2\x80\xA9") == 0) {
      escape = "\\u2029";
      length = 3;
    } else {
      continue;
    }
    page.append(json, done, at - done).append(escape);
    at += length - 1;
    done = at + 1;
  }
  page.append(json, done, std::string_view::npos);
}

}  // namespace

std::string capturePage(std::string_view regions_json_lines, std::string_view title) {
  std::size_t number = 0;
  for (std::size_t start = 0; start < regions_json_lines.size();) {
    std::size_t end = regions_json_lines.find('\n', start);
    if (end == std::string_view::npos) {
      end = regions_json_lines.size();
    }
    ++number;
    const std::string_view line = trimmed(regions_json_lines.substr(start, end - start));
    if (!line.empty()) {
      checkLine(line, number);
    }
    start = end + 1;
  }

  std::string page;
  page.reserve(page_template::kBeforeTitle.size() + title.size() +
               page_template::kBeforeRegions.size() + regions_json_lines.size() +
               page_template::kAfterRegions.size());
  page += page_template::kBeforeTitle;
  appendTitle(page, title);
  page += page_template::kBeforeRegions;
  appendJsonForScript(page, regions_json_lines);
  page += page_template::kAfterRegions;
  return page;
}

}  // namespace markora_tool
