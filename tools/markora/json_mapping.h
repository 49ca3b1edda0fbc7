// The JSON form of every value, for decode --json and encode --json, learnt from the catalog's
// fields. It is lossless: a value read back from its JSON encodes to the bytes it came from.
//
//   int          a JSON integer, -2147483648 to 2147483647
//   double       a JSON number in the shortest form that reads back to the same bits ("-0.0"
//                keeps its sign); "inf" and "-inf"; a NaN as "nan:0x" and the 16 hex digits
//                of its bits ("nan:0x7FF8000000000000"); encode also takes "nan" for that
//                one, and a JSON integer that is a double's exact value or its shortest
//                digits written out as an integer, as jq writes a large double
//   string       a JSON string where the bytes are valid UTF-8, escaped to ASCII; otherwise
//                {"hex": "FF00..."}, two hex digits a byte (encode takes either for any string)
//   enumeration  the enumerator's name, or the number where the value names none
//   record       an object of its fields by label, in wire order
//   optional     null when absent; the value when present (a present empty string is "")
//
// A value of the input is one object on a line of its own: its type, its number in the input
// from 1, its offset and size in bytes, and "fields" (a record) or "value" (an enumeration);
// "noncanonical" lists the presence bytes other than 00 and 01, each with its field, offset
// and byte, so that encode writes them back; "suspect", a text, says what makes a value look
// like none a program sends (encode takes it, and reads it no further).
//
// The JSON library parses every line (json_node.h) and gives the digits of every double;
// strings and the other numbers are written here, byte for byte as its dump writes them. A
// line is written piece by piece into one buffer, and read into a JsonNode.
#ifndef MARKORA_TOOL_JSON_MAPPING_H
#define MARKORA_TOOL_JSON_MAPPING_H

#include "annotated_decode.h"
#include "enumerator_names.h"
#include "json_node.h"

#include <markora_catalog/types.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace markora_tool {

// A NaN in JSON: this, then the 16 hex digits of its bits.
inline constexpr std::string_view kNanPrefix = "nan:0x";

inline std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// "a string \"ab...\"", "an object": what a message says it found.
std::string describeJson(const JsonNode& json);

// The JSON text of a scalar, in ASCII alone (other characters as \u escapes), appended to out:
// a line is written into one buffer, reused from line to line. appendJsonText takes valid
// UTF-8, and throws a ToolError (kExitInternal) for anything else.
void appendJsonText(std::string& out, std::string_view text);
std::string jsonText(std::string_view text);
// A member's key and its colon: "font_size":
void appendJsonKey(std::string& out, std::string_view key);
void appendJsonNumber(std::string& out, std::int64_t value);
void appendJsonNumber(std::string& out, std::uint64_t value);

void appendIntJson(std::string& out, int value);
int intFromJson(const JsonNode& json, const std::string& field);
void appendDoubleJson(std::string& out, double value);
double doubleFromJson(const JsonNode& json, const std::string& field);
void appendStringJson(std::string& out, std::string_view value);
std::string stringFromJson(const JsonNode& json, const std::string& field);

// A presence byte that is neither 00 nor 01: the library reads it as present, and writes 01.
struct NonCanonicalByte {
  std::string field;         // the optional field's label
  std::uint64_t offset = 0;  // of the byte in the input
  unsigned char byte = 0;
};

// A JSON object written member by member into out: {"a":1,"b":"x"}. Each member's value is
// appended to out after its key.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  std::string& key(std::string_view key) {
    if (members_++ != 0) {
      out_ += ',';
    }
    appendJsonKey(out_, key);
    return out_;
  }
  void finish() { out_ += '}'; }

 private:
  std::string& out_;
  std::size_t members_ = 0;
};

namespace detail {

template <typename E>
void appendEnumerationJson(std::string& out, E value) {
  for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
    if (enumerator.value == value) {
      appendJsonText(out, enumerator.name);
      return;
    }
  }
  appendIntJson(out, static_cast<int>(value));
}

template <typename E>
E enumerationFromJson(const JsonNode& json, const std::string& field) {
  if (json.kind == JsonNode::Kind::string) {
    if (isEnumeratorName<E>(json.text)) {
      return mk::FromString<E>(json.text);
    }
    throw JsonValueError(field, describeJson(json) + " names no " +
                                    std::string(catalog::nameOf<E>()) +
                                    enumeratorAdvice<E>(json.text));
  }
  if (json.isInteger()) {
    return static_cast<E>(intFromJson(json, field));
  }
  throw JsonValueError(field, "expected a " + std::string(catalog::nameOf<E>()) +
                                  " name or a 32-bit number, got " + describeJson(json));
}

template <typename V>
void appendJson(std::string& out, const V& value);
template <typename V>
V fromJson(const JsonNode& json, const std::string& field);

template <typename R>
void appendRecordJson(std::string& out, const R& record) {
  JsonObjectWriter object(out);
  catalog::forEachField<R>([&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    std::string& value = object.key(field.label);
    if (F::optional && !field.present(record)) {
      value += "null";
    } else {
      appendJson<typename F::Value>(value, field.get(record));
    }
  });
  object.finish();
}

template <typename R>
std::string fieldLabels() {
  std::string labels;
  catalog::forEachField<R>([&](const auto& field) {
    labels += (labels.empty() ? "" : ", ") + std::string(field.label);
  });
  return labels;
}

