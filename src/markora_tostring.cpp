// The enumerators' names, their parsing, and the text form of every type.

#include <markora/box.h>
#include <markora/enumerations.h>
#include <markora/page_number_settings.h>
#include <markora/text.h>
#include <markora/text_params.h>

#include "fatal_report.h"
#include "number_text.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <ios>
#include <iterator>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace velt::iface::markora {
namespace {

// ---- Names ----

using namespace std::string_view_literals;

// Each enumeration's names in a std::array, so that a lookup out of range is caught where the
// standard library checks its bounds (debug builds), not only under a sanitizer.
template <typename E>
struct EnumNames;

template <>
struct EnumNames<BitmapColorType> {
  static constexpr std::array names{"BITMAPCOLORTYPE_WHITE"sv, "BITMAPCOLORTYPE_GRAYSCALE"sv,
                                    "BITMAPCOLORTYPE_CMYK"sv};
  static constexpr std::string_view fallback = "unknown BitmapColorType";
  static constexpr const char* parse_failure = "Value is not a BitmapColorType: %s";
};

template <>
struct EnumNames<HorizontalAlignment> {
  static constexpr std::array names{"HORIZONTALALIGNMENT_LEFT"sv, "HORIZONTALALIGNMENT_CENTER"sv,
                                    "HORIZONTALALIGNMENT_RIGHT"sv};
  static constexpr std::string_view fallback = "unknown HorizontalAlignment";
  static constexpr const char* parse_failure = "Value is not a HorizontalAlignment: %s";
};

template <>
struct EnumNames<VerticalAlignment> {
  static constexpr std::array names{"VERTICALALIGNMENT_TOP"sv, "VERTICALALIGNMENT_MIDDLE"sv,
                                    "VERTICALALIGNMENT_BOTTOM"sv};
  static constexpr std::string_view fallback = "unknown VerticalAlignment";
  static constexpr const char* parse_failure = "Value is not a VerticalAlignment: %s";
};

template <>
struct EnumNames<PageNumberLocation> {
  static constexpr std::array names{
      "PAGENUMBERLOCATION_TOP_LEFT"sv,      "PAGENUMBERLOCATION_TOP_CENTER"sv,
      "PAGENUMBERLOCATION_TOP_RIGHT"sv,     "PAGENUMBERLOCATION_BOTTOM_LEFT"sv,
      "PAGENUMBERLOCATION_BOTTOM_CENTER"sv, "PAGENUMBERLOCATION_BOTTOM_RIGHT"sv};
  static constexpr std::string_view fallback = "unknown PageNumberLocation";
  static constexpr const char* parse_failure = "Value is not a PageNumberLocation: %s";
};

// The name of any 32-bit value: an enumerator's own, or the fallback text.
template <typename E>
std::string_view nameOf(E value) {
  const int number = value;
  constexpr int count = static_cast<int>(std::size(EnumNames<E>::names));
  return number >= 0 && number < count ? EnumNames<E>::names[static_cast<std::size_t>(number)]
                                       : EnumNames<E>::fallback;
}

template <typename E>
E parseName(const std::string& text) {
  // The lengths are compared first, so a zero byte or any extra character in text makes it
  // differ; the names' lengths are known when the library is compiled.
  const std::string_view wanted(text);
  int number = 0;
  for (const std::string_view name : EnumNames<E>::names) {
    if (wanted == name) {
      return static_cast<E>(number);
    }
    ++number;
  }
  // Only the part before a first zero byte reaches the report.
  MARKORA_FATAL_REPORT("velt::iface::markora::FromString", EnumNames<E>::parse_failure,
                       text.c_str());
  return static_cast<E>(0);
}

// ---- Streams ----

// The library's own streams use the classic locale, so a host program's global locale
// (digit grouping, a decimal comma) never reaches the text. They ask for exceptions on badbit:
// an inserter catches a failed growth of the buffer and only sets badbit, and the text would
// come back cut short as if whole; this way the caller gets the std::bad_alloc instead.
class TextStream : public std::ostringstream {
 public:
  TextStream() {
    // A stream starts with a copy of the global locale, which most programs never change;
    // imbuing an equal locale again would only look up the same facets a second time.
    if (getloc() != std::locale::classic()) {
      imbue(std::locale::classic());
    }
    exceptions(std::ios_base::badbit);
  }
};

// A record's text, in a fresh stream of the library's own. Its pieces are gathered here and
// reach the stream's buffer a few hundred bytes at a time: such a stream has width 0, no tie and
// a good state, so an inserter's sentry and padding, and a call into the buffer for each piece,
// would change nothing and cost more than the pieces themselves. The buffer grows as it would
// for the pieces one by one, since its growth depends only on the length written. The numbers'
// characters are number_text's, the same as the stream's own inserter writes.
class RecordText {
 public:
  RecordText& operator<<(std::string_view piece) {
    if (piece.size() > kGathered - gathered_) {
      flush();
      if (piece.size() > kGathered) {
        put(piece);
        return *this;
      }
    }
    std::memcpy(pieces_ + gathered_, piece.data(), piece.size());
    gathered_ += piece.size();
    return *this;
  }

