// Command-line text turned into values: numbers, enumerators and whole records for encode.
// Every function throws UsageError with a message that names the argument, what it expects
// and what it was given. A record's options and their help come from the catalog's fields, so
// each label is spelled once, there.
#ifndef MARKORA_TOOL_VALUE_ARGUMENTS_H
#define MARKORA_TOOL_VALUE_ARGUMENTS_H

#include "enumerator_names.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace markora_tool {

namespace catalog = markora_catalog;
namespace mk = velt::iface::markora;

// A signed 32-bit number in decimal, with an optional sign.
int parseInt32(const std::string& argument, const std::string& text);
// A number as C++ reads a double without a locale ("0.5", "-1e3", "inf", "nan").
double parseDouble(const std::string& argument, const std::string& text);
// A count in decimal, 0 or more.
std::uint64_t parseCount(const std::string& argument, const std::string& text);

// One field of a record as an option of encode: --label-with-dashes VALUE_NAME.
struct FieldOption {
  std::string label;  // the field's label in the text form, "font_size"
  std::string value_name;
  std::string description;
  std::vector<std::string> values;  // an enumeration's names, which completion offers
};

// "--font-size" for "font_size".
std::string optionName(const std::string& label);

namespace detail {

// Decimal digits, with a sign first where sign_allowed.
bool isDecimal(const std::string& text, bool sign_allowed);

}  // namespace detail

// An enumerator's name, parsed by the library's FromString, or any signed 32-bit number. A
// name is checked against the catalog's enumerators first: the library reports a name that is
// none through its log, in a fatal line that a typo does not deserve, so only a known name
// reaches it. The library still decides: a name it takes for no enumerator is an error too,
// not the enumerator 0 that FromString then yields.
template <typename E>
E parseEnumeration(const std::string& argument, const std::string& text) {
  // Any 32-bit value may travel, so a number is taken as it is.
  if (detail::isDecimal(text, true)) {
    return static_cast<E>(parseInt32(argument, text));
  }
  if (isEnumeratorName<E>(text)) {
    // FromString yields an enumerator only for its own name, whose name is then the text.
    const E value = mk::FromString<E>(text);
    if (mk::ToString(value) == text) {
      return value;
    }
  }
  throw UsageError(argument + ": " + singleQuoted(text) + " names no " +
                   std::string(catalog::nameOf<E>()) + enumeratorAdvice<E>(text));
}

namespace detail {

using catalog::WireKind;

// What the help shows after an option: NUMBER, INT, TEXT, NAME, or a nested record's field
// labels in upper case, separated by commas.
template <typename V>
std::string valueName() {
  constexpr WireKind kind = catalog::kindOf<V>();
  if constexpr (kind == WireKind::real) {
    return "NUMBER";
  } else if constexpr (kind == WireKind::integer) {
    return "INT";
  } else if constexpr (kind == WireKind::string) {
    return "TEXT";
  } else if constexpr (kind == WireKind::enumeration) {
    return "NAME";
  } else {
    std::string names;
    catalog::forEachField<V>([&](const auto& field) {
      names += names.empty() ? "" : ",";
      for (const char c : field.label) {
        names += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      }
    });
    return names;
  }
}

// A value as the help shows a default: "0", "0,0,0,0" for a nested record, a name.
template <typename V>
std::string defaultText(const V& value) {
  if constexpr (catalog::kindOf<V>() == WireKind::record) {
    std::string text;
    catalog::forEachField<V>([&](const auto& field) {
      text += (text.empty() ? "" : ",") + defaultText(field.get(value));
    });
    return text;
  } else {
    return mk::ToString(value);
  }
}

// The field's line of help: its description, then what it is when left out.
template <typename R, typename F>
std::string fieldDescription(const F& field) {
  using V = typename F::Value;
  const std::string what(field.description);
  if constexpr (F::optional) {
    return what + " (absent when left out)";
  } else if constexpr (F::value_kind == WireKind::enumeration) {
    return what + ": a " + std::string(catalog::nameOf<V>()) +
           " name or any 32-bit number (default " + mk::ToString(field.get(R())) + ")";
  } else if constexpr (F::value_kind == WireKind::string) {
    const std::string value = field.get(R());
    return what + " (default " + (value.empty() ? std::string("empty") : singleQuoted(value)) +
           ")";
  } else {
    return what + " (default " + defaultText(field.get(R())) + ")";
  }
}

inline const char* countWord(std::size_t count) {
  static const char* const words[] = {"no",   "one", "two",   "three", "four",
                                      "five", "six", "seven", "eight", "nine"};
  return count < std::size(words) ? words[count] : "several";
}

template <typename V>
V parseValue(const std::string& argument, const std::string& text);

// A nested record: its fields' values in wire order, separated by commas.
template <typename R>
R parseNested(const std::string& argument, const std::string& text) {
  constexpr std::size_t count = catalog::fieldCount<R>();
  R value;
  std::size_t start = 0;
  std::size_t index = 0;
  catalog::forEachField<R>([&](const auto& field) {
    using V = typename std::decay_t<decltype(field)>::Value;
    const std::size_t comma = text.find(',', start);
    const bool last = index + 1 == count;
    if ((comma == std::string::npos) != last) {
      throw UsageError(argument + ": expected " + valueName<R>() + ", " + countWord(count) +
                       " numbers separated by commas, got " + singleQuoted(text));
    }
    const std::string part = text.substr(start, last ? std::string::npos : comma - start);
    field.set(value, parseValue<V>(argument + " " + std::string(field.label), part));
    start = comma + 1;
    ++index;
  });
  return value;
}

template <typename V>
V parseValue(const std::string& argument, const std::string& text) {
  constexpr WireKind kind = catalog::kindOf<V>();
  if constexpr (kind == WireKind::real) {
    return parseDouble(argument, text);
  } else if constexpr (kind == WireKind::integer) {
    return parseInt32(argument, text);
  } else if constexpr (kind == WireKind::string) {
    return text;
  } else if constexpr (kind == WireKind::enumeration) {
    return parseEnumeration<V>(argument, text);
  } else {
    return parseNested<V>(argument, text);
  }
}

}  // namespace detail

// The options of T's fields, in wire order (none for an enumeration).
template <typename T>
std::vector<FieldOption> fieldOptionsOf() {
  std::vector<FieldOption> options;
  if constexpr (catalog::is_record<T>) {
    catalog::forEachField<T>([&](const auto& field) {
      using F = std::decay_t<decltype(field)>;
      using V = typename F::Value;
      std::vector<std::string> values;
      if constexpr (F::value_kind == catalog::WireKind::enumeration) {
        values = enumeratorNames<V>();
      }
      options.push_back({std::string(field.label), detail::valueName<V>(),
                         detail::fieldDescription<T>(field), values});
    });
  }
  return options;
}

// T as default-constructed, with each field given (by label) parsed and stored through its
// setter. A field left out keeps its default; an optional field left out stays absent.
template <typename T>
T valueFromFields(const std::map<std::string, std::string>& given) {
  T value;
  catalog::forEachField<T>([&](const auto& field) {
    using V = typename std::decay_t<decltype(field)>::Value;
    const std::string label(field.label);
    const auto found = given.find(label);
    if (found != given.end()) {
      field.set(value, detail::parseValue<V>(optionName(label), found->second));
    }
  });
  return value;
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_VALUE_ARGUMENTS_H
