/*
 * Turns parsed JSON nodes into the ints, doubles, strings and presence bytes of catalog values,
 * and refuses what it cannot read exactly with a JsonValueError that names the field. The three
 * FromJson readers choose by the node's kind and, for numbers, also by the literal's own text,
 * because the parsed number alone no longer shows lost digits. checkLineKeys and
 * noncanonicalFromJson handle the object around a value, and valueFromJson in the header calls
 * them before it reads the content. describeJson words what was found for the messages. No state
 * is kept between calls.
 */
#include "json_mapping.h"

#include "text_display.h"
#include "tool_errors.h"
#include "unicode_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace markora_tool {
namespace {

// The bits that the bare text "nan" reads as; "nan:0x7FF8000000000000" gives the same double.
constexpr std::uint64_t kDefaultNan = 0x7FF8000000000000;
// A message shows this many characters of what it found at most.
constexpr std::size_t kShownAtMost = 40;

// Copies the bits unchanged, the reverse of bitsOf; a cast would convert the integer's numeric
// value instead.
double doubleOf(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Takes either letter case and gives -1 for any other character, so callers must test the sign
// before they shift the result into a value.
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
  // Refusing an odd length first keeps hex[i + 1] in range below. Empty text passes and gives no
  // bytes.
  if (hex.size() % 2 != 0) {
    return false;
  }
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigit(hex[i]);
    const int low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) {
      // bytes may already hold the pairs before the bad one, so a caller must not use it after
      // false.
      return false;
    }
    bytes += static_cast<char>(high << 4 | low);
  }
  return true;
}

// A number written without a fraction or an exponent.
bool isIntegerText(std::string_view text) {
  // Tells a whole number too long for 64 bits, which also arrives as a real, from a true fraction.
  // "1e3" does not count as an integer here, though its value is whole.
  return text.find_first_of(".eE") == std::string_view::npos;
}

// The digits of a double's shortest form written out as an integer, as jq and JavaScript
// write a large double ("7654462611430479000000" for 7.654462611430479e21); "" where that
// form has a fraction.
std::string shortestIntegerForm(double magnitude) {
  // The longest shortest form of a double takes 24 characters, so to_chars cannot run out of room
  // and its error code is not looked at.
  char text[32];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  const std::string_view scientific(text, static_cast<std::size_t>(written.ptr - text));
  const std::size_t mark = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, mark)) {
    if (c != '.') {
      digits += c;
    }
  }
  std::string_view exponent_text = scientific.substr(mark + 1);
  // to_chars writes "e+21", but from_chars accepts no plus sign and would leave the exponent at 0.
  if (!exponent_text.empty() && exponent_text.front() == '+') {
    exponent_text.remove_prefix(1);
  }
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  // The digits with the point removed cover exponent + 1 places once padded. For
  // 7.654462611430479e+21 that is 22 places less 16 digits, so 6 zeros; for 1.5e+00 it is 1 - 2 =
  // -1, a fraction, so "".
  const long zeros = long{exponent} + 1 - static_cast<long>(digits.size());
  return zeros < 0 ? std::string() : digits + std::string(static_cast<std::size_t>(zeros), '0');
}

