// The annotated decode: one value's wire form walked field by field, in the library's wire
// order, with where each field lies, its bytes and what it decodes to, presence bytes
// included. Where the bytes end inside the value, it tells which field they end in and how
// many bytes the value needs at least.
//
// This is the tool's one copy of the wire order. It reads each field with the same runtime
// and enumeration marshallers as the library's own Decode and stores it through the same
// setters, and a test holds it to that Decode: same value, same bytes consumed, same point of
// failure.
#ifndef MARKORA_TOOL_ANNOTATED_DECODE_H
#define MARKORA_TOOL_ANNOTATED_DECODE_H

#include "text_display.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace markora_tool {

namespace catalog = markora_catalog;
namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;
using catalog::Bytes;

// The bytes of a field that its annotation keeps, for a line of hex: a string may be long.
constexpr std::size_t kFieldBytesKept = 32;

// One item of a wire form.
struct WireField {
  std::string name;        // the text form's label; nested as text_box.min_x
  std::size_t offset = 0;  // of its first byte, from the first byte walked
  std::size_t size = 0;    // its bytes: all of them, or those there are where the input ends
  Bytes bytes;             // the first of them, kFieldBytesKept at most
  std::optional<std::uint64_t> length;  // what its length prefix says, when that is there whole
  std::string value;  // decoded and escaped for a terminal; empty where the input ends
};

// A length prefix that is there whole and says more bytes than follow it.
struct LengthPrefix {
  std::uint64_t says = 0;
  std::size_t left_after = 0;
};

// Where the bytes end inside a value. Counts are 64-bit: a length prefix may say 4 GiB.
struct Shortfall {
  std::string field;        // the field the bytes end in
  std::size_t offset = 0;   // of that field
  std::uint64_t needs = 0;  // bytes the field needs: its size, or its prefix and what it says
  std::size_t left = 0;     // bytes there from the field's offset on
  std::optional<LengthPrefix> length_prefix;
  // Bytes the value needs at least: the fields before, this field, and the smallest wire form
  // of every field after it (an optional field as absent).
  std::uint64_t at_least = 0;
};

struct Annotation {
  std::vector<WireField> fields;  // in wire order; the last one is short when shortfall is set
  std::size_t consumed = 0;       // bytes taken by the whole fields
  std::optional<Shortfall> shortfall;
};

template <typename T>
struct AnnotatedValue {
  Annotation annotation;
  std::optional<T> value;  // the decoded value, when the bytes hold all of it
};

namespace detail {

// Reads fields from the bytes, each from a copy of its own bytes alone, so that the walk holds
// no more than one field besides the input; notes each one. Once the bytes have ended inside
// a field, every later read only adds its field's smallest wire form to what the value needs
// and yields a default value, so the walk still runs through every field of the value.
//
// One reader walks value after value: its stream, its context and the storage of its
// annotation's fields (names, bytes and shown values) are reused, so that a run of values of
// one shape allocates nothing after the first.
class FieldReader {
 public:
  FieldReader();
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;

  // Begins the walk of a value from the first of size bytes at data.
  void start(const unsigned char* data, std::size_t size);

  // A field is named prefix, then label: text_box. and min_x.
  int readInt(std::string_view prefix, std::string_view label);
  double readDouble(std::string_view prefix, std::string_view label);
  std::string readString(std::string_view prefix, std::string_view label);
  // A byte of its own, read as the library reads it: 00 is absent, any other byte present.
  // It is named after the field it tells of, with " presence".
  bool readPresence(std::string_view prefix, std::string_view label);

  template <typename E>
  E readEnumeration(std::string_view prefix, std::string_view label) {
    using Wire = catalog::Wire<E>;
    E value{};
    note(prefix, label, {}, static_cast<std::size_t>(Wire::sizeOf(E{})), false,
         [&](std::string& shown) {
           value = Wire::decode(stream_, context_);
           values_.append(shown, value);
           shown += " (";
           values_.append(shown, static_cast<int>(value));
           shown += ')';
         });
    return value;
  }

  // The walk's annotation, whose storage stays the reader's.
  const Annotation& finish();
  bool whole() const { return !annotation_.shortfall; }

