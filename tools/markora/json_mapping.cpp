#include "json_mapping.h"

#include "text_display.h"
#include "unicode_text.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace markora_tool {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kNanPrefix = "nan:0x";
constexpr std::uint64_t kDefaultNan = 0x7FF8000000000000;
// A message shows this many characters of what it found at most.
constexpr std::size_t kShownAtMost = 40;

std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double doubleOf(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool isValidUtf8(std::string_view text) {
  char32_t code_point = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8SequenceAt(text, at, code_point);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Hex digits, two a byte, into bytes; false where they are none.
bool bytesFromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) {
    return false;
  }
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigit(hex[i]);
    const int low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) {
      return false;
    }
    bytes += static_cast<char>(high << 4 | low);
  }
  return true;
}

const char* const kDoubleForms =
    "a number, \"inf\", \"-inf\", \"nan\" or \"nan:0x\" with the 16 hex digits of a NaN";

}  // namespace

std::string jsonLine(const Json& json) {
  return json.dump(-1, ' ', true, Json::error_handler_t::strict);
}

std::string describeJson(const Json& json) {
  std::string text = jsonLine(json);
  if (text.size() > kShownAtMost) {
    text = text.substr(0, kShownAtMost) + "...";
  }
  const char* kind = json.is_string()           ? "a string "
                     : json.is_boolean()        ? "a boolean "
                     : json.is_null()           ? ""
                     : json.is_number_integer() ? "the whole number "
                     : json.is_number()         ? "the number "
                     : json.is_object()         ? "an object "
                                                : "an array ";
  return kind + escapeControls(text);
}

Json intToJson(int value) { return Json(value); }

int intFromJson(const Json& json, const std::string& field) {
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      throw JsonValueError(field, std::to_string(value) +
                                      " is out of range: a 32-bit value lies from -2147483648 "
                                      "to 2147483647");
    }
    return static_cast<int>(value);
  }
  if (json.is_number_integer()) {
    const auto value = json.get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      throw JsonValueError(field, std::to_string(value) +
                                      " is out of range: a 32-bit value lies from -2147483648 "
                                      "to 2147483647");
    }
    return static_cast<int>(value);
  }
  throw JsonValueError(field, "expected a whole number, got " + describeJson(json));
}

Json doubleToJson(double value) {
  if (std::isnan(value)) {
    const std::uint64_t bits = bitsOf(value);
    std::string text(kNanPrefix);
    for (int shift = 60; shift >= 0; shift -= 4) {
      text += kHexDigits[(bits >> shift) & 0xf];
    }
    return Json(text);
  }
  if (std::isinf(value)) {
    return Json(value < 0 ? "-inf" : "inf");
  }
  return Json(value);
}

double doubleFromJson(const Json& json, const std::string& field) {
  if (json.is_number_float()) {
    return json.get<double>();
  }
  if (json.is_number_integer()) {
    // Only where the double holds it exactly: a capture is made of exact values.
    if (json.is_number_unsigned()) {
      const auto whole = json.get<std::uint64_t>();
      const auto value = static_cast<double>(whole);
      if (value < 18446744073709551616.0 && static_cast<std::uint64_t>(value) == whole) {
        return value;
      }
    } else {
      const auto whole = json.get<std::int64_t>();
      const auto value = static_cast<double>(whole);
      if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 &&
          static_cast<std::int64_t>(value) == whole) {
        return value;
      }
    }
    throw JsonValueError(field, describeJson(json) + " has no exact double; write it as " +
                                    "a number with a fraction or an exponent");
  }
  if (json.is_string()) {
    const std::string& text = json.get_ref<const std::string&>();
    if (text == "inf") {
      return std::numeric_limits<double>::infinity();
    }
    if (text == "-inf") {
      return -std::numeric_limits<double>::infinity();
    }
    if (text == "nan") {
      return doubleOf(kDefaultNan);
    }
    if (text.size() == kNanPrefix.size() + 16 && text.compare(0, kNanPrefix.size(), kNanPrefix) == 0) {
      std::uint64_t bits = 0;
      bool digits = true;
      for (std::size_t i = kNanPrefix.size(); i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        digits = digits && digit >= 0;
        bits = bits << 4 | static_cast<std::uint64_t>(digit < 0 ? 0 : digit);
      }
      if (digits && std::isnan(doubleOf(bits))) {
        return doubleOf(bits);
      }
      throw JsonValueError(field, describeJson(json) + " is no NaN: the 16 hex digits of a " +
                                      "NaN have all exponent bits set and a fraction other than 0");
    }
  }
  throw JsonValueError(field, std::string("expected ") + kDoubleForms + ", got " +
                                  describeJson(json));
}

