#include "decoder.h"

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
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace markora_tool {
namespace {

// Bytes asked of the input at a time; a pipe gives what it has, up to this.
constexpr std::size_t kReadSize = 64 * 1024;

// Hex of more bytes than this is not padded into a column: a long string runs on.
constexpr std::size_t kHexColumnBytes = 16;

void appendNumber(std::string& out, std::uint64_t number) {
  char digits[20];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

std::size_t digitCount(std::uint64_t number) {
  std::size_t count = 1;
  for (; number >= 10; number /= 10) {
    ++count;
  }
  return count;
}

// "needs 8 bytes, 4 are left", or "says 1000 bytes, 3 are left after it" of a length prefix.
std::string whatIsShort(const Shortfall& shortfall) {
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

// Each value's lines are made in one buffer, reused from value to value, and written at once.
class ValuePrinter {
 public:
  ValuePrinter(std::ostream& out, DecodeView view) : out_(out), view_(view) {}

  template <typename T>
  void whole(const T& value, const unsigned char* bytes, std::size_t size, std::uint64_t offset,
             std::uint64_t number) {
    line_.clear();
    switch (view_) {
      case DecodeView::text:
        break;
      case DecodeView::hex:
        appendHexBytes(line_, bytes, size);
        line_ += "  ";
        break;
      case DecodeView::annotate: {
        const Annotation& annotation = annotator_.annotate<T>(bytes, size);
        if (annotation.shortfall || annotation.consumed != size) {
          throw disagreement<T>(number);
        }
        appendTitle<T>(number, offset);
        line_ += ", ";
        appendNumber(line_, size);
        line_ += " bytes:\n";
        fields(annotation, offset);
        line_ += "  = ";
        break;
      }
    }
    appendEscapedControls(line_, mk::ToString(value));
    line_ += '\n';
    write();
  }

  // Only the annotated view shows anything of a value the input ends inside.
  template <typename T>
  void partial(const Annotation& annotation, std::uint64_t offset, std::uint64_t number) {
    if (view_ != DecodeView::annotate) {
      return;
    }
    line_.clear();
    appendTitle<T>(number, offset);
    line_ += ", incomplete:\n";
    fields(annotation, offset);
    write();
  }

  void flush() {
    out_.flush();
    check();
  }

 private:
  // "TextParams #2 at offset 69"
  template <typename T>
  void appendTitle(std::uint64_t number, std::uint64_t offset) {
    line_.append(catalog::nameOf<T>());
    line_ += " #";
    appendNumber(line_, number);
    line_ += " at offset ";
    appendNumber(line_, offset);
  }

  // A line a field, in columns: offset, name, bytes (hex), value. Each line is sized first
  // and filled in place.
  void fields(const Annotation& annotation, std::uint64_t offset) {
    std::size_t offset_width = 6;
    std::size_t name_width = 0;
    std::size_t hex_width = 0;
    for (const WireField& field : annotation.fields) {
      offset_width = std::max(offset_width, digitCount(offset + field.offset));
      name_width = std::max(name_width, field.name.size());
      const std::size_t shown = std::min(field.bytes.size(), kHexColumnBytes);
      hex_width = std::max(hex_width, shown == 0 ? 0 : shown * 3 - 1);
    }
    for (std::size_t i = 0; i < annotation.fields.size(); ++i) {
      const WireField& field = annotation.fields[i];
      std::string short_value;
      if (annotation.shortfall && i + 1 == annotation.fields.size()) {
        short_value = std::string("input ends: ") +
                      (annotation.shortfall->length_prefix ? "the length prefix " : "") +
                      whatIsShort(*annotation.shortfall);
      }
      const std::string& value = annotation.shortfall && i + 1 == annotation.fields.size()
                                     ? short_value
                                     : field.value;
      const std::size_t hex_size = field.bytes.empty() ? 0 : field.bytes.size() * 3 - 1;
      const std::size_t start = line_.size();
      line_.resize(start + 2 + offset_width + 2 + name_width + 2 +
                       std::max(hex_size, hex_width) + 2 + value.size() + 1,
                   ' ');
      char* at = &line_[start + 2];
      std::to_chars(at, at + offset_width, offset + field.offset);
      at += offset_width + 2;
      std::memcpy(at, field.name.data(), field.name.size());
      at += name_width + 2;
      writeHexBytes(at, field.bytes.data(), field.bytes.size());
      at += std::max(hex_size, hex_width) + 2;
      std::memcpy(at, value.data(), value.size());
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
  std::string line_;  // the lines of the value being printed
  Annotator annotator_;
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
void decodeAll(ByteSource& input, std::ostream& out, const DecodeRequest& request) {
  const catalog::WireContext context;
  ValuePrinter printer(out, request.view);
  Bytes pending;             // bytes read and not yet decoded, from the next value's first on
  std::uint64_t offset = 0;  // of pending's first byte in the input, which may pass 4 GiB
  std::uint64_t want = 1;    // bytes pending needs before the next value is tried
  std::uint64_t done = 0;    // values printed
  bool ended = false;
  Bytes chunk(kReadSize);

  while (!request.count || done < *request.count) {
    while (!ended && pending.size() < want) {
      printer.flush();
      const std::size_t got = input.readSome(chunk.data(), chunk.size());
      if (got == 0) {
        ended = true;
      } else {
        pending.insert(pending.end(), chunk.data(), chunk.data() + got);
      }
    }
    if (pending.empty()) {
      break;
    }
    if (pending.size() < want) {
      const Annotation annotation = annotateValue<T>(pending.data(), pending.size()).annotation;
      printer.partial<T>(annotation, offset, done + 1);
      printer.flush();
      damaged<T>(annotation, pending.size(), offset, done + 1);
    }

    // Every whole value there is, one after another on one stream; the bytes of a value the
    // stream ends inside go back to pending, to be tried again when more have come.
    const auto stream = std::make_shared<tx::ByteStream>(std::move(pending));
    pending.clear();
    want = 1;
    while (stream->Remaining() != 0 && (!request.count || done < *request.count)) {
      const std::size_t left = stream->Remaining();
      const std::size_t start = stream->Bytes().size() - left;
      const unsigned char* first = stream->Bytes().data() + start;
      try {
        const T value = catalog::Wire<T>::decode(stream, context);
        printer.whole(value, first, left - stream->Remaining(), offset + start, ++done);
      } catch (const tx::StreamError&) {
        pending.assign(first, first + left);
        offset += start;
        const Annotation annotation =
            annotateValue<T>(pending.data(), pending.size()).annotation;
        if (!annotation.shortfall || annotation.shortfall->at_least <= pending.size()) {
          throw disagreement<T>(done + 1);
        }
        want = annotation.shortfall->at_least;
        break;
      }
    }
    if (pending.empty()) {
      offset += stream->Bytes().size() - stream->Remaining();
    }
  }
  printer.flush();
}

}  // namespace

void decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                  const DecodeRequest& request) {
  const bool known = catalog::visitTypeNamed(type, [&](auto tag) {
    decodeAll<typename decltype(tag)::type>(input, out, request);
  });
  if (!known) {
    throw UsageError("unknown type '" + escapeControls(type) + "'; the types are " +
                     catalog::typeNames());
  }
}

}  // namespace markora_tool
