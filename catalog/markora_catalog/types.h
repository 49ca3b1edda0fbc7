// Every type of the interface described once, for everything around the library: the tool,
// the tests, the fuzzers and the benchmarks learn names, fields in wire order, enumerators and
// marshallers from here. The library itself is written out in full and never reads it.
//
// A record's description is a tuple of fields in wire order, each with its label (as the text
// form spells it), its wire kind, the record's getter and setter for it and a line for help
// texts. An optional field also has its presence test and its clearing; on the wire it is a
// presence byte, then its value unless that byte is 00. A nested record is described by its
// own entry.
#ifndef MARKORA_CATALOG_TYPES_H
#define MARKORA_CATALOG_TYPES_H

#include <markora/markora.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace markora_catalog {

namespace mk = velt::iface::markora;

template <typename T>
struct TypeTag {
  using type = T;
};

template <typename... Ts>
struct TypeList {
  // The list as another variadic template: TypeList<...>::As<testing::Types>.
  template <template <typename...> class To>
  using As = To<Ts...>;
};

enum class WireKind {
  integer,      // an int: the runtime's IntMarshaller
  real,         // a double: the runtime's DoubleMarshaller
  string,       // a std::string: the runtime's StringMarshaller
  enumeration,  // 4 bytes, the signed value least significant first
  record,       // a nested record, its fields in place
  optional,     // a presence byte (00 absent, anything else present), then the value if present
};

// The wire kind a value of type V has; a field's declared kind is held to it at compile time.
template <typename V>
constexpr WireKind kindOf() {
  if constexpr (std::is_same_v<V, int>) {
    return WireKind::integer;
  } else if constexpr (std::is_same_v<V, double>) {
    return WireKind::real;
  } else if constexpr (std::is_same_v<V, std::string>) {
    return WireKind::string;
  } else if constexpr (std::is_enum_v<V>) {
    return WireKind::enumeration;
  } else {
    return WireKind::record;
  }
}

constexpr std::string_view kindName(WireKind kind) {
  switch (kind) {
    case WireKind::integer:
      return "int";
    case WireKind::real:
      return "double";
    case WireKind::string:
      return "string";
    case WireKind::enumeration:
      return "enumeration";
    case WireKind::record:
      return "record";
    case WireKind::optional:
      return "optional";
  }
  return "?";
}

// One field of record R holding a V. value_kind is the kind of V on the wire; kind is that,
// or optional for a field behind a presence byte.
template <typename R, typename V, WireKind Kind, bool Optional>
struct Field {
  using Record = R;
  using Value = V;
  static constexpr WireKind value_kind = Kind;
  static constexpr bool optional = Optional;
  static constexpr WireKind kind = Optional ? WireKind::optional : Kind;

  std::string_view label;        // "font_size"
  std::string_view description;  // "the font size", for help texts
  V (R::*getter)() const;
  void (R::*setter)(V);
  bool (R::*presence)() const = nullptr;  // an optional field's has...
  void (R::*clearer)() = nullptr;         // an optional field's clear...

  V get(const R& record) const { return (record.*getter)(); }
  void set(R& record, V value) const { (record.*setter)(std::move(value)); }
  // Always true for a field that is not optional.
  bool present(const R& record) const {
    if constexpr (Optional) {
      return (record.*presence)();
    } else {
      static_cast<void>(record);
      return true;
    }
  }
  void clear(R& record) const {
    static_assert(Optional, "only an optional field is cleared");
    (record.*clearer)();
  }
};

template <WireKind Kind, typename R, typename V>
constexpr Field<R, V, Kind, false> field(std::string_view label, V (R::*getter)() const,
                                         void (R::*setter)(V), std::string_view description) {
  static_assert(Kind == kindOf<V>(), "the wire kind differs from the type the getter returns");
  return {label, description, getter, setter};
}

template <WireKind Kind, typename R, typename V>
constexpr Field<R, V, Kind, true> optionalField(std::string_view label,
                                                bool (R::*presence)() const,
                                                V (R::*getter)() const, void (R::*setter)(V),
                                                void (R::*clearer)(),
                                                std::string_view description) {
  static_assert(Kind == kindOf<V>(), "the wire kind differs from the type the getter returns");
  return {label, description, getter, setter, presence, clearer};
}

template <typename E>
struct Enumerator {
  E value;
  std::string_view name;
};

