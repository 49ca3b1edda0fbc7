// Text forms: ToString of every type of the interface, FromString of the enumeration names.
//
// Each ToString member writes its value with << into a fresh string stream with default
// settings and the classic locale, so the text is the same whatever the host program set up.
// The members for the enumerations and the records are declared beside their types.
#ifndef MARKORA_TEXT_H
#define MARKORA_TEXT_H

#include <markora/interface_brokers.h>
#include <markora/markora_export.h>

#include <memory>
#include <string>

namespace velt::iface::markora {

template <typename T>
std::string ToString(const T& value);

// Parses an enumerator name; defined for the four enumerations only.
template <typename E>
E FromString(const std::string& text);

template <>
MARKORA_EXPORT std::string ToString<unsigned char>(const unsigned char& value);  // the byte
template <>
MARKORA_EXPORT std::string ToString<int>(const int& value);
template <>
MARKORA_EXPORT std::string ToString<long long>(const long long& value);
template <>
MARKORA_EXPORT std::string ToString<double>(const double& value);  // %g, precision 6
template <>
MARKORA_EXPORT std::string ToString<bool>(const bool& value);  // "1" or "0"
template <>
MARKORA_EXPORT std::string ToString<std::string>(const std::string& value);
template <>
MARKORA_EXPORT std::string ToString<std::shared_ptr<InterfaceBrokers>>(
    const std::shared_ptr<InterfaceBrokers>& value);  // the held address

}  // namespace velt::iface::markora

#endif  // MARKORA_TEXT_H
