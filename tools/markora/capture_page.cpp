/*
 * Writes a capture as one HTML page while its items arrive. Each line of data passes through
 * write, which checks the size limit, then through ScriptText, which escapes it for the script
 * element and counts it, into out_. A value is held back by one step, because damage that follows
 * may take it back; release lets it go. The capture's bytes gather apart in bytes_ and go out as
 * base64 lines in between. The calls run value or damage in input order, then end once, then
 * flush, which reports a failed stream. PageInput limits how much of a capture is read at all.
 */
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
    // Length 0 marks a byte that starts no valid sequence: one replacement stands for it and the
    // scan moves on by 1, so the loop always advances. A control character is replaced over its
    // own length.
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

// No put area is ever set, so single characters land here and take the same escaping as longer
// writes. Nothing stays buffered, and written() is current without a flush.
ScriptText::int_type ScriptText::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
  }
  return out_ ? traits_type::not_eof(c) : traits_type::eof();
}

// Copies the text through in pieces: done is the first byte not yet written, and each escape first
// sends what lies between done and itself. For "<a" it writes 6 bytes for the first character and
// 1 for the second, so written_ grows by 2 + 5 = 7.
std::streamsize ScriptText::xsputn(const char* data, std::streamsize size) {
  const std::string_view json(data, static_cast<std::size_t>(size));
  std::size_t done = 0;
  std::size_t escaped = 0;  // bytes the escapes add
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
    escaped += escape.size() - length;
    // The loop's own step adds the last byte of the sequence.
    at += length - 1;
    done = at + 1;
  }
  out_.write(data + done, static_cast<std::streamsize>(json.size() - done));
  written_ += json.size() + escaped;
  // The count is of bytes taken in, not of bytes put out: the ostream above compares it with what
  // it passed and goes bad on any other number, which is how write learns of a failure.
  return out_ ? size : 0;
}

int ScriptText::sync() {
  out_.flush();
  return out_ ? 0 : -1;
}

namespace {

// Bytes of the capture a base64 line holds: a multiple of 3, so that the lines join.
constexpr std::size_t kBytesALine = 48 * 1024;
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes make four characters. A last group of one or two bytes is padded: the single byte 4D
// gives "TQ==". Padding may stand only at the very end of the joined lines, so a caller with more
// bytes to come must pass a multiple of 3.
void appendBase64(std::string& out, const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t left = size - i;
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) |
                                (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
    out += kBase64[(group >> 18) & 63];
    out += kBase64[(group >> 12) & 63];
    out += left > 1 ? kBase64[(group >> 6) & 63] : '=';
    out += left > 2 ? kBase64[group & 63] : '=';
  }
}

// Called back for each enumerator with the string that begin started as "{". That brace is still
// last only for the first one, which therefore gets no comma, and it keeps back() off an empty
// string.
void appendEnumerator(void* context, int number, std::string_view name) {
  auto& names = *static_cast<std::string*>(context);
  names += names.back() == '{' ? "\"" : ",\"";
  names += std::to_string(number);
  names += "\":";
  appendJsonText(names, name);
}

}  // namespace

// script_out_ writes into script_, and regions_ into script_out_, so the members must stay
// declared in that order. What regions_ writes is thereby escaped and counted as well.
CapturePage::CapturePage(std::ostream& out, std::string_view title, std::string_view type,
                         std::optional<std::uint64_t> capture_size, std::uint64_t most_data)
    : out_(out),
      type_(type),
      capture_size_(capture_size),
      most_data_(most_data),
      script_(out),
      script_out_(&script_),
      regions_(script_out_, type, capture_size) {
  std::string head(page_template::kBeforeTitle);
  appendTitle(head, title);
  head += page_template::kBeforeRegions;
  out_.write(head.data(), static_cast<std::streamsize>(head.size()));
}

// Every entry point calls this first, and only the first call writes. The line of fields thus
// comes before all other data, with start taken from the first item, or from the skip option when
// the capture gave none.
void CapturePage::begin(const CaptureReader& reader, std::uint64_t start) {
  if (begun_) {
    return;
  }
  begun_ = true;
  line_ = "{\"type\":";
  appendJsonText(line_, type_);
  line_ += ",\"start\":";
  appendJsonNumber(line_, start);
  if (capture_size_) {
    line_ += ",\"capture_size\":";
    appendJsonNumber(line_, *capture_size_);
  }
  line_ += ",\"fields\":[";
  for (const WireItem& item : reader.layout()) {
    // The address tells the first item, which takes no comma before it.
    line_ += &item == reader.layout().data() ? "{\"path\":" : ",{\"path\":";
    line_ += pathJson(item.path);
    line_ += ",\"kind\":\"";
    line_ += regionKind(item.kind);
    line_ += '"';
    if (item.each_enumerator != nullptr) {
      std::string names = "{";
      item.each_enumerator(&appendEnumerator, &names);
      line_ += ",\"names\":" + names + "}";
    }
    line_ += '}';
  }
  line_ += "]}\n";
  write(line_);
}