// {mk::NAME, "NAME"}: an enumerator spelled once, as the library names it.
#define MARKORA_CATALOG_ENUMERATOR(name) \
  { ::velt::iface::markora::name, #name }

// The description of T: name, a line of what it is, Marshaller, and fields (a record) or
// enumerators (an enumeration). Only the types below have one.
template <typename T>
struct Describe;

// ---- Enumerations ----

template <>
struct Describe<mk::BitmapColorType> {
  static constexpr std::string_view name = "BitmapColorType";
  static constexpr std::string_view summary = "the colours a bitmap holds";
  using Marshaller = mk::BitmapColorTypeMarshaller;
  static constexpr Enumerator<mk::BitmapColorType> enumerators[] = {
      MARKORA_CATALOG_ENUMERATOR(BITMAPCOLORTYPE_WHITE),
      MARKORA_CATALOG_ENUMERATOR(BITMAPCOLORTYPE_GRAYSCALE),
      MARKORA_CATALOG_ENUMERATOR(BITMAPCOLORTYPE_CMYK),
  };
};

template <>
struct Describe<mk::HorizontalAlignment> {
  static constexpr std::string_view name = "HorizontalAlignment";
  static constexpr std::string_view summary = "where a text lies across its box";
  using Marshaller = mk::HorizontalAlignmentMarshaller;
  static constexpr Enumerator<mk::HorizontalAlignment> enumerators[] = {
      MARKORA_CATALOG_ENUMERATOR(HORIZONTALALIGNMENT_LEFT),
      MARKORA_CATALOG_ENUMERATOR(HORIZONTALALIGNMENT_CENTER),
      MARKORA_CATALOG_ENUMERATOR(HORIZONTALALIGNMENT_RIGHT),
  };
};

template <>
struct Describe<mk::VerticalAlignment> {
  static constexpr std::string_view name = "VerticalAlignment";
  static constexpr std::string_view summary = "where a text lies up and down its box";
  using Marshaller = mk::VerticalAlignmentMarshaller;
  static constexpr Enumerator<mk::VerticalAlignment> enumerators[] = {
      MARKORA_CATALOG_ENUMERATOR(VERTICALALIGNMENT_TOP),
      MARKORA_CATALOG_ENUMERATOR(VERTICALALIGNMENT_MIDDLE),
      MARKORA_CATALOG_ENUMERATOR(VERTICALALIGNMENT_BOTTOM),
  };
};

template <>
struct Describe<mk::PageNumberLocation> {
  static constexpr std::string_view name = "PageNumberLocation";
  static constexpr std::string_view summary = "where on a page its number goes";
  using Marshaller = mk::PageNumberLocationMarshaller;
  static constexpr Enumerator<mk::PageNumberLocation> enumerators[] = {
      MARKORA_CATALOG_ENUMERATOR(PAGENUMBERLOCATION_TOP_LEFT),
      MARKORA_CATALOG_ENUMERATOR(PAGENUMBERLOCATION_TOP_CENTER),
      MARKORA_CATALOG_ENUMERATOR(PAGENUMBERLOCATION_TOP_RIGHT),
      MARKORA_CATALOG_ENUMERATOR(PAGENUMBERLOCATION_BOTTOM_LEFT),
      MARKORA_CATALOG_ENUMERATOR(PAGENUMBERLOCATION_BOTTOM_CENTER),
      MARKORA_CATALOG_ENUMERATOR(PAGENUMBERLOCATION_BOTTOM_RIGHT),
  };
};

#undef MARKORA_CATALOG_ENUMERATOR

// ---- Records, fields in wire order ----

template <>
struct Describe<mk::Box> {
  static constexpr std::string_view name = "Box";
  static constexpr std::string_view summary = "a rectangle of four doubles";
  using Marshaller = mk::BoxMarshaller;
  using B = mk::Box;
  static constexpr auto fields = std::make_tuple(
      field<WireKind::real>("min_x", &B::getMinX, &B::setMinX, "smallest X coordinate"),
      field<WireKind::real>("min_y", &B::getMinY, &B::setMinY, "smallest Y coordinate"),
      field<WireKind::real>("max_x", &B::getMaxX, &B::setMaxX, "largest X coordinate"),
      field<WireKind::real>("max_y", &B::getMaxY, &B::setMaxY, "largest Y coordinate"));
};

template <>
struct Describe<mk::TextParams> {
  static constexpr std::string_view name = "TextParams";
  static constexpr std::string_view summary = "a text and how it is drawn";
  using Marshaller = mk::TextParamsMarshaller;
  using P = mk::TextParams;
  static constexpr auto fields = std::make_tuple(
      field<WireKind::string>("text", &P::getText, &P::setText, "the text"),
      field<WireKind::record>("text_box", &P::getTextBox, &P::setTextBox,
                              "the box the text is placed in"),
      field<WireKind::enumeration>("vertical_alignment", &P::getVerticalAlignment,
                                   &P::setVerticalAlignment, "vertical alignment"),
      field<WireKind::enumeration>("horizontal_alignment", &P::getHorizontalAlignment,
                                   &P::setHorizontalAlignment, "horizontal alignment"),
      field<WireKind::string>("font", &P::getFont, &P::setFont, "the font"),
      field<WireKind::integer>("font_size", &P::getFontSize, &P::setFontSize, "the font size"));
};

template <>
struct Describe<mk::PageNumberSettings> {
  static constexpr std::string_view name = "PageNumberSettings";
  static constexpr std::string_view summary = "how a page's number is written";
  using Marshaller = mk::PageNumberSettingsMarshaller;
  using S = mk::PageNumberSettings;
  static constexpr auto fields = std::make_tuple(
      field<WireKind::integer>("starting_number", &S::getStartingNumber, &S::setStartingNumber,
                               "the number of the first page"),
      field<WireKind::enumeration>("location", &S::getLocation, &S::setLocation,
                                   "where the number goes"),
      field<WireKind::string>("prefix", &S::getPrefix, &S::setPrefix, "text before the number"),
      field<WireKind::string>("suffix", &S::getSuffix, &S::setSuffix, "text after the number"),
      optionalField<WireKind::string>("font", &S::hasFont, &S::getFont, &S::setFont,
                                      &S::clearFont, "the font"),
      optionalField<WireKind::integer>("font_size", &S::hasFontSize, &S::getFontSize,
                                       &S::setFontSize, &S::clearFontSize, "the font size"));
};

// ---- The type list ----

// Every type, records first, in the order messages and help texts list them.
using AllTypes =
    TypeList<mk::Box, mk::TextParams, mk::PageNumberSettings, mk::BitmapColorType,
             mk::HorizontalAlignment, mk::VerticalAlignment, mk::PageNumberLocation>;

template <typename T>
inline constexpr bool is_enumeration = std::is_enum_v<T>;
template <typename T>
inline constexpr bool is_record = !std::is_enum_v<T>;

namespace detail {

template <template <typename> class Keep, typename List, typename... Kept>
struct Filter;
template <template <typename> class Keep, typename... Kept>
struct Filter<Keep, TypeList<>, Kept...> {
  using type = TypeList<Kept...>;
};
template <template <typename> class Keep, typename T, typename... Rest, typename... Kept>
struct Filter<Keep, TypeList<T, Rest...>, Kept...> {
  using type = std::conditional_t<Keep<T>::value,
                                  typename Filter<Keep, TypeList<Rest...>, Kept..., T>::type,
                                  typename Filter<Keep, TypeList<Rest...>, Kept...>::type>;
};

template <typename T>
struct IsRecord : std::bool_constant<is_record<T>> {};
template <typename T>
struct IsEnumeration : std::bool_constant<is_enumeration<T>> {};

template <typename... Ts, typename Visit>
void visitEach(TypeList<Ts...>, Visit&& visit) {
  (visit(TypeTag<Ts>{}), ...);
}

}  // namespace detail

using Records = typename detail::Filter<detail::IsRecord, AllTypes>::type;
using Enumerations = typename detail::Filter<detail::IsEnumeration, AllTypes>::type;

// Calls visit(TypeTag<T>{}) for every type T, in the order of AllTypes.
template <typename Visit>
void forEachType(Visit&& visit) {
  detail::visitEach(AllTypes{}, visit);
}
template <typename Visit>
void forEachRecord(Visit&& visit) {
  detail::visitEach(Records{}, visit);
}
template <typename Visit>
void forEachEnumeration(Visit&& visit) {
  detail::visitEach(Enumerations{}, visit);
}

// Calls visit(TypeTag<T>{}) for the type named name; false when no type has that name.
template <typename Visit>
bool visitTypeNamed(std::string_view name, Visit&& visit) {
  bool found = false;
  forEachType([&](auto tag) {
    if (!found && name == Describe<typename decltype(tag)::type>::name) {
      found = true;
      visit(tag);
    }
  });
  return found;
}

template <typename T>
constexpr std::string_view nameOf() {
  return Describe<T>::name;
}

// What a T is, for help texts: "a rectangle of four doubles".
template <typename T>
constexpr std::string_view summaryOf() {
  return Describe<T>::summary;
}

// Every type's name, or every enumeration's, in the order of AllTypes.
inline std::vector<std::string> typeNameList(bool enumerations_only = false) {
  std::vector<std::string> names;
  forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    if (!enumerations_only || is_enumeration<T>) {
      names.emplace_back(Describe<T>::name);
    }
  });
  return names;
}

// "Box, TextParams, ...": every type's name, or every enumeration's.
inline std::string typeNames(bool enumerations_only = false) {
  std::string names;
  for (const std::string& name : typeNameList(enumerations_only)) {
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

// Calls visit(field) for every field of record R, in wire order.
template <typename R, typename Visit>
void forEachField(Visit&& visit) {
  std::apply([&](const auto&... fields) { (visit(fields), ...); }, Describe<R>::fields);
}

template <typename R>
constexpr std::size_t fieldCount() {
  return std::tuple_size_v<std::decay_t<decltype(Describe<R>::fields)>>;
}

// The enumerators of E, in the order of their values.
template <typename E>
constexpr const auto& enumeratorsOf() {
  return Describe<E>::enumerators;
}

template <typename E>
constexpr int enumeratorCount() {
  return static_cast<int>(std::size(Describe<E>::enumerators));
}

}  // namespace markora_catalog

#endif  // MARKORA_CATALOG_TYPES_H
