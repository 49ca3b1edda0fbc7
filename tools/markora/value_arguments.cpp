#include "value_arguments.h"

#include "text_display.h"
#include "tool_errors.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>
#include <type_traits>

namespace markora_tool {

namespace detail {

// Decimal digits with an optional sign; from_chars alone would take "+" nowhere and a
// leading "-" on an unsigned type nowhere either, so the shape is checked first.
bool isDecimal(const std::string& text, bool sign_allowed) {
  const std::size_t first =
      sign_allowed && !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return text.size() > first && text.find_first_not_of("0123456789", first) == std::string::npos;
}

}  // namespace detail

namespace {

// The text without a leading '+', which from_chars does not take.
const char* numberStart(const std::string& text) {
  return !text.empty() && text[0] == '+' ? text.data() + 1 : text.data();
}

// text as a whole N in decimal, signed where N is; none and out_of_range end the messages.
template <typename N>
N parseWhole(const std::string& argument, const std::string& text, const char* none,
             const std::string& out_of_range) {
  N value = 0;
  const char* last = text.data() + text.size();
  if (detail::isDecimal(text, std::is_signed_v<N>)) {
    const auto [end, error] = std::from_chars(numberStart(text), last, value);
    if (error == std::errc::result_out_of_range) {
      throw UsageError(argument + ": " + text + " is out of range" + out_of_range);
    }
    if (error == std::errc() && end == last) {
      return value;
    }
  }
  throw UsageError(argument + ": " + singleQuoted(text) + none);
}

}  // namespace

int parseInt32(const std::string& argument, const std::string& text) {
  return parseWhole<std::int32_t>(
      argument, text, " is not a whole number",
      ": a 32-bit value lies from " + std::to_string(std::numeric_limits<std::int32_t>::min()) +
          " to " + std::to_string(std::numeric_limits<std::int32_t>::max()));
}

std::uint64_t parseCount(const std::string& argument, const std::string& text) {
  return parseWhole<std::uint64_t>(argument, text, " is not a count (0, 1, 2, ...)", "");
}

double parseDouble(const std::string& argument, const std::string& text) {
  const char* first = numberStart(text);
  const char* last = text.data() + text.size();
  double value = 0;
  // A second sign after a '+' ("+-1") is no number.
  const bool signed_twice = first != text.data() && first != last && (*first == '-');
  const auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    throw UsageError(argument + ": " + singleQuoted(text) + " is out of the range of a double");
  }
  if (text.empty() || signed_twice || error != std::errc() || end != last) {
    throw UsageError(argument + ": " + singleQuoted(text) + " is not a number");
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
