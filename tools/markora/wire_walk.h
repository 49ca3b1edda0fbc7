// The one walk of the wire form: where each item of a value lies, its kind, its path of
// labels, and whether its bytes can be a canonical value, read from the bytes alone (nothing
// copied or decoded). It decides where a value ends, what damage is, whether a candidate past
// damage is canonical, and it is the sequence of regions a reader of a capture sees.
#ifndef MARKORA_TOOL_WIRE_WALK_H
#define MARKORA_TOOL_WIRE_WALK_H

#include "text_display.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace markora_tool {

namespace catalog = markora_catalog;

// One item of a type's wire form: a field, or the presence byte of an optional one.
struct WireItem {
  std::string path;         // text_box.min_x; "font presence" for an optional's byte
  catalog::WireKind kind;   // integer, real, string, enumeration, or optional: a presence byte
  std::size_t guarded = 0;  // a presence byte: the items after it that stand for its value
  // An enumeration: appends the name and number of the value in stream, read by the
  // enumeration's marshaller, for the annotated view.
  void (*show_enumeration)(std::string& shown, const catalog::Stream& stream,
                           const catalog::WireContext& context, LibraryText& text) = nullptr;
  // An enumeration: the value in stream, its number in number and its name returned (empty
  // for a number no enumerator has), for the regions' JSON.
  std::string_view (*read_enumerator)(const catalog::Stream& stream,
                                      const catalog::WireContext& context,
                                      int& number) = nullptr;
  // An enumeration: whether a number names one of its enumerators.
  bool (*names_enumerator)(int number) = nullptr;
  // An enumeration: calls name(number, name) for each of its enumerators.
  void (*each_enumerator)(void (*name)(void* context, int number, std::string_view name),
                          void* context) = nullptr;
};

// A type's items in wire order, nested records flattened.
using WireLayout = std::vector<WireItem>;

enum class RegionStatus {
  ok,
  not_canonical,  // a presence byte other than 00 and 01: read as present, written back as 01
  truncated,      // the input ends inside the item
  bad_length,     // a length prefix beyond --max-length
};

const char* statusName(RegionStatus status);

struct Region {
  std::size_t item = 0;      // index in the layout
  std::uint64_t offset = 0;  // from the first byte walked
  std::uint64_t length = 0;  // its bytes: all of them, or those there are
  RegionStatus status = RegionStatus::ok;
  std::uint64_t needs = 0;  // bytes the item needs: its size, or its prefix and what it says
  std::uint64_t says = 0;   // what a length prefix says, when it is there whole
  bool prefix_whole = false;
};

struct Walk {
  RegionStatus status = RegionStatus::ok;  // the first status other than ok, or ok
  std::uint64_t consumed = 0;              // bytes of the whole items
  std::uint64_t at_least = 0;              // truncated: the fewest bytes the value needs
  std::size_t bad = 0;                     // truncated or bad_length: the index of that region
  std::vector<Region> regions;
};

// The layout of T, made once.
template <typename T>
const WireLayout& layoutOf();

// Walks one value of the layout from the first of size bytes at data, into walk (its storage
// reused). Stops at the first truncated or bad_length item; a not_canonical one goes on.
// From the item first_item on, where the bytes hold only the rest of a value.
void walkValue(const WireLayout& layout, const unsigned char* data, std::size_t size,
               std::uint64_t max_length, Walk& walk, std::size_t first_item = 0);

// Which stretches of some bytes are plausible texts (UTF-8 without control characters), each
// answered in constant time once built over the bytes in linear time: the values that a
// resync weighs at every offset may each hold a long text.
class PlausibleTexts {
 public:
  void build(const unsigned char* data, std::size_t size);
  // Whether the size bytes at text, within those built over, are plausible text.
  bool holds(const unsigned char* text, std::size_t size) const;

 private:
  const unsigned char* data_ = nullptr;
  // Where the UTF-8 sequences that follow each other from each offset first fail.
  std::vector<std::size_t> reach_;
};

