// markora view: a page of a capture, made from the regions of its walk.
#include "command_parsing.h"

#include "capture_page.h"
#include "capture_type.h"
#include "capture_view.h"
#include "decoder.h"
#include "type_dispatch.h"

#include <string>

namespace markora_tool {
void viewBody(const Command& command, const Parsed& parsed, const ToolStreams& streams) {
  const std::string type = parsed.operand(0);
  const std::string file = parsed.operand(1);
  const std::string output = *parsed.value(kPageOutput);
  const bool force = parsed.has(kForceInput);
  checkType(type);
  DecodeRequest request;
  request.view = DecodeView::annotate;
  request.json = true;
  request.keep_going = true;
  request.skip = parsed.count(kSkip).value_or(0);
  request.max_length = parsed.count(kMaxLength).value_or(kDefaultMaxLength);
  request.resync_run = resyncRun(parsed.count(kResyncRun).value_or(kDefaultResyncRun));
  DecodeSummary summary;
  readInput(file, streams.input, force, [&](ByteSource& source, const std::string& shown) {
    PageInput input(source);
    input.refuseTooLong();
    // Made once the input is open and not too long, and before any of it is read, so that an
    // output that is the capture is refused at once; it replaces the file named only once the
    // page is whole.
    CommandOutput out(output, streams, {{shown, source}}, false, false);
    const CaptureType& captured = captureType(type);
    CapturePage page(out.stream(), shown == "standard input" ? shown : file, captured.name,
                     input.knownSize());
    summary = readCapture(captured, input, readOptions(request), page);
    out.commit();
  });
  tellSummary(command.path, summary, streams.output, streams.error);
}

}  // namespace markora_tool