// The double an integer literal (JSON's: an optional minus, no leading zeros) stands for: the
// nearest, where the literal is its exact value or its shortest form written as an integer.
// Any other literal claims digits no double holds, and is refused with the form to write.
double doubleOfInteger(const JsonNode& json, const std::string& field) {
  std::string_view digits = json.text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) {
    // The sign is taken off so that the comparisons below deal with digits alone; it is put back
    // on return.
    digits.remove_prefix(1);
  }
  double magnitude = 0;
  const std::from_chars_result read =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // A literal too large for a double sets ec to result_out_of_range. The pointer test also refuses
  // text that was not read to its end.
  if (read.ec != std::errc() || read.ptr != digits.data() + digits.size()) {
    throw JsonValueError(field, describeJson(json) + " is beyond the largest double, " +
                                    "1.7976931348623157e308");
  }
  // The largest double has 309 digits before the point, so 512 characters hold any magnitude
  // written in fixed form.
  char exact[512];
  const std::to_chars_result written =
      std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::fixed);
  const std::string shortest = shortestIntegerForm(magnitude);
  // Both spellings of one double pass: 100000000000000000000000 is the shortest form and
  // 99999999999999991611392 the exact value of the same one. 9007199254740993 matches neither,
  // since its nearest double is 9007199254740992, and is refused rather than silently rounded.
  if (digits != std::string_view(exact, static_cast<std::size_t>(written.ptr - exact)) &&
      digits != shortest) {
    throw JsonValueError(field, describeJson(json) + " has more digits than a double holds: " +
                                    "the nearest double is " + (negative ? "-" : "") + shortest +
                                    "; write that, or a number with a fraction " +
                                    "or an exponent");
  }
  // Negating the double, not an integer, keeps the sign of "-0", which becomes -0.0.
  return negative ? -magnitude : magnitude;
}

const char* const kDoubleForms =
    "a number, \"inf\", \"-inf\", \"nan\" or \"nan:0x\" with the 16 hex digits of a NaN";

}  // namespace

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
      // The cut steps back from byte 48 while it stands on a continuation byte (10xxxxxx). With a
      // three-byte character at bytes 47 to 49, end moves from 48 to 47 and the whole character is
      // left out, so the prefix stays valid UTF-8.
      if (text.size() > kShownAtMost + 8) {
        std::size_t end = kShownAtMost + 8;
        while ((static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
          --end;
        }
        text = text.substr(0, end);
      }
      std::string shown = jsonText(text);
      // The count includes the opening quote. The text is ASCII by now, so this cut cannot split a
      // character, though it can split an escape.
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
    // The limit is widened to 64 bits for the comparison, and the cast below runs only on values
    // that fit: 2147483647 passes, 2147483648 is refused.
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
  // 99999999999999999999 fits no 64-bit integer and comes as a real. It gets the range message,
  // while 1.5 and 1e3 fall through to the one that asks for a whole number.
  if (json.kind == JsonNode::Kind::real && isIntegerText(json.text)) {
    throw JsonValueError(field, escapeControls(json.text) +
                                    " is out of range: a 32-bit value lies from -2147483648 "
                                    "to 2147483647");
  }
  throw JsonValueError(field, "expected a whole number, got " + describeJson(json));
}

