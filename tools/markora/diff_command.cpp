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

#include <cstdint>
#include <optional>
#include <string>

namespace markora_tool {

void diffBody(const Command& /*command*/, const Parsed& parsed, const ToolStreams& streams) {
  const std::string type = parsed.operand(0);
  const std::string first = parsed.operand(1);
  const std::string second = parsed.operand(2);
  checkType(type);
  const std::uint64_t limit = parsed.count(kMaxLength).value_or(kDefaultMaxLength);
  const bool force = parsed.has(kForceInput);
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
