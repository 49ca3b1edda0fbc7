// A command's TYPE argument: the catalog's type of that name, or the one message for a name
// that is none.
#ifndef MARKORA_TOOL_TYPE_DISPATCH_H
#define MARKORA_TOOL_TYPE_DISPATCH_H

#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <string>
#include <string_view>

namespace markora_tool {

// "unknown type 'Bx'; the types are Box, TextParams, ..."
UsageError unknownType(std::string_view type);

// Calls visit(TypeTag<T>{}) for the type named type; throws unknownType when there is none.
template <typename Visit>
void visitType(std::string_view type, Visit&& visit) {
  if (!markora_catalog::visitTypeNamed(type, visit)) {
    throw unknownType(type);
  }
}

// Refuses a name that is no type's.
inline void checkType(std::string_view type) {
  visitType(type, [](auto) {});
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_TYPE_DISPATCH_H