double doubleFromJson(const JsonNode& json, const std::string& field) {
  // An integer too long for the parser's integers comes as a double, with its text.
  if (json.isInteger() || (json.kind == JsonNode::Kind::real && isIntegerText(json.text))) {
    return doubleOfInteger(json, field);
  }
  // A literal with a fraction or an exponent takes the parser's value, with no check for surplus
  // digits.
  if (json.kind == JsonNode::Kind::real) {
    return json.real;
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
    // Exactly 22 characters, the 6 of the prefix and 16 digits. A shorter or longer "nan:0x" text
    // falls through to the general message at the end.
    if (text.size() == kNanPrefix.size() + 16 &&
        text.compare(0, kNanPrefix.size(), kNanPrefix) == 0) {
      std::uint64_t bits = 0;
      bool digits = true;
      for (std::size_t i = kNanPrefix.size(); i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        digits = digits && digit >= 0;
        // The first digit ends up in the top four bits. A character that is no digit shifts in 0,
        // and the digits flag makes the result be refused.
        bits = bits << 4 | static_cast<std::uint64_t>(digit < 0 ? 0 : digit);
      }
      // Hex digits alone are not enough: 7FF0000000000000 is infinity and is refused,
      // 7FF0000000000001 is a NaN and is returned with its sign and payload bits.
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
  // A second member beside "hex" makes the object fail here, so no extra key is silently ignored.
  if (json.kind == JsonNode::Kind::object && json.members.size() == 1 && json.find("hex")) {
    const JsonNode& hex = *json.find("hex");
    std::string bytes;
    if (hex.kind == JsonNode::Kind::string && bytesFromHex(hex.text, bytes)) {
      return bytes;
    }
    // The message describes the value under "hex", not the object around it, and serves both a
    // value that is no string and one with bad digits.
    throw JsonValueError(field, "expected {\"hex\": ...} to hold two hex digits a byte, got " +
                                    describeJson(hex));
  }
  throw JsonValueError(field, "expected a string, or {\"hex\": \"...\"} with two hex digits a "
                              "byte, got " +
                                  describeJson(json));
}

// Checks only the members that are there. A line without a type, or without its content, passes,
// and valueFromJson then leaves the value at its default.
void checkLineKeys(const JsonNode& line, std::string_view type, bool record) {
  if (line.kind != JsonNode::Kind::object) {
    throw JsonValueError("", "expected an object, got " + describeJson(line));
  }
  // Only the key that suits the type is let through, so "value" on a record's line is refused like
  // an unknown key.
  const char* const content = record ? "fields" : "value";
  for (const auto& member : line.members) {
    const std::string& key = member.first;
    if (key == "type") {
      if (member.second.kind != JsonNode::Kind::string || member.second.text != type) {
        throw JsonValueError("type", "expected \"" + std::string(type) + "\", got " +
                                         describeJson(member.second));
      }
    } else if (isWhereMember(key)) {
      const JsonNode& where = member.second;
      // A negative number has the signed kind, so -1 fails on its value, while "-0" may come as a
      // signed 0 and passes. An array or object here was kept by the parser as its kind alone,
      // which is enough to refuse it.
      if (!(where.kind == JsonNode::Kind::unsigned_integer ||
            (where.kind == JsonNode::Kind::integer && where.integer >= 0))) {
        throw JsonValueError(key, "expected a whole number from 0, as decode writes it, got " +
                                      describeJson(where));
      }
    } else if (key == "suspect") {
      if (member.second.kind != JsonNode::Kind::string) {
        throw JsonValueError(
            key, "expected a string, as decode writes it, got " + describeJson(member.second));
      }
    } else if (key != content && key != "noncanonical") {
      // "noncanonical" gets past this test unchecked; noncanonicalFromJson looks at its content.
      throw JsonValueError(key, std::string("a value's object holds type, number, offset, "
                                            "size, ") +
                                    content + ", noncanonical and suspect, nothing else" +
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
    // The order matters: the pointers are tested before they are followed, and the kind before the
    // number is read. An item that is no object has no members, so both lookups give nullptr. 0
    // and 1 are refused because they are the ordinary presence bytes.
    if (field == nullptr || field->kind != JsonNode::Kind::string || byte == nullptr ||
        byte->kind != JsonNode::Kind::unsigned_integer || byte->unsigned_integer < 2 ||
        byte->unsigned_integer > 255) {
      throw JsonValueError(
          "noncanonical",
          "expected {\"field\": LABEL, \"byte\": 2 to 255}, got " + describeJson(item));
    }
    for (const NonCanonicalByte& before : bytes) {
      // A repeated label is refused even when both bytes are equal. Whether the label names an
      // optional field of the type is not checked here.
      if (before.field == field->text) {
        throw JsonValueError("noncanonical", "field " + escapeControls(field->text) +
                                                 " is given twice, and which of the two bytes "
                                                 "was meant cannot be told");
      }
    }
    // The offset is left at 0, whatever the item says. The cast loses nothing, as the byte was
    // limited to 255 above.
    bytes.push_back(
        NonCanonicalByte{field->text, 0, static_cast<unsigned char>(byte->unsigned_integer)});
  }
  return bytes;
}

}  // namespace markora_tool
