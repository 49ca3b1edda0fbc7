// The characters of the numbers in a record's text, made by std::to_chars: the same characters
// as the inserters of the library's text streams (classic locale, default format), without the
// C library's printf conversion that the floating-point inserter goes through.
#ifndef MARKORA_SRC_NUMBER_TEXT_H
#define MARKORA_SRC_NUMBER_TEXT_H

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace velt::iface::markora::number_text {

// Room for the longest text of either kind: "-2147483648", and for a double "-1.23457e-308"
// or "-0.000123457".
inline constexpr std::size_t kRoom = 16;

// Decimal digits after a minus sign for a negative value, as the integer inserter writes them
// in the classic locale (no grouping).
inline std::string_view integer(char (&room)[kRoom], int value) noexcept {
  const std::to_chars_result result = std::to_chars(room, room + kRoom, value);
  return std::string_view(room, static_cast<std::size_t>(result.ptr - room));
}

// The default floating-point output, printf's %g at precision 6, of a finite value. Empty for
// NaN and the infinities: their texts are the C library's own, and to_chars does not write
// them as every platform's stream does (MinGW's writes a negative NaN as "nan", to_chars
// "-nan"), so the stream's inserter writes those. Empty too where to_chars finds no room,
// which kRoom rules out.
inline std::string_view finiteDouble(char (&room)[kRoom], double value) noexcept {
  if (!std::isfinite(value)) {
    return {};
  }
  // A whole number of fewer than seven digits is written by %g as its digits alone, and
  // coordinates and sizes are often whole: the integer conversion costs a tenth of the
  // floating-point one. Negative zero keeps its sign through to_chars.
  if (value > -1e6 && value < 1e6) {
    const int whole = static_cast<int>(value);
    if (static_cast<double>(whole) == value && (whole != 0 || !std::signbit(value))) {
      return integer(room, whole);
    }
  }
  const std::to_chars_result result =
      std::to_chars(room, room + kRoom, value, std::chars_format::general, 6);
  if (result.ec != std::errc()) {
    return {};
  }
  return std::string_view(room, static_cast<std::size_t>(result.ptr - room));
}

}  // namespace velt::iface::markora::number_text

#endif  // MARKORA_SRC_NUMBER_TEXT_H
