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

// A number written without a fraction or an exponent.
bool isIntegerText(std::string_view text) {
  return text.find_first_of(".eE") == std::string_view::npos;
}

// Whether the integer written as text (JSON's: an optional minus, no leading zeros) is value,
// the double read from it. The parser reads as a double only an integer beyond 64 bits,
// where every double is a whole number: its decimal digits are made exactly, by doubling.
bool holdsExactly(std::string_view text, double value) {
  if (!std::isfinite(value)) {
    return false;
  }
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  constexpr int kMantissaBits = std::numeric_limits<double>::digits;
  if (exponent < kMantissaBits) {
    return false;  // not a case the parser makes
  }
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
  std::string digits;  // the least significant first, as numbers 0 to 9
  for (; mantissa != 0; mantissa /= 10) {
    digits += static_cast<char>(mantissa % 10);
  }
  for (int doubling = exponent - kMantissaBits; doubling > 0; --doubling) {
    int carry = 0;
    for (char& digit : digits) {
      const int twice = digit * 2 + carry;
      digit = static_cast<char>(twice % 10);
      carry = twice / 10;
    }
    if (carry != 0) {
      digits += static_cast<char>(carry);
    }
  }
  if (!text.empty() && text.front() == '-') {
    text.remove_prefix(1);
  }
  if (text.size() != digits.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] - '0' != digits[digits.size() - 1 - i]) {
      return false;
    }
  }
  return true;
}

const char* const kDoubleForms =
    "a number, \"inf\", \"-inf\", \"nan\" or \"nan:0x\" with the 16 hex digits of a NaN";

}  // namespace

namespace {

// The members of a value's line that encode does not read: they tell where a value was.
bool isIgnoredMember(std::string_view key) {
  return key == "number" || key == "offset" || key == "size";
}

bool isNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Builds a JsonNode from the parser's events, none deeper than kJsonDepthLimit and no more
// than kJsonValueLimit of them. An array or object that is the value of a member the line
// does not read is kept as its kind alone, its contents passed over as they are parsed.
class NodeBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit NodeBuilder(std::string_view text) : text_(text) {}

