#include "text_display.h"

#include "suggestion.h"
#include "type_dispatch.h"

#include "unicode_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <ios>
#include <locale>
#include <system_error>

namespace markora_tool {
namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
// The log's own escapes are written with these, so that the two read alike.
constexpr char kLowerHexDigits[] = "0123456789abcdef";

void appendEscapedByte(std::string& out, unsigned char byte) {
  out += "\\x";
  appendHexDigits(out, &byte, 1, HexCase::lower);
}

// C1 controls and the bidirectional embeddings, overrides and isolates: each can start a
// control sequence or reorder what a terminal shows after it.
bool isControl(char32_t code_point) {
  return (code_point >= 0x80 && code_point <= 0x9f) ||
         (code_point >= 0x202a && code_point <= 0x202e) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

enum class ByteKind : unsigned char {
  shown,      // printable ASCII, shown as it is
  escaped,    // C0 controls and DEL as \xNN; the backslash doubled
  quote,      // shown as it is, or as \" between quotes
  multibyte,  // 80 to FF: shown as it is inside a well-formed, harmless UTF-8 sequence
};

struct ByteKinds {
  ByteKind of[256];
};

constexpr ByteKinds makeByteKinds() {
  ByteKinds kinds{};
  for (int byte = 0; byte < 256; ++byte) {
    ByteKind kind = ByteKind::shown;
    if (byte < 0x20 || byte == 0x7f || byte == '\\') {
      kind = ByteKind::escaped;
    } else if (byte == '"') {
      kind = ByteKind::quote;
    } else if (byte >= 0x80) {
      kind = ByteKind::multibyte;
    }
    kinds.of[byte] = kind;
  }
  return kinds;
}

constexpr ByteKinds kByteKinds = makeByteKinds();

// Looked at eight bytes at a time: a byte is looked at alone only where a word has one of the
// others, so plain text goes by in a few instructions a word.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

constexpr std::uint64_t hasZeroByte(std::uint64_t word) {
  return (word - kEveryByte) & ~word & kHighBits;
}

bool allShown(const char* data, bool escape_quote) {
  std::uint64_t word = 0;
  std::memcpy(&word, data, sizeof word);
  // With no byte at 80 or above, a byte below 20 is one whose subtraction borrows.
  std::uint64_t found = (word & kHighBits) | ((word - 0x20 * kEveryByte) & ~word & kHighBits) |
                        hasZeroByte(word ^ (0x7f * kEveryByte)) |
                        hasZeroByte(word ^ ('\\' * kEveryByte));
  if (escape_quote) {
    found |= hasZeroByte(word ^ ('"' * kEveryByte));
  }
  return found == 0;
}

}  // namespace

bool isControlCharacter(char32_t code_point) {
  return code_point < 0x20 || code_point == 0x7f || isControl(code_point);
}

std::size_t plainAsciiRun(const char* data, std::size_t size, bool escape_quote) {
  std::size_t at = 0;
  while (size - at >= sizeof(std::uint64_t) && allShown(data + at, escape_quote)) {
    at += sizeof(std::uint64_t);
  }
  return at;
}

namespace {

// Escapes text from at on into out and returns where it stopped: at the end, or after the
// first character that takes out past limit bytes. Every run of bytes shown as they are goes
// out in one append; only the bytes escaped are written one at a time.
std::size_t appendEscaped(std::string& out, std::string_view text, bool escape_quote,
                          std::size_t at = 0, std::size_t limit = std::string::npos) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t run = at;  // the first byte shown as it is and not yet appended
  while (at < size) {
    if (out.size() + (at - run) >= limit) {
      break;
    }
    at += plainAsciiRun(data + at, std::min(size - at, limit - (out.size() + (at - run))),
                        escape_quote);
    if (at == size || out.size() + (at - run) >= limit) {
      break;
    }
    const auto byte = static_cast<unsigned char>(data[at]);
    const ByteKind kind = kByteKinds.of[byte];
    if (kind == ByteKind::shown || (kind == ByteKind::quote && !escape_quote)) {
      ++at;
      continue;
    }
    std::size_t length = 0;
    if (kind == ByteKind::multibyte) {
      char32_t code_point = 0;
      length = utf8SequenceAt(text, at, code_point);
      if (length != 0 && !isControl(code_point)) {
        at += length;
        continue;
      }
    }
    out.append(data + run, at - run);
    if (kind == ByteKind::multibyte) {
      // A control sequence escaped whole, a byte outside well-formed UTF-8 alone.
      const std::size_t end = at + (length == 0 ? 1 : length);
      for (; at < end; ++at) {
        appendEscapedByte(out, static_cast<unsigned char>(data[at]));
      }
    } else {
      if (byte == '\\' || byte == '"') {
        const char escaped[] = {'\\', static_cast<char>(byte)};
        out.append(escaped, sizeof escaped);
      } else {
        appendEscapedByte(out, byte);
      }
      ++at;
    }
    run = at;
  }
  out.append(data + run, at - run);
  return at;
}

}  // namespace

