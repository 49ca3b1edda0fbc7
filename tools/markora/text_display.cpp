#include "text_display.h"

namespace markora_tool {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHex(std::string& out, unsigned char byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0f];
}

void appendEscaped(std::string& out, std::string_view text, bool escape_quote) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (escape_quote && c == '"') {
      out += "\\\"";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      appendHex(out, byte);
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string hexBytes(const unsigned char* data, std::size_t size) {
  std::string out;
  out.reserve(size * 3);
  for (std::size_t i = 0; i < size; ++i) {
    if (i != 0) {
      out += ' ';
    }
    appendHex(out, data[i]);
  }
  return out;
}

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text, false);
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  appendEscaped(out, text, true);
  out += '"';
  return out;
}

}  // namespace markora_tool
