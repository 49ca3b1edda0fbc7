// The names of an enumeration's enumerators, learnt from the catalog once: the one list that
// messages, suggestions, the help and completion share.
#ifndef MARKORA_TOOL_ENUMERATOR_NAMES_H
#define MARKORA_TOOL_ENUMERATOR_NAMES_H

#include "suggestion.h"

#include <markora_catalog/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace markora_tool {

// E's enumerators' names, in the catalog's order.
template <typename E>
const std::vector<std::string>& enumeratorNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> made;
    for (const auto& enumerator : markora_catalog::enumeratorsOf<E>()) {
      made.emplace_back(enumerator.name);
    }
    return made;
  }();
  return names;
}

template <typename E>
bool isEnumeratorName(std::string_view text) {
  for (const std::string& name : enumeratorNames<E>()) {
    if (name == text) {
      return true;
    }
  }
  return false;
}

// What a message says after "... names no E" of typed: "; did you mean NAME?" for a name
// typed a little wrong, else "; give one of A, B, C, or a 32-bit number".
template <typename E>
std::string enumeratorAdvice(std::string_view typed) {
  const std::vector<std::string>& names = enumeratorNames<E>();
  std::string list = "; give one of ";
  for (const std::string& name : names) {
    list += (&name == names.data() ? "" : ", ") + name;
  }
  return didYouMean(typed, names, list + ", or a 32-bit number");
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_ENUMERATOR_NAMES_H