 private:
  // Reads one field through decode, which appends the field's value as shown, and notes it;
  // or notes where the bytes end. smallest is the field's smallest wire form: all of it for a
  // fixed-size field, the length prefix of a length-prefixed one.
  template <typename Decode>
  void note(std::string_view prefix, std::string_view label, std::string_view suffix,
            std::size_t smallest, bool length_prefixed, Decode&& decode) {
    if (annotation_.shortfall) {
      at_least_ += smallest;
      return;
    }
    WireField& field = nextField(prefix, label, suffix, next_);
    const std::size_t window = fieldWindow(field, smallest, length_prefixed);
    try {
      decode(field.value);
    } catch (const tx::StreamError&) {
      noteShort(field, smallest, length_prefixed);
      return;
    }
    noteWhole(field, window);
  }
  // The next field of the annotation, its storage that of an earlier walk's where there is one.
  WireField& nextField(std::string_view prefix, std::string_view label, std::string_view suffix,
                       std::size_t offset);
  // Puts the field's bytes into the stream: its fixed size, or its length prefix and what that
  // says, as far as the bytes go; returns how many.
  std::size_t fieldWindow(WireField& field, std::size_t smallest, bool length_prefixed);
  void noteWhole(WireField& field, std::size_t window);
  void noteShort(WireField& field, std::size_t smallest, bool length_prefixed);

  catalog::WireContext context_;
  std::shared_ptr<tx::ByteStream> stream_;  // the bytes of the field being read
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t next_ = 0;  // the offset of the next field
  Annotation annotation_;
  std::size_t used_ = 0;  // fields of this walk; those after them are storage
  std::uint64_t at_least_ = 0;
  LibraryText values_;
};

// The wire order of every type, as the library's Decode reads it: the catalog's fields, a
// nested record's named after it (text_box.min_x), an optional one after its presence byte.
template <typename V>
V readValue(FieldReader& in, std::string_view prefix, std::string_view label);

template <typename R>
R readRecord(FieldReader& in, std::string_view prefix) {
  R value;
  catalog::forEachField<R>([&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    if constexpr (F::optional) {
      if (in.readPresence(prefix, field.label)) {
        field.set(value, readValue<typename F::Value>(in, prefix, field.label));
      }
    } else {
      field.set(value, readValue<typename F::Value>(in, prefix, field.label));
    }
  });
  return value;
}

template <typename V>
V readValue(FieldReader& in, std::string_view prefix, std::string_view label) {
  constexpr catalog::WireKind kind = catalog::kindOf<V>();
  if constexpr (kind == catalog::WireKind::integer) {
    return in.readInt(prefix, label);
  } else if constexpr (kind == catalog::WireKind::real) {
    return in.readDouble(prefix, label);
  } else if constexpr (kind == catalog::WireKind::string) {
    return in.readString(prefix, label);
  } else if constexpr (kind == catalog::WireKind::enumeration) {
    return in.readEnumeration<V>(prefix, label);
  } else {
    std::string nested(prefix);
    nested.append(label).append(".");
    return readRecord<V>(in, nested);
  }
}

// The value of type T that reader walks from the first of size bytes at data.
template <typename T>
T readWhole(FieldReader& reader, const unsigned char* data, std::size_t size) {
  reader.start(data, size);
  if constexpr (catalog::is_enumeration<T>) {
    return readValue<T>(reader, "", "value");
  } else {
    return readRecord<T>(reader, "");
  }
}

}  // namespace detail

// Walks one value of type T from the first of size bytes at data; bytes after it are left.
template <typename T>
AnnotatedValue<T> annotateValue(const unsigned char* data, std::size_t size) {
  detail::FieldReader reader;
  T value = detail::readWhole<T>(reader, data, size);
  const bool whole = reader.whole();
  AnnotatedValue<T> result{reader.finish(), std::nullopt};
  if (whole) {
    result.value = std::move(value);
  }
  return result;
}

// Walks value after value, as annotateValue does, reusing its storage from one to the next:
// the annotation it returns lives until the next call.
class Annotator {
 public:
  template <typename T>
  const Annotation& annotate(const unsigned char* data, std::size_t size) {
    detail::readWhole<T>(reader_, data, size);
    return reader_.finish();
  }

 private:
  detail::FieldReader reader_;
};

}  // namespace markora_tool

#endif  // MARKORA_TOOL_ANNOTATED_DECODE_H
