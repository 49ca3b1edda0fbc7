#include "capture_page.h"

#include "capture_page_template.h"
#include "json_mapping.h"
#include "tool_errors.h"
#include "unicode_text.h"

#include <cstddef>
#include <sstream>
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

}  // namespace

ScriptText::int_type ScriptText::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
  }
  return out_ ? traits_type::not_eof(c) : traits_type::eof();
}

std::streamsize ScriptText::xsputn(const char* data, std::streamsize size) {
  const std::string_view json(data, static_cast<std::size_t>(size));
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
    out_.write(data + done, static_cast<std::streamsize>(at - done));
    out_.write(escape.data(), static_cast<std::streamsize>(escape.size()));
    at += length - 1;
    done = at + 1;
  }
  out_.write(data + done, static_cast<std::streamsize>(json.size() - done));
  return out_ ? size : 0;
}

int ScriptText::sync() {
  out_.flush();
  return out_ ? 0 : -1;
}

CapturePage::CapturePage(std::ostream& out, std::string_view title, std::string_view type,
                         std::optional<std::uint64_t> capture_size)
    : out_(out), script_(out), script_out_(&script_), regions_(script_out_, type, capture_size) {
  std::string head(page_template::kBeforeTitle);
  appendTitle(head, title);
  head += page_template::kBeforeRegions;
  out_.write(head.data(), static_cast<std::streamsize>(head.size()));
}

void CapturePage::value(const CaptureItem& item, const CaptureReader& reader) {
  regions_.value(item, reader);
}

void CapturePage::damage(const CaptureItem& item, const CaptureReader& reader) {
  regions_.damage(item, reader);
}

void CapturePage::end(const CaptureReader& reader) {
  regions_.end(reader);
  // The reader's summary, which the page shows in decode's words.
  std::string line = "{\"summary\":";
  appendJsonText(line, summaryText(reader.summary()));
  line += "}\n";
  script_out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.write(page_template::kAfterRegions.data(),
             static_cast<std::streamsize>(page_template::kAfterRegions.size()));
}

void CapturePage::flush() {
  regions_.flush();
  out_.flush();
  if (!out_) {
    throw IoError("cannot write the output");
  }
}

std::string capturePage(std::string_view regions_json_lines, std::string_view title) {
  std::ostringstream page;
  page << page_template::kBeforeTitle;
  std::string shown;
  appendTitle(shown, title);
  page << shown << page_template::kBeforeRegions;
  ScriptText script(page);
  std::ostream(&script).write(regions_json_lines.data(),
                              static_cast<std::streamsize>(regions_json_lines.size()));
  page << page_template::kAfterRegions;
  return page.str();
}

}  // namespace markora_tool
