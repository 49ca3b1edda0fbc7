#include "value_arguments.h"

#include "text_display.h"
#include "tool_errors.h"
#include "wire_types.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace markora_tool {
namespace {

std::string shown(const std::string& text) { return "'" + escapeControls(text) + "'"; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits with an optional sign; from_chars alone would take "+" nowhere and a
// leading "-" on an unsigned type nowhere either, so the shape is checked first.
bool isDecimal(const std::string& text, bool sign_allowed) {
  std::size_t i = 0;
  if (sign_allowed && !text.empty() && (text[0] == '+' || text[0] == '-')) {
    i = 1;
  }
  if (i == text.size()) {
    return false;
  }
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) {
      return false;
    }
  }
  return true;
}

// The text without a leading '+', which from_chars does not take.
const char* numberStart(const std::string& text) {
  return !text.empty() && text[0] == '+' ? text.data() + 1 : text.data();
}

std::string int32Range() {
  return "a 32-bit value lies from " + std::to_string(std::numeric_limits<std::int32_t>::min()) +
         " to " + std::to_string(std::numeric_limits<std::int32_t>::max());
}

template <typename E>
std::string enumeratorNames() {
  std::string names;
  for (const auto& [number, name] : enumeratorsOf<E>()) {
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

// The box of a --text-box: four numbers separated by commas.
mk::Box parseBox(const std::string& argument, const std::string& text) {
  static const char* const coordinates[] = {"min_x", "min_y", "max_x", "max_y"};
  double values[4] = {};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t comma = text.find(',', start);
    const bool last = i == 3;
    if ((comma == std::string::npos) != last) {
      throw UsageError(argument + ": expected MIN_X,MIN_Y,MAX_X,MAX_Y, four numbers separated "
                                  "by commas, got " + shown(text));
    }
    const std::string part = text.substr(start, last ? std::string::npos : comma - start);
    values[i] = parseDouble(argument + " " + coordinates[i], part);
    start = comma + 1;
  }
  return mk::Box(values[0], values[1], values[2], values[3]);
}

template <typename E>
std::string enumerationDescription(const std::string& what) {
  return what + ": a " + std::string(WireType<E>::name) +
         " name or any 32-bit number (default " + mk::ToString(E{}) + ")";
}

const std::string* givenField(const std::map<std::string, std::string>& given,
                              const std::string& label) {
  const auto found = given.find(label);
  return found == given.end() ? nullptr : &found->second;
}

}  // namespace

int parseInt32(const std::string& argument, const std::string& text) {
  if (!isDecimal(text, true)) {
    throw UsageError(argument + ": " + shown(text) + " is not a whole number");
  }
  std::int32_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(numberStart(text), last, value);
  if (error == std::errc::result_out_of_range) {
    throw UsageError(argument + ": " + text + " is out of range: " + int32Range());
  }
  if (error != std::errc() || end != last) {
    throw UsageError(argument + ": " + shown(text) + " is not a whole number");
  }
  return value;
}

double parseDouble(const std::string& argument, const std::string& text) {
  const char* first = numberStart(text);
  const char* last = text.data() + text.size();
  double value = 0;
  // A second sign after a '+' ("+-1") is no number.
  const bool signed_twice = first != text.data() && first != last && (*first == '-');
  const auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    throw UsageError(argument + ": " + shown(text) + " is out of the range of a double");
  }
  if (text.empty() || signed_twice || error != std::errc() || end != last) {
    throw UsageError(argument + ": " + shown(text) + " is not a number");
  }
  return value;
}

std::uint64_t parseCount(const std::string& argument, const std::string& text) {
  if (!isDecimal(text, false)) {
    throw UsageError(argument + ": " + shown(text) + " is not a count (0, 1, 2, ...)");
  }
  std::uint64_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (error != std::errc() || end != last) {
    throw UsageError(argument + ": " + text + " is out of range");
  }
  return value;
}

template <typename E>
E parseEnumeration(const std::string& argument, const std::string& text) {
  // Any 32-bit value may travel, so a number is taken as it is.
  if (isDecimal(text, true)) {
    return static_cast<E>(parseInt32(argument, text));
  }
  const E value = mk::FromString<E>(text);
  // FromString yields an enumerator only for its own name; for anything else it has made its
  // report and yields the enumerator 0, whose name then differs from the text.
  if (mk::ToString(value) != text) {
    throw UsageError(argument + ": " + shown(text) + " names no " +
                     std::string(WireType<E>::name) + "; give one of " + enumeratorNames<E>() +
                     ", or a 32-bit number");
  }
  return value;
}

template mk::BitmapColorType parseEnumeration<mk::BitmapColorType>(const std::string&,
                                                                    const std::string&);
template mk::HorizontalAlignment parseEnumeration<mk::HorizontalAlignment>(const std::string&,
                                                                            const std::string&);
