#include "json_mapping.h"

#include "text_display.h"
#include "tool_errors.h"
#include "unicode_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace markora_tool {
namespace {

using Json = nlohmann::json;

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::uint64_t kDefaultNan = 0x7FF8000000000000;
// A message shows this many characters of what it found at most.
constexpr std::size_t kShownAtMost = 40;

double doubleOf(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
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

namespace {

// Builds a JsonNode from the parser's events, none deeper than kJsonDepthLimit.
class NodeBuilder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return place(JsonNode::Kind::null) != nullptr; }
  bool boolean(bool value) override {
    JsonNode* node = place(JsonNode::Kind::boolean);
    node->boolean = value;
    return true;
  }
  bool number_integer(number_integer_t value) override {
    JsonNode* node = place(JsonNode::Kind::integer);
    node->integer = value;
    node->text = std::to_string(value);
    return true;
  }
  bool number_unsigned(number_unsigned_t value) override {
    JsonNode* node = place(JsonNode::Kind::unsigned_integer);
    node->unsigned_integer = value;
    node->text = std::to_string(value);
    return true;
  }
  bool number_float(number_float_t value, const string_t& text) override {
    JsonNode* node = place(JsonNode::Kind::real);
    node->real = value;
    node->text = text;
    return true;
  }
  bool string(string_t& value) override {
    place(JsonNode::Kind::string)->text = std::move(value);
    return true;
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(JsonNode::Kind::object); }
  bool key(string_t& key) override {
    key_ = std::move(key);
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return open(JsonNode::Kind::array); }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::json::exception& error) override {
    error_ = error.what();
    return false;
  }

  JsonNode& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  // The node the next value goes into: the root, an object's member or an array's element.
  JsonNode* place(JsonNode::Kind kind) {
    JsonNode* node = &root_;
    if (!open_.empty()) {
      JsonNode& parent = *open_.back();
      if (parent.kind == JsonNode::Kind::object) {
        parent.members.emplace_back(std::move(key_), JsonNode());
        node = &parent.members.back().second;
      } else {
        parent.elements.emplace_back();
        node = &parent.elements.back();
      }
    }
    node->kind = kind;
    return node;
  }

  // A node's children are added while it is open, and no sibling of it then: the pointers to
  // the open ones stay valid.
  bool open(JsonNode::Kind kind) {
    if (open_.size() >= kJsonDepthLimit) {
      error_ = "nested deeper than " + std::to_string(kJsonDepthLimit) + " levels";
      return false;
    }
    open_.push_back(place(kind));
    return true;
  }

  JsonNode root_;
  std::vector<JsonNode*> open_;
  std::string key_;
  std::string error_;
};

// The parser's message without its "[json.exception.parse_error.101] " tag, and with the
// column alone of where it stopped: its line is always 1, the line of input is told before.
std::string parserMessage(std::string_view text) {
  const std::size_t tag_end = text.find("] ");
  if (text.substr(0, 1) == "[" && tag_end != std::string_view::npos) {
    text.remove_prefix(tag_end + 2);
  }
  constexpr std::string_view kLineOne = "parse error at line 1, ";
  if (text.substr(0, kLineOne.size()) == kLineOne) {
    return "at " + escapeControls(text.substr(kLineOne.size()));
  }
  return escapeControls(text);
}

}  // namespace

const JsonNode* JsonNode::find(std::string_view key) const {
  for (const auto& member : members) {
    if (member.first == key) {
      return &member.second;
    }
  }
  return nullptr;
}

JsonNode parseJson(std::string_view text) {
  NodeBuilder builder;
  if (!Json::sax_parse(text, &builder)) {
    throw JsonValueError("", "not JSON: " + parserMessage(builder.error()));
  }
  return std::move(builder.root());
}

std::string describeJson(const JsonNode& json) {
  switch (json.kind) {
    case JsonNode::Kind::null:
      return "null";
    case JsonNode::Kind::boolean:
      return json.boolean ? "a boolean true" : "a boolean false";
    case JsonNode::Kind::integer:
    case JsonNode::Kind::unsigned_integer:
      return "the whole number " + json.text;
    case JsonNode::Kind::real:
      return "the number " + escapeControls(json.text);
    case JsonNode::Kind::string: {
      // Valid UTF-8 came in; shown as JSON, cut short where long.
      std::string shown = jsonText(json.text);
      if (shown.size() > kShownAtMost) {
        shown = shown.substr(0, kShownAtMost) + "...";
      }
      return "a string " + shown;
    }
    case JsonNode::Kind::array:
      return "an array";
    case JsonNode::Kind::object:
      return "an object";
  }
  return "a JSON value";
}

