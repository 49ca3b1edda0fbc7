// The JSON form of every value, for decode --json and encode --json, learnt from the catalog's
// fields. It is lossless: a value read back from its JSON encodes to the bytes it came from.
//
//   int          a JSON integer, -2147483648 to 2147483647
//   double       a JSON number in the shortest form that reads back to the same bits ("-0.0"
//                keeps its sign); "inf" and "-inf"; a NaN as "nan:0x" and the 16 hex digits
//                of its bits ("nan:0x7FF8000000000000"); encode also takes "nan" for that
//                one, and a JSON integer that a double holds exactly
//   string       a JSON string where the bytes are valid UTF-8, escaped to ASCII; otherwise
//                {"hex": "FF00..."}, two hex digits a byte (encode takes either for any string)
//   enumeration  the enumerator's name, or the number where the value names none
//   record       an object of its fields by label, in wire order
//   optional     null when absent; the value when present (a present empty string is "")
//
// A value of the input is one object on a line of its own: its type, its number in the input
// from 1, its offset and size in bytes, and "fields" (a record) or "value" (an enumeration);
// "noncanonical" lists the presence bytes other than 00 and 01, each with its field, offset
// and byte, so that encode writes them back.
#ifndef MARKORA_TOOL_JSON_MAPPING_H
#define MARKORA_TOOL_JSON_MAPPING_H

#include "annotated_decode.h"

#include <markora_catalog/types.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace markora_tool {

using Json = nlohmann::ordered_json;

// A JSON document that holds no value of the type asked for. field is where, as the text form
// labels it (text_box.min_x); empty for the object as a whole.
class JsonValueError : public std::runtime_error {
 public:
  JsonValueError(std::string field, const std::string& message)
      : std::runtime_error(message), field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// One JSON line, as encode --json and the messages show it: ASCII alone, so that no byte of a
// value reaches a terminal raw.
std::string jsonLine(const Json& json);

// "a string \"ab…\"" : what a message says it found.
std::string describeJson(const Json& json);

Json intToJson(int value);
int intFromJson(const Json& json, const std::string& field);
Json doubleToJson(double value);
double doubleFromJson(const Json& json, const std::string& field);
Json stringToJson(const std::string& value);
std::string stringFromJson(const Json& json, const std::string& field);

// A presence byte that is neither 00 nor 01: the library reads it as present, and writes 01.
struct NonCanonicalByte {
  std::string field;         // the optional field's label
  std::uint64_t offset = 0;  // of the byte in the input
  unsigned char byte = 0;
};

// The presence bytes of an annotated value that are not canonical; offset is the value's.
std::vector<NonCanonicalByte> nonCanonicalBytes(const Annotation& annotation,
                                                std::uint64_t offset);

namespace detail {

template <typename E>
Json enumerationToJson(E value) {
  for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
    if (enumerator.value == value) {
      return Json(std::string(enumerator.name));
    }
  }
  return intToJson(static_cast<int>(value));
}

template <typename E>
E enumerationFromJson(const Json& json, const std::string& field) {
  if (json.is_string()) {
    const std::string& name = json.get_ref<const std::string&>();
    for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
      if (enumerator.name == name) {
        return mk::FromString<E>(name);
      }
    }
    std::string names;
    for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
      names += (names.empty() ? "" : ", ") + std::string(enumerator.name);
    }
    throw JsonValueError(field, describeJson(json) + " names no " +
                                    std::string(catalog::nameOf<E>()) + "; give one of " +
                                    names + ", or a 32-bit number");
  }
  if (json.is_number_integer()) {
    return static_cast<E>(intFromJson(json, field));
  }
  throw JsonValueError(field, "expected a " + std::string(catalog::nameOf<E>()) +
                                  " name or a 32-bit number, got " + describeJson(json));
}

template <typename V>
Json toJson(const V& value);
template <typename V>
V fromJson(const Json& json, const std::string& field);