// Whether a whole value, walked at data, looks like one a program sends: its enumerations name
// enumerators, its texts are UTF-8 without control characters, its doubles are finite and of
// ordinary size (0, or between 1e-6 and 1e9 either way). Only where to go on past damage is
// chosen by it, never what a value is. texts, where given, holds the value's bytes.
bool plausible(const WireLayout& layout, const Walk& walk, const unsigned char* data,
               const PlausibleTexts* texts = nullptr);
// The first region of the walk that is not plausible so, or nullptr.
const Region* implausibleRegion(const WireLayout& layout, const Walk& walk,
                                const unsigned char* data,
                                const PlausibleTexts* texts = nullptr);

// "needs 8 bytes, 4 are left"; "says 1000 bytes, 3 are left after it"; "says 2147483647
// bytes, beyond --max-length 67108864": what the region needed and what was there.
std::string regionMessage(const Region& region, std::size_t left, std::uint64_t max_length);

namespace detail {

void appendItems(WireLayout& layout, const std::string& prefix, catalog::WireKind kind);

template <typename V>
void appendLayout(WireLayout& layout, const std::string& path);

template <typename R>
void appendRecord(WireLayout& layout, const std::string& prefix) {
  catalog::forEachField<R>([&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    const std::string path = prefix + std::string(field.label);
    if constexpr (F::optional) {
      const std::size_t presence = layout.size();
      layout.push_back({path + " presence", catalog::WireKind::optional, 0});
      appendLayout<typename F::Value>(layout, path);
      layout[presence].guarded = layout.size() - presence - 1;
    } else {
      appendLayout<typename F::Value>(layout, path);
    }
  });
}

// "VERTICALALIGNMENT_MIDDLE (1)"
template <typename E>
void showEnumeration(std::string& shown, const catalog::Stream& stream,
                     const catalog::WireContext& context, LibraryText& text) {
  const E value = catalog::Wire<E>::decode(stream, context);
  text.append(shown, value);
  shown += " (";
  text.append(shown, static_cast<int>(value));
  shown += ')';
}

template <typename E>
std::string_view readEnumerator(const catalog::Stream& stream,
                                const catalog::WireContext& context, int& number) {
  const E value = catalog::Wire<E>::decode(stream, context);
  number = static_cast<int>(value);
  for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
    if (enumerator.value == value) {
      return enumerator.name;
    }
  }
  return {};
}

template <typename E>
bool namesEnumerator(int number) {
  for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
    if (static_cast<int>(enumerator.value) == number) {
      return true;
    }
  }
  return false;
}

template <typename E>
void eachEnumerator(void (*name)(void* context, int number, std::string_view name),
                    void* context) {
  for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
    name(context, static_cast<int>(enumerator.value), enumerator.name);
  }
}

template <typename V>
void appendLayout(WireLayout& layout, const std::string& path) {
  if constexpr (catalog::kindOf<V>() == catalog::WireKind::record) {
    appendRecord<V>(layout, path + ".");
  } else if constexpr (catalog::kindOf<V>() == catalog::WireKind::enumeration) {
    layout.push_back(WireItem{path, catalog::WireKind::enumeration, 0, &showEnumeration<V>,
                              &readEnumerator<V>, &namesEnumerator<V>, &eachEnumerator<V>});
  } else {
    layout.push_back({path, catalog::kindOf<V>(), 0});
  }
}

}  // namespace detail

namespace detail {

template <typename T>
WireLayout makeLayout() {
  WireLayout made;
  if constexpr (catalog::is_enumeration<T>) {
    made.push_back(WireItem{"value", catalog::WireKind::enumeration, 0, &showEnumeration<T>,
                            &readEnumerator<T>, &namesEnumerator<T>, &eachEnumerator<T>});
  } else {
    appendRecord<T>(made, "");
  }
  return made;
}

}  // namespace detail

template <typename T>
const WireLayout& layoutOf() {
  static const WireLayout layout = detail::makeLayout<T>();
  return layout;
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_WIRE_WALK_H
