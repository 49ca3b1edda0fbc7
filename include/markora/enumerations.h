// The four enumerations of the interface, with their names printed and parsed.
//
// A variable of each type may hold any 32-bit value, not only an enumerator: such a value
// prints as the fallback text "unknown <Type>". A text that names no enumerator is reported
// through the diagnostic log and parses as the enumerator 0.
#ifndef MARKORA_ENUMERATIONS_H
#define MARKORA_ENUMERATIONS_H

#include <markora/markora_export.h>
#include <markora/text.h>

#include <iosfwd>
#include <string>

namespace velt::iface::markora {

enum BitmapColorType : int {
  BITMAPCOLORTYPE_WHITE = 0,
  BITMAPCOLORTYPE_GRAYSCALE = 1,
  BITMAPCOLORTYPE_CMYK = 2,
};

enum HorizontalAlignment : int {
  HORIZONTALALIGNMENT_LEFT = 0,
  HORIZONTALALIGNMENT_CENTER = 1,
  HORIZONTALALIGNMENT_RIGHT = 2,
};

enum VerticalAlignment : int {
  VERTICALALIGNMENT_TOP = 0,
  VERTICALALIGNMENT_MIDDLE = 1,
  VERTICALALIGNMENT_BOTTOM = 2,
};

enum PageNumberLocation : int {
  PAGENUMBERLOCATION_TOP_LEFT = 0,
  PAGENUMBERLOCATION_TOP_CENTER = 1,
  PAGENUMBERLOCATION_TOP_RIGHT = 2,
  PAGENUMBERLOCATION_BOTTOM_LEFT = 3,
  PAGENUMBERLOCATION_BOTTOM_CENTER = 4,
  PAGENUMBERLOCATION_BOTTOM_RIGHT = 5,
};

// Writes the name, or the fallback text, through the C-string inserter: the stream's width,
// fill and adjustment apply to the whole name.
MARKORA_EXPORT std::ostream& operator<<(std::ostream& out, const BitmapColorType& value);
MARKORA_EXPORT std::ostream& operator<<(std::ostream& out, const HorizontalAlignment& value);
MARKORA_EXPORT std::ostream& operator<<(std::ostream& out, const VerticalAlignment& value);
MARKORA_EXPORT std::ostream& operator<<(std::ostream& out, const PageNumberLocation& value);

// Parses the stream's whole text, as str() gives it, however much was read already. The
// stream's position and state are left as they were, also when the text names nothing.
MARKORA_EXPORT std::istream& operator>>(std::istringstream& in, BitmapColorType& value);
MARKORA_EXPORT std::istream& operator>>(std::istringstream& in, HorizontalAlignment& value);
MARKORA_EXPORT std::istream& operator>>(std::istringstream& in, VerticalAlignment& value);
MARKORA_EXPORT std::istream& operator>>(std::istringstream& in, PageNumberLocation& value);

template <>
MARKORA_EXPORT std::string ToString<BitmapColorType>(const BitmapColorType& value);
template <>
MARKORA_EXPORT std::string ToString<HorizontalAlignment>(const HorizontalAlignment& value);
template <>
MARKORA_EXPORT std::string ToString<VerticalAlignment>(const VerticalAlignment& value);
template <>
MARKORA_EXPORT std::string ToString<PageNumberLocation>(const PageNumberLocation& value);

// Exact, case-sensitive, whole-string match of a name.
template <>
MARKORA_EXPORT BitmapColorType FromString<BitmapColorType>(const std::string& text);
template <>
MARKORA_EXPORT HorizontalAlignment FromString<HorizontalAlignment>(const std::string& text);
template <>
MARKORA_EXPORT VerticalAlignment FromString<VerticalAlignment>(const std::string& text);
template <>
MARKORA_EXPORT PageNumberLocation FromString<PageNumberLocation>(const std::string& text);

}  // namespace velt::iface::markora

#endif  // MARKORA_ENUMERATIONS_H
