// The decode command: wire values read from an input as they arrive, each printed on a line of
// its own (with its bytes, or annotated field by field) until the input ends.
#ifndef MARKORA_TOOL_DECODER_H
#define MARKORA_TOOL_DECODER_H

#include "annotated_decode.h"
#include "json_mapping.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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
  bool json = false;                   // one JSON object a value or damage (json_mapping.h)
  std::optional<std::uint64_t> count;  // stop after this many values
  std::uint64_t max_length = kDefaultMaxLength;  // the most bytes a length prefix may say
  std::uint64_t skip = 0;  // bytes of the input before the first value, which offsets count
  // Past damage, look for the next offset where a whole value decodes canonically, and go on
  // there; each damaged range is told to report (the text and hex views) or printed (JSON,
  // annotate) as it is found.
  bool keep_going = false;
  std::function<void(const std::string&)> report;
};

// A range of the input that holds no value, from offset on for size bytes.
struct DamagedRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// What decodeValues did: values printed, bytes of the input read (skipped ones included) and,
// with keep_going, the damaged ranges.
struct DecodeSummary {
  std::uint64_t values = 0;
  std::uint64_t bytes = 0;
  std::vector<DamagedRange> damaged;
};

// "5 values decoded, 300 bytes read, 2 damaged ranges: 57 to 69 (13 bytes), 120 to 124 (5
// bytes)"
std::string summaryText(const DecodeSummary& summary);

// Decodes values of the type named type (one of the catalog's typeNames()) with the library's
// own Decode and prints them on out, flushing it before each wait for more input. The input is
// held once, and only as far as the next value needs: the bytes of values printed are dropped.
// Where the input ends inside a value, or a length prefix says more than max_length, the
// values before it stay printed, the annotated view also shows the fields there are of that
// value, and DamagedInput says where and what (the offsets count from the input's first byte);
// with keep_going the damage is reported and decoding goes on.
// Throws IoError when out cannot be written, DamagedInput when the input ends before skip.
DecodeSummary decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                           const DecodeRequest& request);

// How decode walks a value's fields, for the annotated view and to learn what a value the
// input ends inside needs: by default (nullptr) the tool's own walk, which reuses its storage
// from value to value; in a test a walk that disagrees with the library on purpose.
template <typename T>
using FieldWalk = AnnotatedValue<T> (*)(const unsigned char* data, std::size_t size);

