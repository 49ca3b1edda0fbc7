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

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace markora_tool {

namespace catalog = markora_catalog;
namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;
using catalog::Bytes;

// One item of a wire form.
struct WireField {
  std::string name;        // the text form's label; nested as text_box.min_x
  std::size_t offset = 0;  // of its first byte, from the first byte walked
  Bytes bytes;             // all of its bytes, or those there are where the input ends
  std::string value;       // decoded and escaped for a terminal; empty where the input ends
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

// Reads fields from a copy of the bytes, noting each one. Once the bytes have ended inside a
// field, every later read only adds its field's smallest wire form to what the value needs
// and yields a default value, so the walk still runs through every field of the value.
class FieldReader {
 public:
  FieldReader(const unsigned char* data, std::size_t size);

  int readInt(const std::string& name);
  double readDouble(const std::string& name);
  std::string readString(const std::string& name);
  // A byte of its own, read as the library reads it: 00 is absent, any other byte present.
  bool readPresence(const std::string& name);

  template <typename E>
  E readEnumeration(const std::string& name) {
    using Wire = catalog::Wire<E>;
    E value{};
    note(name, static_cast<std::size_t>(Wire::sizeOf(E{})), false, [&] {
      value = Wire::decode(stream_, context_);
      return mk::ToString(value) + " (" + std::to_string(static_cast<int>(value)) + ")";
    });
    return value;
  }

  Annotation finish() &&;
  bool whole() const { return !annotation_.shortfall; }

 private:
  // Reads one field through decode, which returns the field's value as shown, and notes it;
  // or notes where the bytes end. smallest is the field's smallest wire form: all of it for a
  // fixed-size field, the length prefix of a length-prefixed one.
  void note(const std::string& name, std::size_t smallest, bool length_prefixed,
            const std::function<std::string()>& decode);

  catalog::WireContext context_;
  std::shared_ptr<tx::ByteStream> stream_;
  std::size_t size_;
  Annotation annotation_;
  std::uint64_t at_least_ = 0;
};

// The wire order of every type, as the library's Decode reads it: the catalog's fields, a
// nested record's named after it (text_box.min_x), an optional one after its presence byte.
template <typename V>
V readValue(FieldReader& in, const std::string& name);

template <typename R>
R readRecord(FieldReader& in, const std::string& prefix) {
  R value;
  catalog::forEachField<R>([&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    const std::string name = prefix + std::string(field.label);
    if constexpr (F::optional) {
      if (in.readPresence(name + " presence")) {
        field.set(value, readValue<typename F::Value>(in, name));
      }
    } else {
      field.set(value, readValue<typename F::Value>(in, name));
    }
  });
  return value;
}

template <typename V>
V readValue(FieldReader& in, const std::string& name) {
  constexpr catalog::WireKind kind = catalog::kindOf<V>();
  if constexpr (kind == catalog::WireKind::integer) {
    return in.readInt(name);
  } else if constexpr (kind == catalog::WireKind::real) {
    return in.readDouble(name);
  } else if constexpr (kind == catalog::WireKind::string) {
    return in.readString(name);
  } else if constexpr (kind == catalog::WireKind::enumeration) {
    return in.readEnumeration<V>(name);
  } else {
    return readRecord<V>(in, name + ".");
  }
}

}  // namespace detail

// Walks one value of type T from the first of size bytes at data; bytes after it are left.
template <typename T>
AnnotatedValue<T> annotateValue(const unsigned char* data, std::size_t size) {
  detail::FieldReader in(data, size);
  T value = [&] {
    if constexpr (catalog::is_enumeration<T>) {
      return detail::readValue<T>(in, "value");
    } else {
      return detail::readRecord<T>(in, "");
    }
  }();
  const bool whole = in.whole();
  AnnotatedValue<T> result{std::move(in).finish(), std::nullopt};
  if (whole) {
    result.value = std::move(value);
  }
  return result;
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_ANNOTATED_DECODE_H
