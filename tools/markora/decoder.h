// The decode command: wire values read from an input as they arrive, each printed on a line of
// its own (with its bytes, or annotated field by field) until the input ends.
#ifndef MARKORA_TOOL_DECODER_H
#define MARKORA_TOOL_DECODER_H

#include "annotated_decode.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace markora_tool {

// Where the decoder's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into buffer, as soon as there are some; 0 at the end of the input.
  // Throws IoError when the input cannot be read.
  virtual std::size_t readSome(unsigned char* buffer, std::size_t size) = 0;
};

enum class DecodeView {
  text,      // the value's one-line text form
  hex,       // its bytes, then its text form
  annotate,  // every field with its offset, bytes and value, then the text form
};

// A string longer than this is rare in a capture; a length prefix that says more is taken for
// corrupt rather than waited for.
constexpr std::uint64_t kDefaultMaxLength = 64 * 1024 * 1024;

struct DecodeRequest {
  DecodeView view = DecodeView::text;
  std::optional<std::uint64_t> count;  // stop after this many values
  std::uint64_t max_length = kDefaultMaxLength;  // the most bytes a length prefix may say
};

// Decodes values of the type named type (one of the catalog's typeNames()) with the library's
// own Decode and prints them on out, flushing it before each wait for more input. The input is
// held once, and only as far as the next value needs: the bytes of values printed are dropped.
// Where the input ends inside a value, or a length prefix says more than max_length, the
// values before it stay printed, the annotated view also shows the fields there are of that
// value, and DamagedInput says where and what (the offsets count from the input's first byte).
// Throws IoError when out cannot be written.
void decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                  const DecodeRequest& request);

// How decode walks a value's fields, for the annotated view and to learn what a value the
// input ends inside needs: by default (nullptr) the tool's own walk, which reuses its storage
// from value to value; in a test a walk that disagrees with the library on purpose.
template <typename T>
using FieldWalk = AnnotatedValue<T> (*)(const unsigned char* data, std::size_t size);

// decodeValues for the type T. A walk that disagrees with the library's Decode is a fault of
// the tool: a ToolError with exit code 4.
template <typename T>
void decodeValuesOf(ByteSource& input, std::ostream& out, const DecodeRequest& request,
                    FieldWalk<T> walk = nullptr);

// ---- How decodeValuesOf works ----