// decodeValues for the type T. A walk that disagrees with the library's Decode is a fault of
// the tool: a ToolError with exit code 4.
template <typename T>
DecodeSummary decodeValuesOf(ByteSource& input, std::ostream& out, const DecodeRequest& request,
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
std::string title(std::uint64_t number) {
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

template <typename T>
Damage inputEnds(const Annotation& annotation, std::size_t size, std::uint64_t offset,
                 std::uint64_t number) {
  const Shortfall& shortfall = *annotation.shortfall;
  Damage damage{"input ends",
                number,
                offset,
                size,
                shortfall.field,
                offset + shortfall.offset,
                (shortfall.length_prefix ? "the length prefix " : "") + whatIsShort(shortfall),
                ""};
  std::string where = shortfall.length_prefix ? "the length prefix of field " : "field ";
  where += shortfall.field + " at offset " + std::to_string(damage.field_offset) + " " +
           whatIsShort(shortfall);
  damage.message = "input ends after " + std::to_string(size) + " of at least " +
                   std::to_string(shortfall.at_least) + " bytes of " + title<T>(number) +
                   " (offset " + std::to_string(offset) + "): " + where;
  return damage;
}

template <typename T>
Damage corruptPrefix(const WireField& field, std::uint64_t max_length, std::uint64_t offset,
                     std::uint64_t number) {
  Damage damage{"corrupt length prefix",
                number,
                offset,
                std::nullopt,
                field.name,
                offset + field.offset,
                beyondLimit(*field.length, max_length),
                ""};
  damage.message = "corrupt length prefix in " + title<T>(number) + " (offset " +
                   std::to_string(offset) + "): field " + field.name + " at offset " +
                   std::to_string(damage.field_offset) + " " + damage.expected;
  return damage;
}

// Whether the wire form of a V holds a presence byte, the only byte that Encode may write
// otherwise than it was read.
template <typename V>
bool hasPresenceBytes() {
  if constexpr (catalog::kindOf<V>() == catalog::WireKind::record) {
    bool found = false;
    catalog::forEachField<V>([&](const auto& field) {
      using F = std::decay_t<decltype(field)>;
      found = found || F::optional || hasPresenceBytes<typename F::Value>();
    });
    return found;
  } else {
    return false;
  }
}

// Each value's lines are made in one buffer, reused from value to value, and written at once;
// a long text goes out in pieces of kPiece bytes.
class ValuePrinter {
 public:
  ValuePrinter(std::ostream& out, DecodeView view, bool json, std::uint64_t max_length)
      : out_(out), view_(view), json_(json), max_length_(max_length) {}

  // bytes, the value's wire form, is read by the hex view alone; annotation by the annotated.
  template <typename T>
  void whole(const T& value, const Annotation* annotation, const unsigned char* bytes,
             std::size_t size, std::uint64_t offset, std::uint64_t number) {
    line_.clear();
    if (json_) {
      std::vector<NonCanonicalByte> noncanonical;
      if (hasPresenceBytes<T>() && !encodesTo(value, bytes, size)) {
        noncanonical = nonCanonicalBytes(annotateValue<T>(bytes, size).annotation, offset);
      }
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

  // The JSON view's object of a damaged range; the annotated view's line after the fields
  // there are, where decoding goes on.
  template <typename T>
  void damage(const Damage& damage) {
    if (json_) {
      line_.clear();
      JsonObjectWriter line(line_);
      appendJsonText(line.key("damage"), damage.kind);
      appendJsonText(line.key("type"), catalog::nameOf<T>());
      appendJsonNumber(line.key("number"), damage.number);
      appendJsonNumber(line.key("offset"), damage.offset);
      if (damage.size) {
        appendJsonNumber(line.key("size"), *damage.size);
      }
      appendJsonText(line.key("field"), damage.field);
      appendJsonNumber(line.key("field_offset"), damage.field_offset);
      appendJsonText(line.key("expected"), damage.expected);
      line.finish();
      line_ += '\n';
      write();
    } else if (view_ == DecodeView::annotate && damage.size) {
      out_ << "  damaged: " << *damage.size << " bytes from offset " << damage.offset
           << " hold no value; decoding goes on at offset " << damage.offset + *damage.size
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

  // Whether the library's Encode of value writes the size bytes at bytes, which a presence
  // byte other than 00 and 01 makes it not. Encoded into a stream kept for it.
  template <typename T>
  bool encodesTo(const T& value, const unsigned char* bytes, std::size_t size) {
    encoded_->Clear();
    catalog::Wire<T>::encode(encoded_, value, context_);
    const Bytes& encoded = encoded_->Bytes();
    return encoded.size() == size && std::equal(encoded.begin(), encoded.end(), bytes);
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
  catalog::Stream encoded_ = catalog::streamOf();
  catalog::WireContext context_;
};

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

// Whether the size bytes at bytes are one whole value that the library's Decode reads and its
// Encode writes back exactly: presence bytes 00 or 01, nothing left over.
template <typename T>
bool decodesCanonically(const unsigned char* bytes, std::size_t size,
                        const catalog::WireContext& context) {
  const Bytes wire(bytes, bytes + size);
  try {
    const catalog::Stream stream = catalog::streamOf(wire);
    const T value = catalog::Wire<T>::decode(stream, context);
    return stream->Remaining() == 0 && catalog::wireForm(value) == wire;
  } catch (const tx::StreamError&) {
    return false;
  }
}

}  // namespace detail

// The input, held once: one stream that the library's Decode reads values from and that the
// bytes read are appended to. A Decode that fails inside a value leaves the stream's position
// inside it, so the bytes of that value then move into a stream of their own; and a stream
// read to its end starts afresh. So the stream holds at most the value being waited for and
// the last bytes read; past damage, also the bytes being searched for the next value.
template <typename T>
DecodeSummary decodeValuesOf(ByteSource& input, std::ostream& out, const DecodeRequest& request,
                             FieldWalk<T> walk) {
  using namespace detail;
  const catalog::WireContext context;
  ValuePrinter printer(out, request.view, request.json, request.max_length);
  DecodeSummary summary;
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
  std::uint64_t base = request.skip;  // the input offset of held's first byte, may pass 4 GiB
  std::uint64_t want = 1;             // bytes held needs unread before the next value is tried
  std::uint64_t done = 0;             // values printed
  bool ended = false;
  Bytes chunk(kReadSize);
  const auto position = [&] { return held->Bytes().size() - held->Remaining(); };
  // Appends what the input has to held; false at its end.
  const auto readMore = [&] {
    if (ended) {
      return false;
    }
    printer.flush();
    const std::size_t got = input.readSome(chunk.data(), chunk.size());
    if (got == 0) {
      ended = true;
      return false;
    }
    held->Write(chunk.data(), static_cast<unsigned int>(got));
    summary.bytes += got;
    return true;
  };
  // held from its byte at on, as the stream to decode from.
  const auto holdFrom = [&](std::size_t at) {
    const unsigned char* first = held->Bytes().data();
    held = catalog::streamOf(Bytes(first + at, first + held->Bytes().size()));
    base += at;
  };

  while (summary.bytes < request.skip) {
    const std::uint64_t rest = request.skip - summary.bytes;
    const std::size_t got = input.readSome(
        chunk.data(), rest < chunk.size() ? static_cast<std::size_t>(rest) : chunk.size());
    if (got == 0) {
      throw DamagedInput("input ends after " + std::to_string(summary.bytes) +
                         " bytes, before the " + std::to_string(request.skip) +
                         " that --skip passes");
    }
    summary.bytes += got;
  }

  // Damage to the value at held's read position: thrown; or, with keep_going, told once the
  // next offset where a whole value decodes canonically is found, where decoding goes on.
  const auto damaged = [&](Damage damage) {
    if (!request.keep_going) {
      if (request.json) {
        printer.damage<T>(damage);
      }
      printer.flush();
      throw DamagedInput(damage.message);
    }
    std::size_t candidate = position() + 1;
    for (;;) {
      if (candidate >= kReadSize && candidate > held->Bytes().size() / 2) {
        holdFrom(candidate);  // what the search has passed is no longer needed
        candidate = 0;
      }
      const std::size_t available = held->Bytes().size() - candidate;
      if (available == 0) {
        if (readMore()) {
          continue;
        }
        break;
      }
      const unsigned char* first = held->Bytes().data() + candidate;
      const Annotation& annotation = walkAt(first, available);
      if (corruptField(annotation, request.max_length) == nullptr) {
        if (annotation.shortfall) {
          if (readMore()) {
            continue;
          }
        } else if (decodesCanonically<T>(first, annotation.consumed, context)) {
          break;
        }
      }
      ++candidate;
    }
    damage.size = base + candidate - damage.offset;
    summary.damaged.push_back(DamagedRange{damage.offset, *damage.size});
    printer.damage<T>(damage);
    if (request.report) {
      printer.flush();
      request.report(damage.message + "; " + std::to_string(*damage.size) +
                     " bytes from offset " + std::to_string(damage.offset) +
                     " hold no value, decoding goes on at offset " +
                     std::to_string(damage.offset + *damage.size));
    }
    holdFrom(candidate);
    want = 1;
  };

  while (!request.count || done < *request.count) {
    while (held->Remaining() < want) {
      if (held->Remaining() == 0) {
        base += held->Bytes().size();
        held->Clear();
      }
      if (!readMore()) {
        break;
      }
    }
    const std::size_t left = held->Remaining();
    if (left == 0) {
      break;
    }
    const std::size_t start = position();
    const std::uint64_t offset = base + start;
    const unsigned char* first = held->Bytes().data() + start;
    const std::uint64_t number = done + 1;
    if (left < want) {
      const Annotation& annotation = walkAt(first, left);
      const WireField* corrupt = corruptField(annotation, request.max_length);
      printer.partial<T>(annotation, corrupt, offset, number);
      damaged(corrupt != nullptr ? corruptPrefix<T>(*corrupt, request.max_length, offset, number)
                                 : inputEnds<T>(annotation, left, offset, number));
      continue;
    }
    try {
      const T value = catalog::Wire<T>::decode(held, context);
      const std::size_t size = left - held->Remaining();
      const Annotation* annotation = nullptr;
      // A value no longer than max_length holds no string longer than it.
      if (request.view == DecodeView::annotate ||
          (size > request.max_length && holdsStringBeyond<T>(value, request.max_length))) {
        annotation = &walkAt(first, size);
        if (annotation->shortfall || annotation->consumed != size) {
          throw disagreement<T>(number);
        }
        if (const WireField* corrupt = corruptField(*annotation, request.max_length)) {
          printer.partial<T>(*annotation, corrupt, offset, number);
          // The value's bytes go back to held, for the search past the damage.
          holdFrom(start);
          damaged(corruptPrefix<T>(*corrupt, request.max_length, offset, number));
          continue;
        }
      }
      const bool needs_bytes = request.view == DecodeView::hex || request.json;
      if (!needs_bytes && held->Remaining() == 0) {
        // Printing needs the value alone now, and its text form may be as long again.
        base += held->Bytes().size();
        held = catalog::streamOf();
      }
      printer.whole(value, annotation, needs_bytes ? first : nullptr, size, offset, number);
      ++done;
      want = 1;
    } catch (const tx::StreamError&) {
      const Annotation& annotation = walkAt(first, left);
      if (!annotation.shortfall || annotation.shortfall->at_least <= left) {
        throw disagreement<T>(number);
      }
      holdFrom(start);
      if (const WireField* corrupt = corruptField(annotation, request.max_length)) {
        printer.partial<T>(annotation, corrupt, offset, number);
        damaged(corruptPrefix<T>(*corrupt, request.max_length, offset, number));
        continue;
      }
      want = annotation.shortfall->at_least;
      // Room for all the value needs, so that its bytes are not moved as they come.
      if (want <= std::numeric_limits<std::size_t>::max()) {
        held->Reserve(static_cast<std::size_t>(want));
      }
    }
  }
  printer.flush();
  summary.values = done;
  return summary;
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_DECODER_H