template mk::VerticalAlignment parseEnumeration<mk::VerticalAlignment>(const std::string&,
                                                                        const std::string&);
template mk::PageNumberLocation parseEnumeration<mk::PageNumberLocation>(const std::string&,
                                                                          const std::string&);

std::string optionName(const std::string& label) {
  std::string name = "--" + label;
  for (char& c : name) {
    if (c == '_') {
      c = '-';
    }
  }
  return name;
}

// ---- The fields of each record, in declaration order ----

template <>
std::vector<FieldOption> fieldOptionsOf<mk::Box>() {
  return {
      {"min_x", "NUMBER", "smallest X coordinate (default 0)"},
      {"min_y", "NUMBER", "smallest Y coordinate (default 0)"},
      {"max_x", "NUMBER", "largest X coordinate (default 0)"},
      {"max_y", "NUMBER", "largest Y coordinate (default 0)"},
  };
}

template <>
mk::Box valueFromFields<mk::Box>(const std::map<std::string, std::string>& given) {
  mk::Box value;
  if (const std::string* text = givenField(given, "min_x")) {
    value.setMinX(parseDouble(optionName("min_x"), *text));
  }
  if (const std::string* text = givenField(given, "min_y")) {
    value.setMinY(parseDouble(optionName("min_y"), *text));
  }
  if (const std::string* text = givenField(given, "max_x")) {
    value.setMaxX(parseDouble(optionName("max_x"), *text));
  }
  if (const std::string* text = givenField(given, "max_y")) {
    value.setMaxY(parseDouble(optionName("max_y"), *text));
  }
  return value;
}

template <>
std::vector<FieldOption> fieldOptionsOf<mk::TextParams>() {
  return {
      {"text", "TEXT", "the text (default empty)"},
      {"text_box", "MIN_X,MIN_Y,MAX_X,MAX_Y", "the box the text is placed in (default 0,0,0,0)"},
      {"vertical_alignment", "NAME",
       enumerationDescription<mk::VerticalAlignment>("vertical alignment")},
      {"horizontal_alignment", "NAME",
       enumerationDescription<mk::HorizontalAlignment>("horizontal alignment")},
      {"font", "TEXT", "the font (default empty)"},
      {"font_size", "INT", "the font size (default 0)"},
  };
}

template <>
mk::TextParams valueFromFields<mk::TextParams>(const std::map<std::string, std::string>& given) {
  mk::TextParams value;
  if (const std::string* text = givenField(given, "text")) {
    value.setText(*text);
  }
  if (const std::string* text = givenField(given, "text_box")) {
    value.setTextBox(parseBox(optionName("text_box"), *text));
  }
  if (const std::string* text = givenField(given, "vertical_alignment")) {
    value.setVerticalAlignment(
        parseEnumeration<mk::VerticalAlignment>(optionName("vertical_alignment"), *text));
  }
  if (const std::string* text = givenField(given, "horizontal_alignment")) {
    value.setHorizontalAlignment(
        parseEnumeration<mk::HorizontalAlignment>(optionName("horizontal_alignment"), *text));
  }
  if (const std::string* text = givenField(given, "font")) {
    value.setFont(*text);
  }
  if (const std::string* text = givenField(given, "font_size")) {
    value.setFontSize(parseInt32(optionName("font_size"), *text));
  }
  return value;
}

template <>
std::vector<FieldOption> fieldOptionsOf<mk::PageNumberSettings>() {
  return {
      {"starting_number", "INT", "the number of the first page (default 0)"},
      {"location", "NAME", enumerationDescription<mk::PageNumberLocation>("where the number goes")},
      {"prefix", "TEXT", "text before the number (default empty)"},
      {"suffix", "TEXT", "text after the number (default empty)"},
      {"font", "TEXT", "the font (absent when left out)"},
      {"font_size", "INT", "the font size (absent when left out)"},
  };
}

template <>
mk::PageNumberSettings valueFromFields<mk::PageNumberSettings>(
    const std::map<std::string, std::string>& given) {
  mk::PageNumberSettings value;
  if (const std::string* text = givenField(given, "starting_number")) {
    value.setStartingNumber(parseInt32(optionName("starting_number"), *text));
  }
  if (const std::string* text = givenField(given, "location")) {
    value.setLocation(parseEnumeration<mk::PageNumberLocation>(optionName("location"), *text));
  }
  if (const std::string* text = givenField(given, "prefix")) {
    value.setPrefix(*text);
  }
  if (const std::string* text = givenField(given, "suffix")) {
    value.setSuffix(*text);
  }
  if (const std::string* text = givenField(given, "font")) {
    value.setFont(*text);
  }
  if (const std::string* text = givenField(given, "font_size")) {
    value.setFontSize(parseInt32(optionName("font_size"), *text));
  }
  return value;
}

}  // namespace markora_tool
