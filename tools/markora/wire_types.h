// The seven types the tool carries, each with its name and its library marshaller behind one
// shape, so that every command is written once for all of them.
#ifndef MARKORA_TOOL_WIRE_TYPES_H
#define MARKORA_TOOL_WIRE_TYPES_H

#include <markora/markora.h>
#include <tarnex/tarnex.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace markora_tool {

namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;

using Bytes = std::vector<unsigned char>;
using Stream = std::shared_ptr<tx::ByteStream>;

// What a sender or receiver holds besides the stream: the marshallers only pass these on.
struct WireContext {
  std::shared_ptr<tx::ConnectionHandler> handler = std::make_shared<tx::ConnectionHandler>();
  std::shared_ptr<mk::InterfaceBrokers> brokers = mk::MakeInterfaceBrokers();
};

template <typename E, typename Marshaller>
struct EnumerationWire {
  static constexpr bool is_enumeration = true;
  static int sizeOf(E value) { return Marshaller::SizeOf(value); }
  static void encode(const Stream& stream, E value, const WireContext& context) {
    Marshaller::Encode(stream, value, context.handler);
  }
  static E decode(const Stream& stream, const WireContext& context) {
    return Marshaller::Decode(stream, context.handler);
  }
};

template <typename R, typename Marshaller>
struct RecordWire {
  static constexpr bool is_enumeration = false;
  static int sizeOf(const R& value) { return Marshaller::SizeOf(value); }
  static void encode(const Stream& stream, const R& value, const WireContext& context) {
    Marshaller::Encode(stream, value, context.handler, context.brokers);
  }
  static R decode(const Stream& stream, const WireContext& context) {
    return Marshaller::Decode(stream, context.handler, context.brokers);
  }
};

template <typename T>
struct WireType;

template <>
struct WireType<mk::Box> : RecordWire<mk::Box, mk::BoxMarshaller> {
  static constexpr const char* name = "Box";
};
template <>
struct WireType<mk::TextParams> : RecordWire<mk::TextParams, mk::TextParamsMarshaller> {
  static constexpr const char* name = "TextParams";
};
template <>
struct WireType<mk::PageNumberSettings>
    : RecordWire<mk::PageNumberSettings, mk::PageNumberSettingsMarshaller> {
  static constexpr const char* name = "PageNumberSettings";
};
template <>
struct WireType<mk::BitmapColorType>
    : EnumerationWire<mk::BitmapColorType, mk::BitmapColorTypeMarshaller> {
  static constexpr const char* name = "BitmapColorType";
};
template <>
struct WireType<mk::HorizontalAlignment>
    : EnumerationWire<mk::HorizontalAlignment, mk::HorizontalAlignmentMarshaller> {
  static constexpr const char* name = "HorizontalAlignment";
};
template <>
struct WireType<mk::VerticalAlignment>
    : EnumerationWire<mk::VerticalAlignment, mk::VerticalAlignmentMarshaller> {
  static constexpr const char* name = "VerticalAlignment";
};
template <>
struct WireType<mk::PageNumberLocation>
    : EnumerationWire<mk::PageNumberLocation, mk::PageNumberLocationMarshaller> {
  static constexpr const char* name = "PageNumberLocation";
};

// The wire form of one value, as the library's Encode writes it.
template <typename T>
Bytes wireForm(const T& value) {
  const WireContext context;
  const auto stream = std::make_shared<tx::ByteStream>();
  stream->Reserve(static_cast<std::size_t>(WireType<T>::sizeOf(value)));
  WireType<T>::encode(stream, value, context);
  return stream->Bytes();
}

template <typename T>
struct TypeTag {
  using type = T;
};

// Calls visit(TypeTag<T>{}) for every type, records first, in the order the help lists them.
template <typename Visit>
void forEachWireType(Visit&& visit) {
  visit(TypeTag<mk::Box>{});
  visit(TypeTag<mk::TextParams>{});
  visit(TypeTag<mk::PageNumberSettings>{});
  visit(TypeTag<mk::BitmapColorType>{});
  visit(TypeTag<mk::HorizontalAlignment>{});
  visit(TypeTag<mk::VerticalAlignment>{});
  visit(TypeTag<mk::PageNumberLocation>{});
}

// Calls visit(TypeTag<T>{}) for the type named name; false when no type has that name.
template <typename Visit>
bool visitWireType(std::string_view name, Visit&& visit) {
  bool found = false;
  forEachWireType([&](auto tag) {
    if (!found && name == WireType<typename decltype(tag)::type>::name) {
      found = true;
      visit(tag);
    }
  });
  return found;
}

// "Box, TextParams, ...": for messages and help.
std::string wireTypeNames(bool enumerations_only = false);

// The enumerators of E with their numbers, taken from the library's own names: every value
// from 0 up whose name is not the fallback text.
template <typename E>
std::vector<std::pair<int, std::string>> enumeratorsOf() {
  const std::string fallback = mk::ToString(static_cast<E>(-1));
  std::vector<std::pair<int, std::string>> enumerators;
  for (int number = 0;; ++number) {
    std::string name = mk::ToString(static_cast<E>(number));
    if (name == fallback) {
      return enumerators;
    }
    enumerators.emplace_back(number, std::move(name));
  }
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_WIRE_TYPES_H