template <typename R>
Json recordToJson(const R& record) {
  Json object = Json::object();
  catalog::forEachField<R>([&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    const std::string label(field.label);
    if (F::optional && !field.present(record)) {
      object[label] = nullptr;
    } else {
      object[label] = toJson<typename F::Value>(field.get(record));
    }
  });
  return object;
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
R recordFromJson(const Json& json, const std::string& prefix) {
  const std::string here = prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1);
  if (!json.is_object()) {
    throw JsonValueError(here, "expected an object of the fields of a " +
                                   std::string(catalog::nameOf<R>()) + ", got " +
                                   describeJson(json));
  }
  for (const auto& item : json.items()) {
    bool known = false;
    catalog::forEachField<R>([&](const auto& field) { known = known || field.label == item.key(); });
    if (!known) {
      throw JsonValueError(prefix + item.key(), "a " + std::string(catalog::nameOf<R>()) +
                                                    " has no such field; its fields are " +
                                                    fieldLabels<R>());
    }
  }
  R record;
  catalog::forEachField<R>([&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    const std::string label(field.label);
    const auto found = json.find(label);
    if (found == json.end()) {
      return;  // a field left out keeps its default
    }
    if constexpr (F::optional) {
      if (found->is_null()) {
        field.clear(record);
        return;
      }
    }
    field.set(record, fromJson<typename F::Value>(*found, prefix + label));
  });
  return record;
}

template <typename V>
Json toJson(const V& value) {
  constexpr catalog::WireKind kind = catalog::kindOf<V>();
  if constexpr (kind == catalog::WireKind::integer) {
    return intToJson(value);
  } else if constexpr (kind == catalog::WireKind::real) {
    return doubleToJson(value);
  } else if constexpr (kind == catalog::WireKind::string) {
    return stringToJson(value);
  } else if constexpr (kind == catalog::WireKind::enumeration) {
    return enumerationToJson(value);
  } else {
    return recordToJson(value);
  }
}

template <typename V>
V fromJson(const Json& json, const std::string& field) {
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

// The line object of value number number of the input, which lies at offset and is size bytes.
template <typename T>
Json valueToJson(const T& value, std::uint64_t number, std::uint64_t offset, std::uint64_t size,
                 const std::vector<NonCanonicalByte>& noncanonical) {
  Json line = Json::object();
  line["type"] = std::string(catalog::nameOf<T>());
  line["number"] = number;
  line["offset"] = offset;
  line["size"] = size;
  if constexpr (catalog::is_enumeration<T>) {
    line["value"] = detail::enumerationToJson(value);
  } else {
    line["fields"] = detail::recordToJson(value);
  }
  if (!noncanonical.empty()) {
    Json bytes = Json::array();
    for (const NonCanonicalByte& item : noncanonical) {
      bytes.push_back(Json{{"field", item.field}, {"offset", item.offset}, {"byte", item.byte}});
    }
    line["noncanonical"] = std::move(bytes);
  }
  return line;
}

// A value read back from its line object, with the presence bytes its "noncanonical" lists.
template <typename T>
struct JsonValue {
  T value;
  std::vector<NonCanonicalByte> noncanonical;  // offsets unused
};

// Checks the line object's keys ("type" must be T's name); "number", "offset" and "size" are
// taken as they come, for they describe where the value was, not what it is.
void checkLineKeys(const Json& line, std::string_view type, bool record);
std::vector<NonCanonicalByte> noncanonicalFromJson(const Json& line);

template <typename T>
JsonValue<T> valueFromJson(const Json& line) {
  checkLineKeys(line, catalog::nameOf<T>(), catalog::is_record<T>);
  JsonValue<T> result{T(), noncanonicalFromJson(line)};
  if constexpr (catalog::is_enumeration<T>) {
    const auto found = line.find("value");
    if (found != line.end()) {
      result.value = detail::enumerationFromJson<T>(*found, "value");
    }
  } else {
    const auto found = line.find("fields");
    if (found != line.end()) {
      result.value = detail::recordFromJson<T>(*found, "");
    }
  }
  return result;
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_JSON_MAPPING_H