  RecordText& operator<<(double value) {
    char room[number_text::kRoom];
    return *this << number_text::anyDouble(room, value);
  }

  RecordText& operator<<(int value) {
    char room[number_text::kRoom];
    return *this << number_text::integer(room, value);
  }

  template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
  RecordText& operator<<(E value) {
    return *this << nameOf(value);
  }

  // A nested record: its whole text, as its own toString makes it.
  RecordText& operator<<(const Box& box) { return *this << std::string_view(box.toString()); }

  std::string str() {
    flush();
    return stream_.str();
  }

 private:
  void flush() {
    put(std::string_view(pieces_, gathered_));
    gathered_ = 0;
  }

  void put(std::string_view text) {
    const auto size = static_cast<std::streamsize>(text.size());
    // The buffer throws std::bad_alloc itself when it cannot grow; a short write that is no
    // exception still ends in the stream's own failure, as an inserter's would.
    if (stream_.rdbuf()->sputn(text.data(), size) != size) {
      stream_.setstate(std::ios_base::badbit);
    }
  }

  static constexpr std::size_t kGathered = 256;
  char pieces_[kGathered];
  std::size_t gathered_ = 0;
  TextStream stream_;
};

template <typename T>
std::string render(const T& value) {
  TextStream out;
  out << value;
  return out.str();
}

}  // namespace

// Every ToString member writes its value into a fresh stream of the library's own.
#define MARKORA_DEFINE_TO_STRING(T)         \
  template <>                               \
  std::string ToString<T>(const T& value) { \
    return render(value);                   \
  }

// ---- Enumerations ----

#define MARKORA_DEFINE_ENUM_TEXT(E)                                                            \
  std::ostream& operator<<(std::ostream& out, const E& value) { return out << nameOf(value); } \
  std::istream& operator>>(std::istringstream& in, E& value) {                                 \
    value = FromString<E>(in.str());                                                           \
    return in;                                                                                 \
  }                                                                                            \
  template <>                                                                                  \
  E FromString<E>(const std::string& text) {                                                   \
    return parseName<E>(text);                                                                 \
  }                                                                                            \
  MARKORA_DEFINE_TO_STRING(E)

MARKORA_DEFINE_ENUM_TEXT(BitmapColorType)
MARKORA_DEFINE_ENUM_TEXT(HorizontalAlignment)
MARKORA_DEFINE_ENUM_TEXT(VerticalAlignment)
MARKORA_DEFINE_ENUM_TEXT(PageNumberLocation)

// ---- Primitive types ----

MARKORA_DEFINE_TO_STRING(unsigned char)  // the byte itself, not its number
MARKORA_DEFINE_TO_STRING(int)
MARKORA_DEFINE_TO_STRING(long long)
MARKORA_DEFINE_TO_STRING(bool)  // "1" or "0"
MARKORA_DEFINE_TO_STRING(std::string)
MARKORA_DEFINE_TO_STRING(std::shared_ptr<InterfaceBrokers>)  // the held address

// Default float output, %g with precision 6: number_text's characters, the stream's own, made
// without the stream's conversion through the C library.
template <>
std::string ToString<double>(const double& value) {
  char room[number_text::kRoom];
  return std::string(number_text::anyDouble(room, value));
}

// ---- Records ----

std::string Box::toString() const {
  RecordText out;
  out << "Box"
      << "; min_x=" << getMinX() << "; min_y=" << getMinY() << "; max_x=" << getMaxX()
      << "; max_y=" << getMaxY();
  return out.str();
}

std::string TextParams::toString() const {
  RecordText out;
  out << "TextParams"
      << "; text=" << getText() << "; text_box=" << getTextBox()
      << "; vertical_alignment=" << getVerticalAlignment()
      << "; horizontal_alignment=" << getHorizontalAlignment() << "; font=" << getFont()
      << "; font_size=" << getFontSize();
  return out.str();
}

std::string PageNumberSettings::toString() const {
  RecordText out;
  out << "PageNumberSettings"
      << "; starting_number=" << getStartingNumber() << "; location=" << getLocation()
      << "; prefix=" << getPrefix() << "; suffix=" << getSuffix();
  // Presence first, so rendering never makes the getters' fatal report.
  if (hasFont()) {
    out << "; font=" << getFont();
  } else {
    out << "; font='none'";
  }
  if (hasFontSize()) {
    out << "; font_size=" << getFontSize();
  } else {
    out << "; font_size='none'";
  }
  return out.str();
}

// The whole text through the string inserter: the caller's width applies once to all of it.
// ToString is the text itself; a second stream around it would only copy it.
#define MARKORA_DEFINE_RECORD_TEXT(Record)                           \
  std::ostream& operator<<(std::ostream& out, const Record& value) { \
    return out << value.toString();                                  \
  }                                                                  \
  template <>                                                        \
  std::string ToString<Record>(const Record& value) {                \
    return value.toString();                                         \
  }

MARKORA_DEFINE_RECORD_TEXT(Box)
MARKORA_DEFINE_RECORD_TEXT(TextParams)
MARKORA_DEFINE_RECORD_TEXT(PageNumberSettings)

}  // namespace velt::iface::markora
