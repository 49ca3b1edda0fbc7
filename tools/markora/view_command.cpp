// markora view: a page of a capture, made from the regions of its walk.
#include "command_parsing.h"

#include "capture_page.h"
#include "decoder.h"
#include "out_of_memory.h"
#include "platform_io.h"
#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"

#include <markora_catalog/types.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

namespace markora_tool {
namespace {

// The most a page shows: beyond it the grid is taller than a browser lays out.
constexpr std::uint64_t kPageBytes = 16 * 1024 * 1024;

// A source that refuses to give more than the page shows, so that no capture is held past it.
UsageError tooLong() {
  return UsageError("the capture holds more than " + std::to_string(kPageBytes) +
                    " bytes (16 MiB), the most a page shows; cut it first (head -c, or "
                    "markora decode --skip to find a place)");
}

class PageSource : public ByteSource {
 public:
  explicit PageSource(ByteSource& source) : source_(source) {}

  std::size_t readSome(unsigned char* buffer, std::size_t size) override {
    const std::size_t got = source_.readSome(buffer, size);
    read_ += got;
    if (read_ > kPageBytes) {
      throw tooLong();
    }
    return got;
  }
  // A file longer than a page is refused before any of it is walked.
  void refuseTooLong() const {
    const std::optional<std::uint64_t> size = source_.knownSize();
    if (size && *size > kPageBytes) {
      throw tooLong();
    }
  }
  std::optional<std::uint64_t> knownSize() const override { return source_.knownSize(); }

 private:
  ByteSource& source_;
  std::uint64_t read_ = 0;
};

}  // namespace

void viewBody(const Command& command, const Parsed& parsed, const ToolStreams& streams) {
  const std::string type = parsed.operand(0);
  const std::string file = parsed.operand(1);
  const std::string output = *parsed.value(kPageOutput);
  const bool force = parsed.has(kForceInput);
  checkType(type);
  if (output.empty()) {
    throw UsageError(
        "--output: an empty FILE names no file; give a file name, or - for standard output");
  }
  DecodeRequest request;
  request.view = DecodeView::annotate;
  request.json = true;
  request.keep_going = true;
  std::ostringstream regions;
  DecodeSummary summary;
  const bool from_input = file.empty() || file == "-";
  std::optional<DescriptorSource> source;
  if (!from_input) {
    source.emplace(DescriptorSource::open(file));
  }
  const std::string input_name = from_input ? "standard input"
                                            : "'" + escapeControls(file) + "'";
  ByteSource& input_source = source ? *source : streams.input;
  // Made before the capture is read, so that an output that is the capture is refused at once;
  // it replaces the file named only once the page is whole.
  std::optional<OutputFile> page_file;
  if (output != "-") {
    page_file.emplace(OutputFile::create(output, {{input_name, input_source}}));
  }
  refuseTerminalInput(input_source, input_name, force);
  PageSource input(input_source);
  input.refuseTooLong();
  summary = decodeValues(type, input, regions, request);
  std::string page;
  {
    // The stream's buffer goes before the page is made: no more than the lines and the page
    // are held at once.
    const std::string lines = regions.str();
    regions.str(std::string());
    page = capturePage(lines, from_input ? "standard input" : file);
  }
  if (page_file) {
    page_file->write(reinterpret_cast<const unsigned char*>(page.data()), page.size());
    page_file->commit();
  } else {
    streams.output.write(page.data(), static_cast<std::streamsize>(page.size()));
    streams.output.flush();
    if (!streams.output) {
      throw IoError("cannot write standard output");
    }
  }
  if (!summary.damaged.empty()) {
    throw DamagedInput(summaryText(summary));
  }
  const std::string told = command.path + ": " + summaryText(summary) + "\n";
  streams.error << told;
  streams.error.flush();
}

}  // namespace markora_tool
