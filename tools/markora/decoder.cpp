#include "decoder.h"

#include "annotated_decode.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <type_traits>
#include <string>
#include <utility>

namespace markora_tool {
namespace {

// Bytes asked of the input at a time; a pipe gives what it has, up to this.
constexpr std::size_t kReadSize = 64 * 1024;

// Hex of more bytes than this is not padded into a column: a long string runs on.
constexpr std::size_t kHexColumnBytes = 16;

// "00 01 ... 1F and 968 more bytes": at most the bytes a field's annotation keeps.
std::string fieldHex(const WireField& field) {
  std::string hex = hexBytes(field.bytes.data(), field.bytes.size());
  if (field.size > field.bytes.size()) {
    hex += " and " + std::to_string(field.size - field.bytes.size()) + " more bytes";
  }
  return hex;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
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

// The first field whose length prefix says more than max_length, when the bytes hold it.
const WireField* corruptField(const Annotation& annotation, std::uint64_t max_length) {
  for (const WireField& field : annotation.fields) {
    if (field.length && *field.length > max_length) {
      return &field;
    }
  }
  return nullptr;
}

std::string beyondLimit(std::uint64_t says, std::uint64_t max_length) {
  return "says " + std::to_string(says) + " bytes, beyond --max-length " +
         std::to_string(max_length);
}

class ValuePrinter {
 public:
  ValuePrinter(std::ostream& out, DecodeView view, std::uint64_t max_length)
      : out_(out), view_(view), max_length_(max_length) {}

  template <typename T>
  void whole(const T& value, const Annotation* annotation, const unsigned char* bytes,
             std::size_t size, std::uint64_t offset, std::uint64_t number) {
    switch (view_) {
      case DecodeView::text:
        break;
      case DecodeView::hex:
        out_ << hexBytes(bytes, size) << "  ";
        break;
      case DecodeView::annotate:
        out_ << title<T>(number) << " at offset " << offset << ", " << size << " bytes:\n";
        fields(*annotation, offset, nullptr);
        out_ << "  = ";
        break;
    }
    writeEscaped(out_, mk::ToString(value));
    out_ << '\n';
    check();
  }

  // Only the annotated view shows anything of a value the input ends inside, or whose length
  // prefix is corrupt (that field, when corrupt is given).
  template <typename T>
  void partial(const Annotation& annotation, const WireField* corrupt, std::uint64_t offset,
               std::uint64_t number) {
    if (view_ != DecodeView::annotate) {
      return;
    }
    out_ << title<T>(number) << " at offset " << offset << ", incomplete:\n";
    fields(annotation, offset, corrupt);
    check();
  }

  void flush() {
    out_.flush();
    check();
  }

 private:
  // The fields, up to corrupt when it is given.
  void fields(const Annotation& annotation, std::uint64_t offset, const WireField* corrupt) {
    const std::size_t count =
        corrupt != nullptr ? static_cast<std::size_t>(corrupt - annotation.fields.data()) + 1
                           : annotation.fields.size();
    std::size_t offset_width = 6;
    std::size_t name_width = 0;
    std::size_t hex_width = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const WireField& field = annotation.fields[i];
      offset_width = std::max(offset_width, std::to_string(offset + field.offset).size());
      name_width = std::max(name_width, field.name.size());
      const std::size_t shown = std::min(field.bytes.size(), kHexColumnBytes);
      hex_width = std::max(hex_width, shown == 0 ? 0 : shown * 3 - 1);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const WireField& field = annotation.fields[i];
      std::string value = field.value;
      if (&field == corrupt) {
        value = "corrupt: the length prefix " + beyondLimit(*field.length, max_length_);
      } else if (annotation.shortfall && i + 1 == annotation.fields.size()) {
        value = std::string("input ends: ") +
                (annotation.shortfall->length_prefix ? "the length prefix " : "") +
                whatIsShort(*annotation.shortfall);
      }
      out_ << "  " << padded(std::to_string(offset + field.offset), offset_width) << "  "
           << padded(field.name, name_width) << "  " << padded(fieldHex(field), hex_width)
           << "  " << value << '\n';
    }
  }

  void check() {
    if (!out_) {
      throw IoError("cannot write the output");
    }
  }

  std::ostream& out_;
  DecodeView view_;
  std::uint64_t max_length_;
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

// The input, held once: one stream that the library's Decode reads values from and that the
// bytes read are appended to. A Decode that fails inside a value leaves the stream's position
// inside it, so the bytes of that value then move into a stream of their own; and a stream
// read to its end starts afresh. So the stream holds at most the value being waited for and
// the last bytes read.
template <typename T>
void decodeAll(ByteSource& input, std::ostream& out, const DecodeRequest& request) {
  const catalog::WireContext context;
  ValuePrinter printer(out, request.view, request.max_length);
  catalog::Stream held = catalog::streamOf();
  std::uint64_t base = 0;  // the input offset of held's first byte, which may pass 4 GiB
  std::uint64_t want = 1;  // bytes held needs unread before the next value is tried
  std::uint64_t done = 0;  // values printed
  bool ended = false;
  Bytes chunk(kReadSize);
  const auto unread = [&] { return held->Bytes().data() + (held->Bytes().size() - held->Remaining()); };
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
    const unsigned char* first = unread();
    if (left < want) {
      const Annotation annotation = annotateValue<T>(first, left).annotation;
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
      std::optional<Annotation> annotation;
      if (request.view == DecodeView::annotate ||
          holdsStringBeyond<T>(value, request.max_length)) {
        annotation = annotateValue<T>(first, size).annotation;
        if (annotation->shortfall || annotation->consumed != size) {
          throw disagreement<T>(done);
        }
        if (const WireField* corrupt = corruptField(*annotation, request.max_length)) {
          printer.partial<T>(*annotation, corrupt, offset, done);
          printer.flush();
          corrupted<T>(*corrupt, request.max_length, offset, done);
        }
      }
      printer.whole(value, annotation ? &*annotation : nullptr, first, size, offset, done);
      want = 1;
    } catch (const tx::StreamError&) {
      const Annotation annotation = annotateValue<T>(first, left).annotation;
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
