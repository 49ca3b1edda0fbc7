// markora diff: two captures, their values lined up.
#include "command_parsing.h"

#include "capture_diff.h"
#include "input_copy.h"
#include "platform_io.h"
#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace markora_tool {
// Each capture is passed on as a name and a function that opens it anew, so that diffCaptures can
// read it more than once. A named capture is opened again by its name; standard input is replayed
// from its copy.
void diffBody(const Command& /*command*/, const Parsed& parsed, const ToolStreams& streams) {
  const std::string type = parsed.operand(0);
  const std::string first = parsed.operand(1);
  const std::string second = parsed.operand(2);
  checkType(type);
  DiffOptions options;
  options.max_length = parsed.count(kMaxLength).value_or(kDefaultMaxLength);
  // Where size_t has 32 bits, a count of 4294967296 would be cut to 0; min() holds it at SIZE_MAX.
  options.max_edits = static_cast<std::size_t>(
      std::min<std::uint64_t>(parsed.count(kMaxEdits).value_or(kDefaultMaxEdits), SIZE_MAX));
  options.context = static_cast<std::size_t>(
      std::min<std::uint64_t>(parsed.count(kContext).value_or(0), SIZE_MAX));
  options.json = parsed.has(kDiffJson);
  const bool force = parsed.has(kForceInput);
  if (first == "-" && second == "-") {
    throw UsageError("A and B are both standard input, which can be read once");
  }
  RepeatedInput standard_input(streams.input);
  const auto capture = [&](const std::string& name) {
    if (name == "-") {
      refuseTerminalInput(streams.input, "standard input", force);
      return Capture{"standard input", [&] { return standard_input.open(); }};
    }
    // Opened once here, so that a capture that is not there is told before anything is read.
    refuseTerminalInput(DescriptorSource::open(name), escapeControls(name), force);
    // The opener takes its own copy of name, which is only a reference here.
    return Capture{escapeControls(name), [name] {
                     return std::unique_ptr<ByteSource>(
                         std::make_unique<DescriptorSource>(DescriptorSource::open(name)));
                   }};
  };
  const Capture a = capture(first);
  const Capture b = capture(second);
  const DiffSummary summary = diffCaptures(type, a, b, streams.output, options);
  // diffCaptures has returned by now, so a difference ends the command through the exception, with
  // kExitDamagedInput and the summary in its message.
  if (summary.differ()) {
    throw ToolError(kExitDamagedInput, a.name + " and " + b.name + " differ: " +
                                           diffSummaryText(summary, a.name, b.name));
  }
}

}  // namespace markora_tool
