// markora names: the enumerators of each enumeration with their numbers.
#include "command_parsing.h"

#include "suggestion.h"
#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"

#include <markora_catalog/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace markora_tool {
namespace {

void printNames(std::ostream& out, const std::string& only) {
  bool found = only.empty();
  bool first = true;
  catalog::forEachEnumeration([&](auto tag) {
    using E = typename decltype(tag)::type;
    const std::string_view name = catalog::nameOf<E>();
    if (!only.empty() && only != name) {
      return;
    }
    found = true;
    out << (first ? "" : "\n") << name << '\n';
    first = false;
    for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
      out << "  " << static_cast<int>(enumerator.value) << "  " << enumerator.name << '\n';
    }
  });
  if (!found) {
    throw UsageError("unknown enumeration '" + escapeControls(only) + "'" +
                     didYouMean(only, catalog::typeNameList(true),
                                "; the enumerations are " + catalog::typeNames(true)));
  }
}

}  // namespace

void namesBody(const Command& /*command*/, const Parsed& parsed, const ToolStreams& streams) {
  printNames(streams.output, parsed.operand(0));
}

}  // namespace markora_tool
