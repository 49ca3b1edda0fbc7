// The characters of the numbers in the library's texts, made by std::to_chars: the same
// characters as the inserters of the library's text streams (classic locale, default format),
// without the C library's printf conversion that the floating-point inserter goes through.
// Where the C++ library has no locale of its own for that conversion (MinGW's), it switches the
// whole process's LC_NUMERIC to "C" and back around it whenever the host has set another: the
// host's own printf on another thread then writes the wrong separator, and two such conversions
// at once corrupt the C runtime's locale.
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
// NaN and the infinities, which nonFinite writes, and where to_chars finds no room, which kRoom
// rules out.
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

// The texts of NaN and the infinities, as the C library's printf writes them for the stream's
// inserter: to_chars does not write a NaN as every platform does (MinGW's runtime writes every
// NaN as "nan", glibc's a negative one as "-nan", as to_chars does).
inline std::string_view nonFinite(double value) noexcept {
  if (std::isnan(value)) {
#ifdef _WIN32
    return "nan";
#else
    return std::signbit(value) ? "-nan" : "nan";
#endif
  }
  return value < 0 ? "-inf" : "inf";
}

// The default floating-point output of any double, as the stream's inserter writes it.
inline std::string_view anyDouble(char (&room)[kRoom], double value) noexcept {
  return std::isfinite(value) ? finiteDouble(room, value) : nonFinite(value);
}

}  // namespace velt::iface::markora::number_text

#endif  // MARKORA_SRC_NUMBER_TEXT_H
