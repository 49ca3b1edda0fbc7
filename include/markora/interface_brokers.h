// The brokers object that the record marshallers pass along to nested records.
#ifndef MARKORA_INTERFACE_BROKERS_H
#define MARKORA_INTERFACE_BROKERS_H

#include <markora/markora_export.h>

#include <memory>

namespace velt::iface::markora {

// Holds nothing; always held through a std::shared_ptr.
struct InterfaceBrokers {};

// A new, empty brokers object; the returned pointer is its only owner.
MARKORA_EXPORT std::shared_ptr<InterfaceBrokers> MakeInterfaceBrokers();

}  // namespace velt::iface::markora

#endif  // MARKORA_INTERFACE_BROKERS_H