Json stringToJson(const std::string& value) {
  if (isValidUtf8(value)) {
    return Json(value);
  }
  std::string hex;
  hex.reserve(value.size() * 2);
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0xf];
  }
  return Json{{"hex", std::move(hex)}};
}

std::string stringFromJson(const Json& json, const std::string& field) {
  if (json.is_string()) {
    return json.get<std::string>();
  }
  if (json.is_object() && json.size() == 1 && json.contains("hex")) {
    const Json& hex = json.at("hex");
    std::string bytes;
    if (hex.is_string() && bytesFromHex(hex.get_ref<const std::string&>(), bytes)) {
      return bytes;
    }
    throw JsonValueError(field, "expected {\"hex\": ...} to hold two hex digits a byte, got " +
                                    describeJson(hex));
  }
  throw JsonValueError(field, "expected a string, or {\"hex\": \"...\"} with two hex digits a "
                              "byte, got " + describeJson(json));
}

std::vector<NonCanonicalByte> nonCanonicalBytes(const Annotation& annotation,
                                                std::uint64_t offset) {
  constexpr std::string_view kPresence = " presence";
  std::vector<NonCanonicalByte> found;
  for (const WireField& field : annotation.fields) {
    const std::string_view name = field.name;
    if (name.size() > kPresence.size() &&
        name.substr(name.size() - kPresence.size()) == kPresence && !field.bytes.empty() &&
        field.bytes[0] > 1) {
      found.push_back(NonCanonicalByte{std::string(name.substr(0, name.size() - kPresence.size())),
                                       offset + field.offset, field.bytes[0]});
    }
  }
  return found;
}

void checkLineKeys(const Json& line, std::string_view type, bool record) {
  if (!line.is_object()) {
    throw JsonValueError("", "expected an object, got " + describeJson(line));
  }
  const char* const content = record ? "fields" : "value";
  for (const auto& item : line.items()) {
    const std::string& key = item.key();
    if (key == "type") {
      if (!item.value().is_string() || item.value().get_ref<const std::string&>() != type) {
        throw JsonValueError("type", "expected \"" + std::string(type) + "\", got " +
                                         describeJson(item.value()));
      }
    } else if (key != content && key != "number" && key != "offset" && key != "size" &&
               key != "noncanonical") {
      throw JsonValueError(key, std::string("a value's object holds type, number, offset, "
                                            "size, ") +
                                    content + " and noncanonical, nothing else" +
                                    (key == "damage" ? ": damage is no value" : ""));
    }
  }
}

std::vector<NonCanonicalByte> noncanonicalFromJson(const Json& line) {
  std::vector<NonCanonicalByte> bytes;
  const auto found = line.find("noncanonical");
  if (found == line.end()) {
    return bytes;
  }
  if (!found->is_array()) {
    throw JsonValueError("noncanonical", "expected an array, got " + describeJson(*found));
  }
  for (const Json& item : *found) {
    const auto field = item.is_object() ? item.find("field") : item.end();
    const auto byte = item.is_object() ? item.find("byte") : item.end();
    if (field == item.end() || !field->is_string() || byte == item.end() ||
        !byte->is_number_integer() || byte->get<std::int64_t>() < 2 ||
        byte->get<std::int64_t>() > 255) {
      throw JsonValueError("noncanonical",
                           "expected {\"field\": LABEL, \"byte\": 2 to 255}, got " +
                               describeJson(item));
    }
    bytes.push_back(NonCanonicalByte{field->get<std::string>(), 0,
                                     static_cast<unsigned char>(byte->get<int>())});
  }
  return bytes;
}

}  // namespace markora_tool