void CapturePage::value(const CaptureItem& item, const CaptureReader& reader) {
  begin(reader, item.offset);
  // A new value settles the one before: it can no longer be taken back, so it goes out before its
  // place is reused.
  release();
  held_line_ = "[";
  appendJsonNumber(held_line_, item.offset);
  held_line_ += ',';
  appendJsonNumber(held_line_, item.number);
  held_line_ += ",[";
  for (const Region& region : item.walk->regions) {
    if (&region != item.walk->regions.data()) {
      held_line_ += ',';
    }
    appendJsonNumber(held_line_, region.length);
    held_line_ += ',';
    appendJsonNumber(held_line_, std::uint64_t{region.item});
    held_line_ += region.status == RegionStatus::ok ? ",0" : ",1";
  }
  held_line_ += ']';
  if (!item.suspect.empty()) {
    held_line_ += ',';
    appendJsonText(held_line_, item.suspect);
  }
  held_line_ += "]\n";
  held_bytes_.assign(item.bytes, item.bytes + item.size);
  // Without keep_going the value is not held for a later item to settle.
  if (!reader.options().keep_going) {
    release();
  }
}

// An empty held_line_ means that nothing is held, whatever held_bytes_ still contains. Line and
// bytes leave together, so the base64 follows the order of the items.
void CapturePage::release() {
  if (held_line_.empty()) {
    return;
  }
  write(held_line_);
  appendBytes(held_bytes_.data(), held_bytes_.size());
  held_line_.clear();
}

void CapturePage::damage(const CaptureItem& item, const CaptureReader& reader) {
  begin(reader, item.offset);
  if (item.takes_back) {
    held_line_.clear();  // its bytes are the range's
  } else {
    release();
  }
  regions_.damage(item, reader);
  appendBytes(item.bytes, static_cast<std::size_t>(item.size));
}

// The bytes are added whole before the size is checked, so one large value can make a line longer
// than kBytesALine.
void CapturePage::appendBytes(const unsigned char* bytes, std::size_t size) {
  bytes_.append(reinterpret_cast<const char*>(bytes), size);
  if (bytes_.size() >= kBytesALine) {
    writeBytes(false);
  }
}

void CapturePage::writeBytes(bool all) {
  // Unless all is set, the odd bytes wait for the next line: of 49153 bytes 49152 are written and
  // 1 stays. Only the last line, written by end, may carry padding.
  const std::size_t count = all ? bytes_.size() : bytes_.size() / 3 * 3;
  line_ = "\"";
  appendBase64(line_, reinterpret_cast<const unsigned char*>(bytes_.data()), count);
  line_ += "\"\n";
  write(line_);
  bytes_.erase(0, count);
}

void CapturePage::end(const CaptureReader& reader) {
  // For a capture without items, this still writes the line of fields.
  begin(reader, reader.options().skip);
  release();
  regions_.end(reader);
  // What is left below a full line must go out now, after release has added the last value's
  // bytes.
  if (!bytes_.empty()) {
    writeBytes(true);
  }
  // The reader's summary, which the page shows in decode's words.
  line_ = "{\"summary\":";
  appendJsonText(line_, summaryText(reader.summary()));
  line_ += "}\n";
  write(line_);
  out_.write(page_template::kAfterRegions.data(),
             static_cast<std::streamsize>(page_template::kAfterRegions.size()));
}

void CapturePage::write(const std::string& text) {
  // An escape is at most 6 bytes for 1.
  if (script_.written() + 6 * text.size() > most_data_) {
    throw UsageError("the page would hold more than " + std::to_string(most_data_) +
                     " bytes of data, more than a browser reads as one string; view a part "
                     "of the capture (--skip, or cut it with head -c)");
  }
  script_out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!script_out_) {
    throw IoError("cannot write the output");
  }
}

// A value still held is not written here. The check also covers the head and the closing part of
// the page, which go to out_ directly.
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
  // One write for the whole text keeps every UTF-8 sequence in one piece. No size limit applies on
  // this path.
  std::ostream(&script).write(regions_json_lines.data(),
                              static_cast<std::streamsize>(regions_json_lines.size()));
  page << page_template::kAfterRegions;
  return page.str();
}

namespace {

UsageError pageTooLong() {
  return UsageError("the capture holds more than " + std::to_string(kMostPageBytes) +
                    " bytes (16 MiB), the most a page shows; cut it first (head -c, or "
                    "markora decode --skip to find a place)");
}

}  // namespace

std::size_t PageInput::readSome(unsigned char* buffer, std::size_t size) {
  const std::size_t got = source_.readSome(buffer, size);
  read_ += got;
  // Counted as the bytes come, so a source of unknown size is stopped too. Exactly 16777216 bytes
  // pass; one more throws, and the piece just read is not handed on.
  if (read_ > kMostPageBytes) {
    throw pageTooLong();
  }
  return got;
}

// Does nothing when the size is unknown; readSome then finds the excess while reading.
void PageInput::refuseTooLong() const {
  const std::optional<std::uint64_t> size = source_.knownSize();
  if (size && *size > kMostPageBytes) {
    throw pageTooLong();
  }
}

}  // namespace markora_tool