int intFromJson(const JsonNode& json, const std::string& field) {
  if (json.kind == JsonNode::Kind::unsigned_integer) {
    const std::uint64_t value = json.unsigned_integer;
    if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      throw JsonValueError(field, std::to_string(value) +
                                      " is out of range: a 32-bit value lies from -2147483648 "
                                      "to 2147483647");
    }
    return static_cast<int>(value);
  }
  if (json.kind == JsonNode::Kind::integer) {
    const std::int64_t value = json.integer;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      throw JsonValueError(field, std::to_string(value) +
                                      " is out of range: a 32-bit value lies from -2147483648 "
                                      "to 2147483647");
    }
    return static_cast<int>(value);
  }
  throw JsonValueError(field, "expected a whole number, got " + describeJson(json));
}

double doubleFromJson(const JsonNode& json, const std::string& field) {
  if (json.kind == JsonNode::Kind::real) {
    return json.real;
  }
  if (json.isInteger()) {
    // Only where the double holds it exactly: a capture is made of exact values.
    if (json.kind == JsonNode::Kind::unsigned_integer) {
      const std::uint64_t whole = json.unsigned_integer;
      const auto value = static_cast<double>(whole);
      if (value < 18446744073709551616.0 && static_cast<std::uint64_t>(value) == whole) {
        return value;
      }
    } else {
      const std::int64_t whole = json.integer;
      const auto value = static_cast<double>(whole);
      if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 &&
          static_cast<std::int64_t>(value) == whole) {
        return value;
      }
    }
    throw JsonValueError(field, describeJson(json) + " has no exact double; write it as " +
                                    "a number with a fraction or an exponent");
  }
  if (json.kind == JsonNode::Kind::string) {
    const std::string& text = json.text;
    if (text == "inf") {
      return std::numeric_limits<double>::infinity();
    }
    if (text == "-inf") {
      return -std::numeric_limits<double>::infinity();
    }
    if (text == "nan") {
      return doubleOf(kDefaultNan);
    }
    if (text.size() == kNanPrefix.size() + 16 &&
        text.compare(0, kNanPrefix.size(), kNanPrefix) == 0) {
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
      throw JsonValueError(field,
                           describeJson(json) + " is no NaN: the 16 hex digits of a " +
                               "NaN have all exponent bits set and a fraction other than 0");
    }
  }
  throw JsonValueError(field,
                       std::string("expected ") + kDoubleForms + ", got " + describeJson(json));
}

std::string stringFromJson(const JsonNode& json, const std::string& field) {
  if (json.kind == JsonNode::Kind::string) {
    return json.text;
  }
  if (json.kind == JsonNode::Kind::object && json.members.size() == 1 && json.find("hex")) {
    const JsonNode& hex = *json.find("hex");
    std::string bytes;
    if (hex.kind == JsonNode::Kind::string && bytesFromHex(hex.text, bytes)) {
      return bytes;
    }
    throw JsonValueError(field, "expected {\"hex\": ...} to hold two hex digits a byte, got " +
                                    describeJson(hex));
  }
  throw JsonValueError(field, "expected a string, or {\"hex\": \"...\"} with two hex digits a "
                              "byte, got " +
                                  describeJson(json));
}

void checkLineKeys(const JsonNode& line, std::string_view type, bool record) {
  if (line.kind != JsonNode::Kind::object) {
    throw JsonValueError("", "expected an object, got " + describeJson(line));
  }
  const char* const content = record ? "fields" : "value";
  for (const auto& member : line.members) {
    const std::string& key = member.first;
    if (key == "type") {
      if (member.second.kind != JsonNode::Kind::string || member.second.text != type) {
        throw JsonValueError("type", "expected \"" + std::string(type) + "\", got " +
                                         describeJson(member.second));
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

std::vector<NonCanonicalByte> noncanonicalFromJson(const JsonNode& line) {
  std::vector<NonCanonicalByte> bytes;
  const JsonNode* found = line.find("noncanonical");
  if (found == nullptr) {
    return bytes;
  }
  if (found->kind != JsonNode::Kind::array) {
    throw JsonValueError("noncanonical", "expected an array, got " + describeJson(*found));
  }
  for (const JsonNode& item : found->elements) {
    const JsonNode* field = item.find("field");
    const JsonNode* byte = item.find("byte");
    if (field == nullptr || field->kind != JsonNode::Kind::string || byte == nullptr ||
        byte->kind != JsonNode::Kind::unsigned_integer || byte->unsigned_integer < 2 ||
        byte->unsigned_integer > 255) {
      throw JsonValueError(
          "noncanonical",
          "expected {\"field\": LABEL, \"byte\": 2 to 255}, got " + describeJson(item));
    }
    bytes.push_back(
        NonCanonicalByte{field->text, 0, static_cast<unsigned char>(byte->unsigned_integer)});
  }
  return bytes;
}

}  // namespace markora_tool
