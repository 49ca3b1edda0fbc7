// markora decode: values read as they arrive and printed in a view.
#include "command_parsing.h"

#include "out_of_memory.h"
#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"
#include "decoder.h"
#include "platform_io.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace markora_tool {

void decodeBody(const Command& command, const Parsed& parsed, const ToolStreams& streams) {
  const std::string type = parsed.operand(0);
  const std::string file = parsed.operand(1);
  checkType(type);
  DecodeRequest request;
  request.view = parsed.has(kHex)        ? DecodeView::hex
                 : parsed.has(kAnnotate) ? DecodeView::annotate
                                         : DecodeView::text;
  request.count = parsed.count(kCount);
  request.max_length = parsed.count(kMaxLength).value_or(kDefaultMaxLength);
  request.skip = parsed.count(kSkip).value_or(0);
  request.resync_run = static_cast<std::size_t>(
      std::min<std::uint64_t>(parsed.count(kResyncRun).value_or(kDefaultResyncRun), 1u << 20));
  request.json = parsed.has(kJson);
  const bool keep_going = parsed.has(kKeepGoing);
  const bool force = parsed.has(kForceInput);
  request.keep_going = keep_going;
  if (keep_going) {
    request.report = [&](const std::string& message) {
      const std::string line = command.path + ": " + message + "\n";
      streams.error << line;
      streams.error.flush();
    };
  }
  DecodeSummary summary;
  if (file.empty() || file == "-") {
    refuseTerminalInput(streams.input, "standard input", force);
    summary = decodeValues(type, streams.input, streams.output, request);
  } else {
    DescriptorSource input = DescriptorSource::open(file);
    refuseTerminalInput(input, "'" + escapeControls(file) + "'", force);
    summary = decodeValues(type, input, streams.output, request);
  }
  if (keep_going) {
    if (!summary.damaged.empty()) {
      throw DamagedInput(summaryText(summary));
    }
    // Made whole before any of it is written, so that a failure to make it is told alone.
    const std::string line = command.path + ": " + summaryText(summary) + "\n";
    streams.output.flush();
    streams.error << line;
    streams.error.flush();
  }
}

}  // namespace markora_tool
