// The writing half of the JSON mapping: every text escaped as the JSON library's dump escapes
// it, in ASCII, and numbers in the dump's layout.
#include "json_mapping.h"

#include "text_display.h"
#include "tool_errors.h"
#include "unicode_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace markora_tool {
namespace {

// How the JSON library's dump escapes a character in ASCII: the short escapes where JSON has
// one, \u and four lower-case hex digits for the other controls, DEL and everything beyond
// ASCII, a surrogate pair beyond U+FFFF.
void appendUnicodeEscape(std::string& out, std::uint32_t unit) {
  const unsigned char bytes[] = {static_cast<unsigned char>(unit >> 8),
                                 static_cast<unsigned char>(unit)};
  out += "\\u";
  appendHexDigits(out, bytes, sizeof bytes, HexCase::lower);
}

// The bytes that JSON in ASCII shows as they are: printable ASCII but the quote and the
// backslash.
struct PlainAscii {
  bool is[256];
};

constexpr PlainAscii makePlainAscii() {
  PlainAscii plain{};
  for (int byte = 0x20; byte < 0x7f; ++byte) {
    plain.is[byte] = byte != '"' && byte != '\\';
  }
  return plain;
}

constexpr PlainAscii kPlainAscii = makePlainAscii();

bool isPlainAscii(unsigned char byte) { return kPlainAscii.is[byte]; }

// Appends the escaped characters of text, runs of plain ASCII in one piece; false, with out
// left part written, at the first byte outside well-formed UTF-8.
bool appendEscapedJson(std::string& out, std::string_view text) {
  const char* const data = text.data();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at + plainAsciiRun(data + at, text.size() - at, true);
    while (end < text.size() && isPlainAscii(static_cast<unsigned char>(data[end]))) {
      ++end;
    }
    out.append(data + at, end - at);
    at = end;
    if (at == text.size()) {
      break;
    }
    const auto byte = static_cast<unsigned char>(data[at]);
    char short_escape = 0;
    switch (byte) {
      case '"':
      case '\\':
        short_escape = static_cast<char>(byte);
        break;
      case '\b':
        short_escape = 'b';
        break;
      case '\t':
        short_escape = 't';
        break;
      case '\n':
        short_escape = 'n';
        break;
      case '\f':
        short_escape = 'f';
        break;
      case '\r':
        short_escape = 'r';
        break;
      default:
        break;
    }
    if (short_escape != 0) {
      const char escaped[] = {'\\', short_escape};
      out.append(escaped, sizeof escaped);
      ++at;
    } else if (byte < 0x80) {
      appendUnicodeEscape(out, byte);
      ++at;
    } else {
      char32_t code_point = 0;
      const std::size_t length = utf8SequenceAt(text, at, code_point);
      if (length == 0) {
        return false;
      }
      if (code_point <= 0xffff) {
        appendUnicodeEscape(out, code_point);
      } else {
        appendUnicodeEscape(out, 0xd7c0 + (code_point >> 10));
        appendUnicodeEscape(out, 0xdc00 + (code_point & 0x3ff));
      }
      at += length;
    }
  }
  return true;
}

}  // namespace

void appendJsonText(std::string& out, std::string_view text) {
  out += '"';
  if (!appendEscapedJson(out, text)) {
    throw ToolError(kExitInternal, "a text the tool writes as JSON is not UTF-8");
  }
  out += '"';
}

void appendJsonKey(std::string& out, std::string_view key) {
  // A field's label, as every key is, needs no escape: it goes out in one piece.
  char room[64];
  if (key.size() + 3 <= sizeof room && std::all_of(key.begin(), key.end(), [](char c) {
        return isPlainAscii(static_cast<unsigned char>(c));
      })) {
    room[0] = '"';
    std::memcpy(room + 1, key.data(), key.size());
    room[key.size() + 1] = '"';
    room[key.size() + 2] = ':';
    out.append(room, key.size() + 3);
    return;
  }
  appendJsonText(out, key);
  out += ':';
}

std::string jsonText(std::string_view text) {
  std::string out;
  appendJsonText(out, text);
  return out;
}

void appendIntJson(std::string& out, int value) { appendDecimal(out, std::int64_t{value}); }
void appendJsonNumber(std::string& out, std::int64_t value) { appendDecimal(out, value); }
void appendJsonNumber(std::string& out, std::uint64_t value) { appendDecimal(out, value); }

namespace {

// The shortest digits that read back to the same bits (std::to_chars), laid out as the JSON
// library's dump lays them out: positional from 1e-4 up to 1e15, "0.0"-style with a fraction
// always, and otherwise d.ddde+XX with at least two exponent digits.
void appendShortestDouble(std::string& out, double value) {
  if (std::signbit(value)) {
    out += '-';
    value = -value;
  }
  if (value == 0) {
    out += "0.0";
    return;
  }
  char room[32];
  const std::to_chars_result result =
      std::to_chars(room, room + sizeof room, value, std::chars_format::scientific);
  const std::string_view text(room, static_cast<std::size_t>(result.ptr - room));
  const std::size_t e_at = text.find('e');
  std::string digits(text.substr(0, 1));
  if (e_at > 1) {
    digits.append(text.substr(2, e_at - 2));
  }
  int exponent = 0;
  std::from_chars(text.data() + e_at + (text[e_at + 1] == '+' ? 2 : 1),
                  text.data() + text.size(), exponent);
  const auto k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // where the decimal point goes among the digits
  constexpr int kMinExp = -4;
  constexpr int kMaxExp = 15;
  if (k <= n && n <= kMaxExp) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= kMaxExp) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n), std::string::npos);
  } else if (kMinExp < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    const int shown = n - 1;
    out += shown < 0 ? "e-" : "e+";
    const int magnitude = shown < 0 ? -shown : shown;
    if (magnitude < 10) {
      out += '0';
    }
    out += std::to_string(magnitude);
  }
}

}  // namespace

void appendDoubleJson(std::string& out, double value) {
  if (std::isnan(value)) {
    const std::uint64_t bits = bitsOf(value);
    out += '"';
    out += kNanPrefix;
    unsigned char bytes[8];
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
      bytes[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    }
    appendHexDigits(out, bytes, sizeof bytes);
    out += '"';
  } else if (std::isinf(value)) {
    out += value < 0 ? "\"-inf\"" : "\"inf\"";
  } else {
    appendShortestDouble(out, value);
  }
}

void appendStringJson(std::string& out, std::string_view value) {
  const std::size_t start = out.size();
  out += '"';
  if (appendEscapedJson(out, value)) {
    out += '"';
    return;
  }
  out.resize(start);
  out += "{\"hex\":\"";
  appendHexDigits(out, reinterpret_cast<const unsigned char*>(value.data()), value.size());
  out += "\"}";
}

}  // namespace markora_tool