// prefix is the record's own path with a dot, empty at the top.
template <typename R>
R recordFromJson(const JsonNode& json, const std::string& prefix) {
  const std::string here = prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1);
  if (json.kind != JsonNode::Kind::object) {
    throw JsonValueError(here, "expected an object of the fields of a " +
                                   std::string(catalog::nameOf<R>()) + ", got " +
                                   describeJson(json));
  }
  for (const auto& member : json.members) {
    bool known = false;
    catalog::forEachField<R>(
        [&](const auto& field) { known = known || field.label == member.first; });
    if (!known) {
      throw JsonValueError(prefix + member.first, "a " + std::string(catalog::nameOf<R>()) +
                                                      " has no such field; its fields are " +
                                                      fieldLabels<R>());
    }
  }
  R record;
  catalog::forEachField<R>([&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    const JsonNode* found = json.find(field.label);
    if (found == nullptr) {
      return;  // a field left out keeps its default
    }
    if constexpr (F::optional) {
      if (found->kind == JsonNode::Kind::null) {
        field.clear(record);
        return;
      }
    }
    field.set(record, fromJson<typename F::Value>(*found, prefix + std::string(field.label)));
  });
  return record;
}

template <typename V>
void appendJson(std::string& out, const V& value) {
  constexpr catalog::WireKind kind = catalog::kindOf<V>();
  if constexpr (kind == catalog::WireKind::integer) {
    appendIntJson(out, value);
  } else if constexpr (kind == catalog::WireKind::real) {
    appendDoubleJson(out, value);
  } else if constexpr (kind == catalog::WireKind::string) {
    appendStringJson(out, value);
  } else if constexpr (kind == catalog::WireKind::enumeration) {
    appendEnumerationJson(out, value);
  } else {
    appendRecordJson(out, value);
  }
}

template <typename V>
V fromJson(const JsonNode& json, const std::string& field) {
  constexpr catalog::WireKind kind = catalog::kindOf<V>();
  if constexpr (kind == catalog::WireKind::integer) {
    return intFromJson(json, field);
  } else if constexpr (kind == catalog::WireKind::real) {
    return doubleFromJson(json, field);
  } else if constexpr (kind == catalog::WireKind::string) {
    return stringFromJson(json, field);
  } else if constexpr (kind == catalog::WireKind::enumeration) {
    return enumerationFromJson<V>(json, field);
  } else {
    return recordFromJson<V>(json, field + ".");
  }
}

}  // namespace detail

// The line of value number number of the input, which lies at offset and is size bytes,
// appended to out without its line end; suspect, when not empty, says what makes the value
// suspect (capture_reader.h).
template <typename T>
void appendValueJson(std::string& out, const T& value, std::uint64_t number,
                     std::uint64_t offset, std::uint64_t size,
                     const std::vector<NonCanonicalByte>& noncanonical,
                     std::string_view suspect = {}) {
  JsonObjectWriter line(out);
  appendJsonText(line.key("type"), catalog::nameOf<T>());
  appendJsonNumber(line.key("number"), number);
  appendJsonNumber(line.key("offset"), offset);
  appendJsonNumber(line.key("size"), size);
  if constexpr (catalog::is_enumeration<T>) {
    detail::appendEnumerationJson(line.key("value"), value);
  } else {
    detail::appendRecordJson(line.key("fields"), value);
  }
  if (!noncanonical.empty()) {
    std::string& bytes = line.key("noncanonical");
    bytes += '[';
    for (const NonCanonicalByte& item : noncanonical) {
      if (&item != noncanonical.data()) {
        bytes += ',';
      }
      JsonObjectWriter object(bytes);
      appendJsonText(object.key("field"), item.field);
      appendJsonNumber(object.key("offset"), item.offset);
      appendIntJson(object.key("byte"), item.byte);
      object.finish();
    }
    bytes += ']';
  }
  if (!suspect.empty()) {
    appendJsonText(line.key("suspect"), suspect);
  }
  line.finish();
}

// A value read back from its line object, with the presence bytes its "noncanonical" lists.
template <typename T>
struct JsonValue {
  T value;
  std::vector<NonCanonicalByte> noncanonical;  // offsets unused
};

// Checks the line object's keys ("type" must be T's name); "number", "offset" and "size",
// which describe where the value was, not what it is, must be whole numbers from 0, and
// "suspect" a string, and are not read further.
void checkLineKeys(const JsonNode& line, std::string_view type, bool record);
std::vector<NonCanonicalByte> noncanonicalFromJson(const JsonNode& line);

template <typename T>
JsonValue<T> valueFromJson(const JsonNode& line) {
  checkLineKeys(line, catalog::nameOf<T>(), catalog::is_record<T>);
  JsonValue<T> result{T(), noncanonicalFromJson(line)};
  if constexpr (catalog::is_enumeration<T>) {
    if (const JsonNode* found = line.find("value")) {
      result.value = detail::enumerationFromJson<T>(*found, "value");
    }
  } else {
    if (const JsonNode* found = line.find("fields")) {
      result.value = detail::recordFromJson<T>(*found, "");
    }
  }
  return result;
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_JSON_MAPPING_H