  bool null() override {
    return add(JsonNode::Kind::null, [](JsonNode&) {});
  }
  bool boolean(bool value) override {
    return add(JsonNode::Kind::boolean, [&](JsonNode& node) { node.boolean = value; });
  }
  bool number_integer(number_integer_t value) override {
    const std::string_view text = nextNumber();
    return add(JsonNode::Kind::integer, [&](JsonNode& node) {
      node.integer = value;
      node.text = text;
    });
  }
  bool number_unsigned(number_unsigned_t value) override {
    const std::string_view text = nextNumber();
    return add(JsonNode::Kind::unsigned_integer, [&](JsonNode& node) {
      node.unsigned_integer = value;
      node.text = text;
    });
  }
  bool number_float(number_float_t value, const string_t& text) override {
    nextNumber();
    return add(JsonNode::Kind::real, [&](JsonNode& node) {
      node.real = value;
      node.text = text;
    });
  }
  bool string(string_t& value) override {
    return add(JsonNode::Kind::string, [&](JsonNode& node) { node.text = std::move(value); });
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(JsonNode::Kind::object); }
  bool key(string_t& key) override {
    if (skip_ != 0) {
      return true;
    }
    for (const auto& member : open_.back()->members) {
      if (member.first == key) {
        return fail(pathTo(key), "given twice in one object, and which of the two was meant "
                                 "cannot be told");
      }
    }
    key_ = std::move(key);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(JsonNode::Kind::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::json::exception& error) override {
    if (!value_error_) {
      error_ = error.what();
    }
    return false;
  }

  JsonNode& root() { return root_; }
  const std::string& error() const { return error_; }
  // Set where the text is JSON but holds no value of the line, with the field it is in.
  bool valueError() const { return value_error_; }
  const std::string& field() const { return field_; }

 private:
  // A scalar, filled in by fill, unless it is inside a value passed over.
  template <typename Fill>
  bool add(JsonNode::Kind kind, Fill&& fill) {
    if (skip_ != 0) {
      return true;
    }
    JsonNode* node = place(kind);
    if (node == nullptr) {
      return false;
    }
    fill(*node);
    return true;
  }

  // The node the next value goes into: the root, an object's member or an array's element;
  // nullptr, with the error set, past kJsonValueLimit.
  JsonNode* place(JsonNode::Kind kind) {
    if (++values_ > kJsonValueLimit) {
      fail("", "holds more than " + std::to_string(kJsonValueLimit) +
                   " JSON values, far more than a line of any value has");
      return nullptr;
    }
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
    if (open_.size() + skip_ >= kJsonDepthLimit) {
      error_ = "nested deeper than " + std::to_string(kJsonDepthLimit) + " levels";
      return false;
    }
    if (skip_ != 0) {
      ++skip_;
      return true;
    }
    const bool ignored = open_.size() == 1 && open_[0]->kind == JsonNode::Kind::object &&
                         isIgnoredMember(key_);
    const std::string key =
        open_.empty() || open_.back()->kind == JsonNode::Kind::array ? std::string() : key_;
    JsonNode* node = place(kind);
    if (node == nullptr) {
      return false;
    }
    if (ignored) {
      skip_ = 1;
    } else {
      open_.push_back(node);
      keys_.push_back(key);
    }
    return true;
  }

  bool close() {
    if (skip_ != 0) {
      --skip_;
    } else {
      open_.pop_back();
      keys_.pop_back();
    }
    return true;
  }

  // The field a key of the innermost open object names, as the text form labels it: the
  // record's fields without the "fields" of the line around them.
  std::string pathTo(const std::string& key) const {
    std::string path;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i].empty() || (i == 1 && keys_[i] == "fields")) {
        continue;
      }
      path += keys_[i] + '.';
    }
    return path + key;
  }

  bool fail(std::string field, std::string message) {
    value_error_ = true;
    field_ = std::move(field);
    error_ = std::move(message);
    return false;
  }

  // The text of the next number of the line, which the parser has read up to its end: it
  // gives an integer's value alone, and for a double "-0" is not 0.
  std::string_view nextNumber() {
    while (scanned_ < text_.size()) {
      const char c = text_[scanned_];
      if (c == '"') {
        for (++scanned_; scanned_ < text_.size() && text_[scanned_] != '"'; ++scanned_) {
          if (text_[scanned_] == '\\') {
            ++scanned_;
          }
        }
        ++scanned_;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        const std::size_t start = scanned_;
        while (scanned_ < text_.size() && isNumberCharacter(text_[scanned_])) {
          ++scanned_;
        }
        return text_.substr(start, scanned_ - start);
      } else {
        ++scanned_;
      }
    }
    return {};
  }

  std::string_view text_;
  std::size_t scanned_ = 0;  // in text_, up to the end of the last number given
  JsonNode root_;
  std::vector<JsonNode*> open_;
  std::vector<std::string> keys_;  // the key each open node is the value of, "" for none
  std::string key_;
  std::size_t skip_ = 0;  // the depth inside a value passed over, 0 outside one
  std::size_t values_ = 0;
  std::string error_;
  std::string field_;
  bool value_error_ = false;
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
  // The parser takes a NUL for the end of its input, and would end the line there.
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    const auto column = static_cast<const char*>(nul) - text.data() + 1;
    throw JsonValueError("", "not JSON: at column " + std::to_string(column) +
                                 ": a NUL byte, which JSON holds only as \\u0000 in a string");
  }
  NodeBuilder builder(text);
  if (!Json::sax_parse(text, &builder)) {
    if (builder.valueError()) {
      throw JsonValueError(builder.field(), builder.error());
    }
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
      // Valid UTF-8 came in; shown as JSON, cut short where long. A character is a byte or
      // more of its escape, so a prefix of whole characters a little longer than what is
      // shown makes the same text as the whole.
      std::string_view text = json.text;
      if (text.size() > kShownAtMost + 8) {
        std::size_t end = kShownAtMost + 8;
        while ((static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
          --end;
        }
        text = text.substr(0, end);
      }
      std::string shown = jsonText(text);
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
  if (json.kind == JsonNode::Kind::real && isIntegerText(json.text)) {
    throw JsonValueError(field, escapeControls(json.text) +
                                    " is out of range: a 32-bit value lies from -2147483648 "
                                    "to 2147483647");
  }
  throw JsonValueError(field, "expected a whole number, got " + describeJson(json));
}

double doubleFromJson(const JsonNode& json, const std::string& field) {
  if (json.kind == JsonNode::Kind::real) {
    // An integer too long for the parser's integers comes as a double, rounded.
    if (isIntegerText(json.text) && !holdsExactly(json.text, json.real)) {
      throw JsonValueError(field, describeJson(json) + " has no exact double; write it as " +
                                      "a number with a fraction or an exponent");
    }
    return json.real;
  }
  if (json.kind == JsonNode::Kind::integer && json.text == "-0") {
    return -0.0;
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
    } else if (isIgnoredMember(key)) {
      const JsonNode& where = member.second;
      if (!(where.kind == JsonNode::Kind::unsigned_integer ||
            (where.kind == JsonNode::Kind::integer && where.integer >= 0))) {
        throw JsonValueError(key, "expected a whole number from 0, as decode writes it, got " +
                                      describeJson(where));
      }
    } else if (key != content && key != "noncanonical") {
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
