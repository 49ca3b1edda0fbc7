// Command-line text turned into values: numbers, enumerators and whole records for encode.
// Every function throws UsageError with a message that names the argument, what it expects
// and what it was given.
#ifndef MARKORA_TOOL_VALUE_ARGUMENTS_H
#define MARKORA_TOOL_VALUE_ARGUMENTS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace markora_tool {

// A signed 32-bit number in decimal, with an optional sign.
int parseInt32(const std::string& argument, const std::string& text);
// A number as C++ reads a double without a locale ("0.5", "-1e3", "inf", "nan").
double parseDouble(const std::string& argument, const std::string& text);
// A count in decimal, 0 or more.
std::uint64_t parseCount(const std::string& argument, const std::string& text);

// An enumerator's name, parsed by the library's FromString, or any signed 32-bit number. A
// name that is none is reported by the library through its log, as always; it is an error
// here, not the enumerator 0 that FromString then yields.
template <typename E>
E parseEnumeration(const std::string& argument, const std::string& text);

// One field of a record as an option of encode: --label-with-dashes VALUE_NAME.
struct FieldOption {
  std::string label;  // the field's label in the text form, "font_size"
  std::string value_name;
  std::string description;
};

// "--font-size" for "font_size".
std::string optionName(const std::string& label);

// The options of T's fields, in declaration order (none for an enumeration).
template <typename T>
std::vector<FieldOption> fieldOptionsOf();

// T as default-constructed, with each field given (by label) parsed and stored through its
// setter. A field left out keeps its default; an optional field left out stays absent.
template <typename T>
T valueFromFields(const std::map<std::string, std::string>& given);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_VALUE_ARGUMENTS_H