void writeHexBytes(char* at, const unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i, at += 3) {
    at[0] = kUpperHexDigits[data[i] >> 4];
    at[1] = kUpperHexDigits[data[i] & 0x0f];
  }
}

void appendHexDigits(std::string& out, const unsigned char* data, std::size_t size,
                     HexCase letters) {
  const char* const digits = letters == HexCase::upper ? kUpperHexDigits : kLowerHexDigits;
  const std::size_t first = out.size();
  out.resize(first + size * 2);
  char* at = &out[first];
  for (std::size_t i = 0; i < size; ++i, at += 2) {
    at[0] = digits[data[i] >> 4];
    at[1] = digits[data[i] & 0x0f];
  }
}

void appendHexBytes(std::string& out, const unsigned char* data, std::size_t size) {
  if (size == 0) {
    return;
  }
  const std::size_t first = out.size();
  out.resize(first + size * 3 - 1, ' ');
  writeHexBytes(&out[first], data, size);
}

std::string hexBytes(const unsigned char* data, std::size_t size) {
  std::string out;
  appendHexBytes(out, data, size);
  return out;
}

std::size_t appendEscapedControls(std::string& out, std::string_view text, std::size_t at,
                                  std::size_t limit) {
  return appendEscaped(out, text, false, at, limit);
}

void writeEscaped(std::ostream& out, std::string_view text) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::string piece;
  std::size_t at = 0;
  while (at < text.size()) {
    piece.clear();
    at = appendEscaped(piece, text, false, at, kPiece);
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
}

std::string singleQuoted(std::string_view text) { return "'" + escapeControls(text) + "'"; }

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text, false);
  return out;
}

void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  appendEscaped(out, text, true);
  out += '"';
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendQuoted(out, text);
  return out;
}

LibraryText::LibraryText() : stream_(&target_) {
  stream_.imbue(std::locale::classic());
  stream_.exceptions(std::ios_base::badbit);
}

namespace {

template <typename N>
void appendDigits(std::string& out, N value) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

}  // namespace

void appendDecimal(std::string& out, std::int64_t value) { appendDigits(out, value); }
void appendDecimal(std::string& out, std::uint64_t value) { appendDigits(out, value); }

void LibraryText::append(std::string& out, int value) {
  appendDecimal(out, std::int64_t{value});
}

void LibraryText::append(std::string& out, double value) {
  if (std::isfinite(value)) {
    // "-2.22507e-308" is the longest.
    char digits[32];
    const std::to_chars_result result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    if (result.ec == std::errc()) {
      out.append(digits, static_cast<std::size_t>(result.ptr - digits));
      return;
    }
  }
  target_.out = &out;
  stream_ << value;
}

LibraryText::Target::int_type LibraryText::Target::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    out->push_back(traits_type::to_char_type(c));
  }
  return traits_type::not_eof(c);
}

std::streamsize LibraryText::Target::xsputn(const char* data, std::streamsize size) {
  out->append(data, static_cast<std::size_t>(size));
  return size;
}

UsageError unknownType(std::string_view type) {
  return UsageError("unknown type '" + escapeControls(std::string(type)) + "'" +
                    didYouMean(type, markora_catalog::typeNameList(),
                               "; the types are " + markora_catalog::typeNames()));
}

}  // namespace markora_tool
