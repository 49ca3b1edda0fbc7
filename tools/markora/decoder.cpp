/*
 * Connects a decode request to the capture reader. readInput picks the source and hands it to a
 * callback, decodeValues chooses the printer and runs readCapture with options from readOptions,
 * and tellSummary closes a reading that went on past damage.
 */
#include "decoder.h"

#include "capture_type.h"
#include "capture_view.h"
#include "command_parsing.h"
#include "platform_io.h"
#include "region_lines.h"
#include "text_display.h"
#include "tool_errors.h"

#include <string>

namespace markora_tool {

ReadOptions readOptions(const DecodeRequest& request) {
  ReadOptions options;
  options.max_length = request.max_length;
  options.skip = request.skip;
  options.count = request.count;
  options.keep_going = request.keep_going;
  options.resync_run = request.resync_run;
  // Both are set for annotated JSON alone, the same condition that picks RegionLines in
  // decodeValues; change the two together.
  options.rest = options.range_bytes = request.view == DecodeView::annotate && request.json;
  return options;
}

DecodeSummary decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                           const DecodeRequest& request, const WireLayout* layout) {
  const CaptureType& captured = captureType(type);
  if (request.view == DecodeView::annotate && request.json) {
    RegionLines regions(out, captured.name, input.knownSize());
    return readCapture(captured, input, readOptions(request), regions, request.report, layout);
  }
  ValuePrinter printer(out, request.view, request.json);
  return readCapture(captured, input, readOptions(request), printer, request.report, layout);
}

void readInput(const std::string& file, ByteSource& standard_input, bool force,
               const std::function<void(ByteSource&, const std::string&)>& read) {
  if (file.empty() || file == "-") {
    refuseTerminalInput(standard_input, "standard input", force);
    read(standard_input, "standard input");
    return;
  }
  // The source lives only until this call returns, so read must not keep a reference to it.
  DescriptorSource input = DescriptorSource::open(file);
  const std::string shown = singleQuoted(file);
  // Comes before read, so a refused terminal is never waited on.
  refuseTerminalInput(input, shown, force);
  read(input, shown);
}

void tellSummary(const std::string& command, const ReadSummary& summary, std::ostream& output,
                 std::ostream& error) {
  if (!summary.damaged.empty()) {
    throw DamagedInput(summaryText(summary));
  }
  // Made whole before any of it is written, so that a failure to make it is told alone.
  const std::string line = command + ": " + summaryText(summary) + "\n";
  // Flushing brings out a write error still hidden by buffering, so the summary is not printed
  // after output that was lost.
  output.flush();
  if (!output) {
    throw IoError("cannot write the output");
  }
  error << line;
  error.flush();
}

}  // namespace markora_tool
