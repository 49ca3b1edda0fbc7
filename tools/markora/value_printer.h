// How decode prints: each value in its view, and what it tells of damage.
#ifndef MARKORA_TOOL_VALUE_PRINTER_H
#define MARKORA_TOOL_VALUE_PRINTER_H

#include "annotated_decode.h"
#include "json_mapping.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace markora_tool {

enum class DecodeView {
  text,      // the value's one-line text form
  hex,       // its bytes, then its text form
  annotate,  // every field with its offset, bytes and value, then the text form
};

namespace detail {

// Hex of more bytes than this is not padded into a column: a long string runs on.
inline constexpr std::size_t kHexColumnBytes = 16;

inline std::size_t digitCount(std::uint64_t number) {
  std::size_t count = 1;
  for (; number >= 10; number /= 10) {
    ++count;
  }
  return count;
}

// " and 968 more bytes", after the hex of the bytes a field's annotation keeps; empty when it
// keeps them all.
inline std::string_view moreBytes(const WireField& field, char (&room)[40]) {
  if (field.size <= field.bytes.size()) {
    return {};
  }
  std::string_view text = " and ";
  std::memcpy(room, text.data(), text.size());
  char* at = std::to_chars(room + text.size(), room + sizeof room,
                           static_cast<std::uint64_t>(field.size - field.bytes.size()))
                 .ptr;
  text = " more bytes";
  std::memcpy(at, text.data(), text.size());
  return std::string_view(room, static_cast<std::size_t>(at + text.size() - room));
}

// "needs 8 bytes, 4 are left", or "says 1000 bytes, 3 are left after it" of a length prefix.
inline std::string whatIsShort(const Shortfall& shortfall) {
  if (shortfall.length_prefix) {
    return "says " + std::to_string(shortfall.length_prefix->says) + " bytes, " +
           std::to_string(shortfall.length_prefix->left_after) + " are left after it";
  }
  return "needs " + std::to_string(shortfall.needs) + " bytes, " +
         std::to_string(shortfall.left) + " are left";
}

inline std::string beyondLimit(std::uint64_t says, std::uint64_t max_length) {
  return "says " + std::to_string(says) + " bytes, beyond --max-length " +
         std::to_string(max_length);
}

std::string noValueIn(std::uint64_t offset, std::uint64_t size);

// Where a value's bytes end or turn corrupt, for a message, a JSON object and a summary.
struct Damage {
  std::string kind;  // "input ends" or "corrupt length prefix"
  std::uint64_t number = 0;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> size;  // of the damaged range, where it is known
  std::string field;
  std::uint64_t field_offset = 0;
  std::string expected;
  std::string message;
};

// Each value's lines are made in one buffer, reused from value to value, and written at once;
// a long text goes out in pieces of kPiece bytes.
class ValuePrinter {
 public:
  ValuePrinter(std::ostream& out, DecodeView view, bool json, std::uint64_t max_length)
      : out_(out), view_(view), json_(json), max_length_(max_length) {}

  // bytes, the value's wire form, is read by the hex view alone; annotation by the annotated.
  // noncanonical, the value's presence bytes other than 00 and 01, by the JSON view alone.
  template <typename T>
  void whole(const T& value, const Annotation* annotation, const unsigned char* bytes,
             std::size_t size, std::uint64_t offset, std::uint64_t number,
             const std::vector<NonCanonicalByte>& noncanonical) {
    line_.clear();
    if (json_) {
      appendValueJson(line_, value, number, offset, size, noncanonical);
      line_ += '\n';
      write();
      return;
    }
    switch (view_) {
      case DecodeView::text:
        break;
      case DecodeView::hex:
        appendHexBytes(line_, bytes, size);
        line_ += "  ";
        break;
      case DecodeView::annotate:
        appendTitle<T>(number, offset);
        line_ += ", ";
        appendDecimal(line_, std::uint64_t{size});
        line_ += " bytes:\n";
        fields(*annotation, offset, nullptr);
        line_ += "  = ";
        break;
    }
    const std::string text = mk::ToString(value);
    std::size_t at = 0;
    while (at < text.size()) {
      at = appendEscapedControls(line_, text, at, kPiece);
      if (at < text.size()) {
        write();
        line_.clear();
      }
    }
    line_ += '\n';
    write();
  }

