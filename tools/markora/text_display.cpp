#include "text_display.h"

#include "unicode_text.h"

#include <ostream>

namespace markora_tool {
namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
// The log's own escapes are written with these, so that the two read alike.
constexpr char kLowerHexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, unsigned char byte) {
  out += kUpperHexDigits[byte >> 4];
  out += kUpperHexDigits[byte & 0x0f];
}

void appendEscapedByte(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kLowerHexDigits[byte >> 4];
  out += kLowerHexDigits[byte & 0x0f];
}

// C1 controls and the bidirectional embeddings, overrides and isolates: each can start a
// control sequence or reorder what a terminal shows after it.
bool isControl(char32_t code_point) {
  return (code_point >= 0x80 && code_point <= 0x9f) ||
         (code_point >= 0x202a && code_point <= 0x202e) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

// Escapes text from at on into out and returns where it stopped: at the end, or after the
// first character that takes out past limit bytes.
std::size_t appendEscaped(std::string& out, std::string_view text, bool escape_quote,
                          std::size_t at = 0, std::size_t limit = std::string::npos) {
  while (at < text.size() && out.size() < limit) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      if (c == '\\') {
        out += "\\\\";
      } else if (escape_quote && c == '"') {
        out += "\\\"";
      } else if (byte < 0x20 || byte == 0x7f) {
        appendEscapedByte(out, byte);
      } else {
        out += c;
      }
      ++at;
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = utf8SequenceAt(text, at, code_point);
    if (length == 0) {
      appendEscapedByte(out, byte);
      ++at;
    } else if (isControl(code_point)) {
      for (std::size_t i = 0; i < length; ++i) {
        appendEscapedByte(out, static_cast<unsigned char>(text[at + i]));
      }
      at += length;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return at;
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

void writeEscaped(std::ostream& out, std::string_view text) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::string piece;
  piece.reserve(kPiece + 16);
  std::size_t at = 0;
  while (at < text.size()) {
    piece.clear();
    at = appendEscaped(piece, text, false, at, kPiece);
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  appendEscaped(out, text, true);
  out += '"';
  return out;
}

}  // namespace markora_tool