namespace detail {

// Bytes asked of the input at a time; a pipe gives what it has, up to this.
inline constexpr std::size_t kReadSize = 64 * 1024;

// Hex of more bytes than this is not padded into a column: a long string runs on.
inline constexpr std::size_t kHexColumnBytes = 16;

inline void appendNumber(std::string& out, std::uint64_t number) {
  char digits[20];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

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

// "TextParams #2": the type and the number of the value in the input, from 1.
template <typename T>
inline std::string title(std::uint64_t number) {
  return std::string(catalog::nameOf<T>()) + " #" + std::to_string(number);
}

template <typename T>
ToolError disagreement(std::uint64_t number) {
  return ToolError(kExitInternal, "the annotated decode of " + title<T>(number) +
                                      " disagrees with the library's Decode");
}

// The first field whose length prefix says more than max_length, when the bytes hold it.
inline const WireField* corruptField(const Annotation& annotation, std::uint64_t max_length) {
  for (const WireField& field : annotation.fields) {
    if (field.length && *field.length > max_length) {
      return &field;
    }
  }
  return nullptr;
}

inline std::string beyondLimit(std::uint64_t says, std::uint64_t max_length) {
  return "says " + std::to_string(says) + " bytes, beyond --max-length " +
         std::to_string(max_length);
}

// Each value's lines are made in one buffer, reused from value to value, and written at once;
// a long text goes out in pieces of kPiece bytes.
class ValuePrinter {
 public:
  ValuePrinter(std::ostream& out, DecodeView view, std::uint64_t max_length)
      : out_(out), view_(view), max_length_(max_length) {}

  // bytes, the value's wire form, is read by the hex view alone; annotation by the annotated.
  template <typename T>
  void whole(const T& value, const Annotation* annotation, const unsigned char* bytes,
             std::size_t size, std::uint64_t offset, std::uint64_t number) {
    line_.clear();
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
        appendNumber(line_, size);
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

  // Only the annotated view shows anything of a value the input ends inside, or whose length
  // prefix is corrupt (that field, when corrupt is given).
  template <typename T>
  void partial(const Annotation& annotation, const WireField* corrupt, std::uint64_t offset,
               std::uint64_t number) {
    if (view_ != DecodeView::annotate) {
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

  // "TextParams #2 at offset 69"
  template <typename T>
  void appendTitle(std::uint64_t number, std::uint64_t offset) {
    line_.append(catalog::nameOf<T>());
    line_ += " #";
    appendNumber(line_, number);
    line_ += " at offset ";
    appendNumber(line_, offset);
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
  }

  void check() {
    if (!out_) {
      throw IoError("cannot write the output");
    }
  }

  std::ostream& out_;
  DecodeView view_;
  std::uint64_t max_length_;
  std::string line_;  // the lines of the value being printed
};

template <typename T>
[[noreturn]] void damaged(const Annotation& annotation, std::size_t size, std::uint64_t offset,
                          std::uint64_t number) {
  const Shortfall& shortfall = *annotation.shortfall;
  std::string where = shortfall.length_prefix ? "the length prefix of field " : "field ";
  where += shortfall.field + " at offset " + std::to_string(offset + shortfall.offset) + " " +
           whatIsShort(shortfall);
  throw DamagedInput("input ends after " + std::to_string(size) + " of at least " +
                     std::to_string(shortfall.at_least) + " bytes of " +
                     title<T>(number) + " (offset " + std::to_string(offset) +
                     "): " + where);
}

template <typename T>
[[noreturn]] void corrupted(const WireField& field, std::uint64_t max_length,
                            std::uint64_t offset, std::uint64_t number) {
  throw DamagedInput("corrupt length prefix in " + title<T>(number) + " (offset " +
                     std::to_string(offset) + "): field " + field.name + " at offset " +
                     std::to_string(offset + field.offset) + " " +
                     beyondLimit(*field.length, max_length));
}

// Whether a string of the decoded value is longer than max_length: only then is its walk
// needed to tell which.
template <typename V>
bool holdsStringBeyond(const V& value, std::uint64_t max_length) {
  if constexpr (catalog::kindOf<V>() == catalog::WireKind::string) {
    return value.size() > max_length;
  } else if constexpr (catalog::kindOf<V>() == catalog::WireKind::record) {
    bool beyond = false;
    catalog::forEachField<V>([&](const auto& field) {
      using F = std::decay_t<decltype(field)>;
      if (!beyond && field.present(value)) {
        beyond = holdsStringBeyond<typename F::Value>(field.get(value), max_length);
      }
    });
    return beyond;
  } else {
    static_cast<void>(value);
    static_cast<void>(max_length);
    return false;
  }
}

}  // namespace detail

// The input, held once: one stream that the library's Decode reads values from and that the
// bytes read are appended to. A Decode that fails inside a value leaves the stream's position
// inside it, so the bytes of that value then move into a stream of their own; and a stream
// read to its end starts afresh. So the stream holds at most the value being waited for and
// the last bytes read.
template <typename T>
void decodeValuesOf(ByteSource& input, std::ostream& out, const DecodeRequest& request,
                    FieldWalk<T> walk) {
  using namespace detail;
  const catalog::WireContext context;
  ValuePrinter printer(out, request.view, request.max_length);
  Annotator annotator;
  Annotation walked;  // a given walk's annotation
  // The annotation of the value at data, which lives until the next walk.
  const auto walkAt = [&](const unsigned char* data, std::size_t size) -> const Annotation& {
    if (walk != nullptr) {
      walked = walk(data, size).annotation;
      return walked;
    }
    return annotator.annotate<T>(data, size);
  };
  catalog::Stream held = catalog::streamOf();
  std::uint64_t base = 0;  // the input offset of held's first byte, which may pass 4 GiB
  std::uint64_t want = 1;  // bytes held needs unread before the next value is tried
  std::uint64_t done = 0;  // values printed
  bool ended = false;
  Bytes chunk(kReadSize);
  const auto position = [&] { return held->Bytes().size() - held->Remaining(); };

  while (!request.count || done < *request.count) {
    while (!ended && held->Remaining() < want) {
      printer.flush();
      if (held->Remaining() == 0) {
        base += held->Bytes().size();
        held->Clear();
      }
      const std::size_t got = input.readSome(chunk.data(), chunk.size());
      if (got == 0) {
        ended = true;
      } else {
        held->Write(chunk.data(), static_cast<unsigned int>(got));
      }
    }
    const std::size_t left = held->Remaining();
    if (left == 0) {
      break;
    }
    const std::size_t start = position();
    const std::uint64_t offset = base + start;
    const unsigned char* first = held->Bytes().data() + start;
    if (left < want) {
      const Annotation& annotation = walkAt(first, left);
      const WireField* corrupt = corruptField(annotation, request.max_length);
      printer.partial<T>(annotation, corrupt, offset, done + 1);
      printer.flush();
      if (corrupt != nullptr) {
        corrupted<T>(*corrupt, request.max_length, offset, done + 1);
      }
      damaged<T>(annotation, left, offset, done + 1);
    }
    try {
      const T value = catalog::Wire<T>::decode(held, context);
      const std::size_t size = left - held->Remaining();
      ++done;
      const Annotation* annotation = nullptr;
      // A value no longer than max_length holds no string longer than it.
      if (request.view == DecodeView::annotate ||
          (size > request.max_length && holdsStringBeyond<T>(value, request.max_length))) {
        annotation = &walkAt(first, size);
        if (annotation->shortfall || annotation->consumed != size) {
          throw disagreement<T>(done);
        }
        if (const WireField* corrupt = corruptField(*annotation, request.max_length)) {
          printer.partial<T>(*annotation, corrupt, offset, done);
          printer.flush();
          corrupted<T>(*corrupt, request.max_length, offset, done);
        }
      }
      if (request.view != DecodeView::hex && held->Remaining() == 0) {
        // Printing needs the value alone now, and its text form may be as long again.
        base += held->Bytes().size();
        held = catalog::streamOf();
      }
      printer.whole(value, annotation, request.view == DecodeView::hex ? first : nullptr, size,
                    offset, done);
      want = 1;
    } catch (const tx::StreamError&) {
      const Annotation& annotation = walkAt(first, left);
      if (!annotation.shortfall || annotation.shortfall->at_least <= left) {
        throw disagreement<T>(done + 1);
      }
      if (const WireField* corrupt = corruptField(annotation, request.max_length)) {
        printer.partial<T>(annotation, corrupt, offset, done + 1);
        printer.flush();
        corrupted<T>(*corrupt, request.max_length, offset, done + 1);
      }
      want = annotation.shortfall->at_least;
      catalog::Stream rest = catalog::streamOf(Bytes(first, first + left));
      // Room for all the value needs, so that its bytes are not moved as they come.
      if (want <= std::numeric_limits<std::size_t>::max()) {
        rest->Reserve(static_cast<std::size_t>(want));
      }
      held = std::move(rest);
      base = offset;
    }
  }
  printer.flush();
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_DECODER_H
