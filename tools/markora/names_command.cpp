// markora names: the enumerators of each enumeration with their numbers.
#include "command_parsing.h"

#include "out_of_memory.h"
#include "suggestion.h"
#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"

#include <markora_catalog/types.h>

#include <CLI/CLI.hpp>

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
    std::vector<std::string> names;
    catalog::forEachEnumeration(
        [&](auto tag) { names.emplace_back(catalog::nameOf<typename decltype(tag)::type>()); });
    const std::string nearest = nearestName(only, names);
    throw UsageError("unknown enumeration '" + escapeControls(only) + "'; " +
                     (nearest.empty() ? "the enumerations are " + catalog::typeNames(true)
                                      : "did you mean " + nearest + "?"));
  }
}

}  // namespace

void namesCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                  CommandPath& /*path*/, const OutOfMemoryWatch& watch) {
  if (!operands_only && !arguments.empty() && arguments.front() == "--complete") {
    writeCompletions(Arguments(arguments.begin() + 1, arguments.end()), streams, watch);
    return;
  }
  CLI::App app("List the enumerators of each enumeration with their numbers", "markora names");
  app.allow_extras();
  app.footer(kExitCodes);
  std::string enumeration;
  app.add_option("ENUM", enumeration, "only this one: " + catalog::typeNames(true))
      ->type_name("");
  if (!parseFlat(app, arguments, operands_only, {}, streams, watch)) {
    return;
  }
  refuseExtras(app);
  printNames(streams.output, enumeration);
}

}  // namespace markora_tool
