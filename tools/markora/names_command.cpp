// markora names: the enumerators of each enumeration with their numbers.
#include "command_parsing.h"

#include "suggestion.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <algorithm>
#include <string>
#include <vector>

namespace markora_tool {

// The operand is checked before anything is written, so an unknown name ends in a UsageError
// without a partial listing. An empty operand selects every enumeration; any other must match a
// name exactly, case included.
void namesBody(const Command& /*command*/, const Parsed& parsed, const ToolStreams& streams) {
  const std::string only = parsed.operand(0);
  const std::vector<std::string> names = catalog::typeNameList(true);
  if (!only.empty() && std::find(names.begin(), names.end(), only) == names.end()) {
    throw UsageError(
        "unknown enumeration '" + escapeControls(only) + "'" +
        didYouMean(only, names, "; the enumerations are " + catalog::typeNames(true)));
  }
  // Puts the blank line between blocks only, none before the first.
  bool first = true;
  catalog::forEachEnumeration([&](auto tag) {
    using E = typename decltype(tag)::type;
    if (only.empty() || only == catalog::nameOf<E>()) {
      streams.output << (first ? "" : "\n") << catalog::nameOf<E>() << '\n';
      first = false;
      for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
        // The cast gives the number even for a scoped enumeration, which does not convert to int
        // by itself.
        streams.output << "  " << static_cast<int>(enumerator.value) << "  " << enumerator.name
                       << '\n';
      }
    }
  });
}

}  // namespace markora_tool
