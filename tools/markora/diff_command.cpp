// markora diff: two captures compared value by value.
#include "command_parsing.h"

#include "out_of_memory.h"
#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"
#include "capture_diff.h"
#include "decoder.h"
#include "platform_io.h"
#include "value_arguments.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace markora_tool {

void diffCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                 CommandPath& /*path*/, const OutOfMemoryWatch& watch) {
  CLI::App app("Compare two captures value by value: each value that differs, with its first "
               "differing field and that field's offset in each, then the values one has and "
               "the other lacks",
               "markora diff");
  app.allow_extras();
  app.footer(kDiffExitCodes);
  std::string type;
  std::string first;
  std::string second;
  std::string max_length;
  bool force = false;
  app.add_option("TYPE", type, "the type of every value: " + catalog::typeNames())
      ->required()
      ->type_name("");
  app.add_option("A", first, "the first capture (-: standard input)")->required()->type_name("");
  app.add_option("B", second, "the second capture (-: standard input)")
      ->required()
      ->type_name("");
  const CLI::Option* max_length_option =
      app.add_option("--max-length", max_length,
                     "the most bytes a length prefix may say (default " +
                         std::to_string(kDefaultMaxLength) + "); one that says more is damage")
          ->type_name("N");
  app.add_flag("--force", force, "read the bytes also where they come from a terminal");
  if (!parseFlat(app, arguments, operands_only, {"--max-length"}, streams, watch)) {
    return;
  }
  refuseExtras(app);
  checkType(type);
  std::uint64_t limit = kDefaultMaxLength;
  if (max_length_option->count() != 0) {
    limit = parseCount("--max-length", unmarked(max_length));
  }
  if (first == "-" && second == "-") {
    throw UsageError("A and B are both standard input, which can be read once");
  }
  const auto open = [&](const std::string& name) -> std::optional<DescriptorSource> {
    if (name == "-") {
      return std::nullopt;
    }
    return DescriptorSource::open(name);
  };
  std::optional<DescriptorSource> a = open(first);
  std::optional<DescriptorSource> b = open(second);
  const auto shown = [](const std::string& name) {
    return name == "-" ? std::string("standard input") : escapeControls(name);
  };
  refuseTerminalInput(a ? *a : streams.input, shown(first), force);
  refuseTerminalInput(b ? *b : streams.input, shown(second), force);
  const bool differ = diffCaptures(type, Capture{a ? *a : streams.input, shown(first)},
                                   Capture{b ? *b : streams.input, shown(second)},
                                   streams.output, limit);
  if (differ) {
    throw ToolError(kExitDamagedInput, shown(first) + " and " + shown(second) + " differ");
  }
}

}  // namespace markora_tool
