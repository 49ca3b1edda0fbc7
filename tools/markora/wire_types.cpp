/*
 * Joins the type names in the order forEachWireType visits them.
 */
#include "wire_types.h"

namespace markora_tool {

std::string wireTypeNames(bool enumerations_only) {
  std::string names;
  forEachWireType([&](auto tag) {
    using Wire = WireType<typename decltype(tag)::type>;
    if (enumerations_only && !Wire::is_enumeration) {
      // Ends only this type's visit; the later types still get theirs.
      return;
    }
    if (!names.empty()) {
      names += ", ";
    }
    names += Wire::name;
  });
  return names;
}

}  // namespace markora_tool
