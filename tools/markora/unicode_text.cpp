#include "unicode_text.h"

namespace markora_tool {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }
bool isHighSurrogate(char32_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

void appendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xc0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xe0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  }
}

}  // namespace

// The caller must keep at below text.size(), since the lead byte is read unchecked. When 0 is
// returned, code_point may hold a half-built value, so look at the length first.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  // C0 and C1 could only start overlong forms of ASCII, and F5 and above only code points past
  // U+10FFFF, so none of them is a lead.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    smallest = 0x80;
    code_point = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    smallest = 0x800;
    code_point = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    smallest = 0x10000;
    code_point = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - at < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!isContinuation(byte)) {
      return 0;
    }
    code_point = (code_point << 6) | (byte & 0x3fu);
  }
  // The lead alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90 80 80 to
  // 0x110000.
  if (code_point < smallest || code_point > 0x10ffff ||
      (code_point >= 0xd800 && code_point <= 0xdfff)) {
    return 0;
  }
  return length;
}

std::optional<std::string> utf8FromUtf16(std::u16string_view text, char16_t* unpaired) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code_point = text[i];
    if (isHighSurrogate(code_point) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      code_point = 0x10000 + ((code_point - 0xd800) << 10) + (text[i + 1] - 0xdc00u);
      ++i;
    } else if (isHighSurrogate(code_point) || isLowSurrogate(code_point)) {
      if (unpaired != nullptr) {
        *unpaired = text[i];
      }
      return std::nullopt;
    }
    appendUtf8(out, code_point);
  }
  return out;
}

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t code_point = 0;
    const std::size_t length = utf8SequenceAt(text, at, code_point);
    if (length == 0) {
      out += u'\xfffd';
      ++at;
      continue;
    }
    at += length;
    char16_t units[2];
    out.append(units, utf16Units(code_point, units));
  }
  return out;
}

std::size_t utf16Units(char32_t code_point, char16_t (&units)[2]) {
  if (code_point >= 0x10000) {
    units[0] = static_cast<char16_t>(0xd800 + ((code_point - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xdc00 + ((code_point - 0x10000) & 0x3ff));
    return 2;
  }
  units[0] = static_cast<char16_t>(code_point);
  return 1;
}

}  // namespace markora_tool