  // The JSON view's object of a damaged range; the annotated view's line after the fields
  // there are, where decoding goes on.
  // The damaged range is from on for damage.size bytes: from is damage.offset, or the offset
  // of the value printed before when that value turned out to be damaged too.
  template <typename T>
  void damage(const Damage& damage, std::uint64_t from) {
    if (json_) {
      line_.clear();
      JsonObjectWriter line(line_);
      appendJsonText(line.key("damage"), damage.kind);
      appendJsonText(line.key("type"), catalog::nameOf<T>());
      appendJsonNumber(line.key("number"), damage.number);
      appendJsonNumber(line.key("offset"), damage.offset);
      if (damage.size) {
        if (from != damage.offset) {
          appendJsonNumber(line.key("range_offset"), from);
        }
        appendJsonNumber(line.key("size"), *damage.size);
      }
      appendJsonText(line.key("field"), damage.field);
      appendJsonNumber(line.key("field_offset"), damage.field_offset);
      appendJsonText(line.key("expected"), damage.expected);
      line.finish();
      line_ += '\n';
      write();
    } else if (view_ == DecodeView::annotate && damage.size) {
      out_ << "  damaged: " << noValueIn(from, *damage.size) << "; decoding goes "
           << (from < damage.offset ? "back to" : "on at") << " offset " << from + *damage.size
           << '\n';
    }
    check();
  }

  // Only the annotated view shows anything of a value the input ends inside, or whose length
  // prefix is corrupt (that field, when corrupt is given).
  template <typename T>
  void partial(const Annotation& annotation, const WireField* corrupt, std::uint64_t offset,
               std::uint64_t number) {
    if (json_ || view_ != DecodeView::annotate) {
      return;
    }
    line_.clear();
    appendTitle<T>(number, offset);
    line_ += ", incomplete:\n";
    fields(annotation, offset, corrupt);
    write();
  }

  void flush() {
    out_.flush();
    check();
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  static constexpr std::size_t kKeptCapacity = 4 * kPiece;

  // "TextParams #2 at offset 69"
  template <typename T>
  void appendTitle(std::uint64_t number, std::uint64_t offset) {
    line_.append(catalog::nameOf<T>());
    line_ += " #";
    appendDecimal(line_, number);
    line_ += " at offset ";
    appendDecimal(line_, offset);
  }

  // A line a field, up to corrupt when it is given, in columns: offset, name, bytes (hex),
  // value. Each line is sized first and filled in place.
  void fields(const Annotation& annotation, std::uint64_t offset, const WireField* corrupt) {
    const std::size_t count =
        corrupt != nullptr ? static_cast<std::size_t>(corrupt - annotation.fields.data()) + 1
                           : annotation.fields.size();
    std::size_t offset_width = 6;
    std::size_t name_width = 0;
    std::size_t hex_width = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const WireField& field = annotation.fields[i];
      offset_width = std::max(offset_width, digitCount(offset + field.offset));
      name_width = std::max(name_width, field.name.size());
      const std::size_t shown = std::min(field.bytes.size(), kHexColumnBytes);
      hex_width = std::max(hex_width, shown == 0 ? 0 : shown * 3 - 1);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const WireField& field = annotation.fields[i];
      std::string told;  // what stands for the value of a field the bytes are wrong in
      if (&field == corrupt) {
        told = "corrupt: the length prefix " + beyondLimit(*field.length, max_length_);
      } else if (annotation.shortfall && i + 1 == annotation.fields.size()) {
        told = std::string("input ends: ") +
               (annotation.shortfall->length_prefix ? "the length prefix " : "") +
               whatIsShort(*annotation.shortfall);
      }
      const std::string& value =
          &field == corrupt || (annotation.shortfall && i + 1 == annotation.fields.size())
              ? told
              : field.value;
      char room[40];
      const std::string_view more = moreBytes(field, room);
      const std::size_t hex_size =
          (field.bytes.empty() ? 0 : field.bytes.size() * 3 - 1) + more.size();
      const std::size_t start = line_.size();
      line_.resize(start + 2 + offset_width + 2 + name_width + 2 +
                       std::max(hex_size, hex_width) + 2 + value.size() + 1,
                   ' ');
      char* at = &line_[start + 2];
      std::to_chars(at, at + offset_width, offset + field.offset);
      at += offset_width + 2;
      std::copy(field.name.begin(), field.name.end(), at);
      at += name_width + 2;
      writeHexBytes(at, field.bytes.data(), field.bytes.size());
      std::copy(more.begin(), more.end(), at + hex_size - more.size());
      at += std::max(hex_size, hex_width) + 2;
      std::copy(value.begin(), value.end(), at);
      at[value.size()] = '\n';
    }
  }

  void write() {
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    check();
    // A JSON line is made whole, as long as its strings make it; the buffer is kept for the
    // next line only when it is of the size other lines need.
    if (line_.capacity() > kKeptCapacity) {
      std::string().swap(line_);
    }
  }

  void check() {
    if (!out_) {
      throw IoError("cannot write the output");
    }
  }

  std::ostream& out_;
  DecodeView view_;
  bool json_;
  std::uint64_t max_length_;
  std::string line_;  // the lines of the value being printed
};

}  // namespace detail

}  // namespace markora_tool

#endif  // MARKORA_TOOL_VALUE_PRINTER_H
