/*
 * Turns the text of one command-line argument into a number, or throws UsageError naming the
 * argument. Whole numbers have their shape checked by isDecimal before from_chars converts them,
 * so a failure after that check is one of range; parseDouble leaves the shape to from_chars and
 * checks the outcome. No parser skips blanks or accepts trailing characters.
 */
#include "value_arguments.h"

#include "text_display.h"
#include "tool_errors.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace markora_tool {

namespace detail {

// Outside the unnamed namespace because the header's templates call it too, as they do isDecimal.
std::string shown(const std::string& text) { return "'" + escapeControls(text) + "'"; }

// Decimal digits with an optional sign; from_chars alone would take "+" nowhere and a
// leading "-" on an unsigned type nowhere either, so the shape is checked first.
bool isDecimal(const std::string& text, bool sign_allowed) {
  std::size_t i = 0;
  if (sign_allowed && !text.empty() && (text[0] == '+' || text[0] == '-')) {
    i = 1;
  }
  // Catches both an empty text and a sign with no digits after it.
  if (i == text.size()) {
    return false;
  }
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  return true;
}

}  // namespace detail

namespace {

using detail::shown;

// The text without a leading '+', which from_chars does not take.
const char* numberStart(const std::string& text) {
  return !text.empty() && text[0] == '+' ? text.data() + 1 : text.data();
}

std::string int32Range() {
  return "a 32-bit value lies from " + std::to_string(std::numeric_limits<std::int32_t>::min()) +
         " to " + std::to_string(std::numeric_limits<std::int32_t>::max());
}

}  // namespace

int parseInt32(const std::string& argument, const std::string& text) {
  if (!detail::isDecimal(text, true)) {
    throw UsageError(argument + ": " + shown(text) + " is not a whole number");
  }
  std::int32_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(numberStart(text), last, value);
  if (error == std::errc::result_out_of_range) {
    // The text goes in unescaped here: isDecimal has let through nothing but digits and a sign.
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
  // Tested before the shape, so 1e999 is told apart from text that is no number at all.
  if (error == std::errc::result_out_of_range) {
    throw UsageError(argument + ": " + shown(text) + " is out of the range of a double");
  }
  // The end test refuses a number with something after it: for 1.5x, from_chars succeeds but stops
  // at the x.
  if (text.empty() || signed_twice || error != std::errc() || end != last) {
    throw UsageError(argument + ": " + shown(text) + " is not a number");
  }
  return value;
}

std::uint64_t parseCount(const std::string& argument, const std::string& text) {
  // No sign is allowed, so +1 is refused as well as -1.
  if (!detail::isDecimal(text, false)) {
    throw UsageError(argument + ": " + shown(text) + " is not a count (0, 1, 2, ...)");
  }
  std::uint64_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  // With digits assured, this is reached by a value above 64 bits, such as 18446744073709551616.
  if (error != std::errc() || end != last) {
    throw UsageError(argument + ": " + text + " is out of range");
  }
  return value;
}

// valueFromFields looks values up by the label itself and uses this form just to name the option
// in messages.
std::string optionName(const std::string& label) {
  std::string name = "--" + label;
  for (char& c : name) {
    if (c == '_') {
      c = '-';
    }
  }
  return name;
}

}  // namespace markora_tool
