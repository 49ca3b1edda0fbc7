// markora decode: values read as they arrive and printed in a view.
#include "command_parsing.h"

#include "decoder.h"
#include "type_dispatch.h"

#include <string>

namespace markora_tool {

void decodeBody(const Command& command, const Parsed& parsed, const ToolStreams& streams) {
  const std::string type = parsed.operand(0);
  const std::string file = parsed.operand(1);
  checkType(type);
  DecodeRequest request;
  // The hex flag is tested first, so it would win if both were set.
  request.view = parsed.has(kHex)        ? DecodeView::hex
                 : parsed.has(kAnnotate) ? DecodeView::annotate
                                         : DecodeView::text;
  request.count = parsed.count(kCount);
  request.max_length = parsed.count(kMaxLength).value_or(kDefaultMaxLength);
  request.skip = parsed.count(kSkip).value_or(0);
  request.resync_run = resyncRun(parsed.count(kResyncRun).value_or(kDefaultResyncRun));
  request.json = parsed.has(kJson);
  const bool keep_going = parsed.has(kKeepGoing);
  const bool force = parsed.has(kForceInput);
  request.keep_going = keep_going;
  // Without this flag report stays empty. The function refers to command and streams, which
  // outlive the request.
  if (keep_going) {
    request.report = [&](const std::string& message) {
      const std::string line = command.path + ": " + message + "\n";
      streams.error << line;
      streams.error.flush();
    };
  }
  // Declared outside the callback because readInput returns nothing; the callback fills it before
  // readInput comes back.
  DecodeSummary summary;
  readInput(file, streams.input, force, [&](ByteSource& input, const std::string&) {
    summary = decodeValues(type, input, streams.output, request);
  });
  // Told only after the input has been read to its end or count. Where damage was found this
  // throws DamagedInput, which leaves the body as the command's failure.
  if (keep_going) {
    tellSummary(command.path, summary, streams.output, streams.error);
  }
}

}  // namespace markora_tool
