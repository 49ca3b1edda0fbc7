// markora view: a page of a capture, made from the regions of its walk.
#include "command_parsing.h"

#include "capture_page.h"
#include "capture_type.h"
#include "capture_view.h"
#include "decoder.h"
#include "out_of_memory.h"
#include "platform_io.h"
#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"

#include <markora_catalog/types.h>

#include <cstdint>
#include <optional>
#include <ios>
#include <streambuf>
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

// The page's bytes, written to the file a piece at a time.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(OutputFile& file) : file_(file) {
    setp(buffer_, buffer_ + sizeof buffer_);
  }

 protected:
  int_type overflow(int_type c) override {
    sync();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    file_.write(reinterpret_cast<const unsigned char*>(pbase()),
                static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

 private:
  OutputFile& file_;
  char buffer_[64 * 1024];
};

DecodeSummary writePage(std::ostream& out, const std::string& type, ByteSource& input,
                        const std::string& title, const DecodeRequest& request) {
  const CaptureType& captured = captureType(type);
  CapturePage page(out, title, captured.name, input.knownSize());
  return readCapture(captured, input, readOptions(request), page);
}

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
  request.skip = parsed.count(kSkip).value_or(0);
  request.max_length = parsed.count(kMaxLength).value_or(kDefaultMaxLength);
  request.resync_run = resyncRun(parsed.count(kResyncRun).value_or(kDefaultResyncRun));
  DecodeSummary summary;
  readInput(file, streams.input, force, [&](ByteSource& source, const std::string& shown) {
    PageSource input(source);
    input.refuseTooLong();
    const std::string title = shown == "standard input" ? shown : file;
    if (output == "-") {
      summary = writePage(streams.output, type, input, title, request);
      return;
    }
    // Made once the input is open and not too long, and before any of it is read, so that an
    // output that is the capture is refused at once; it replaces the file named only once the
    // page is whole.
    OutputFile page_file = OutputFile::create(output, {{shown, source}});
    FileBuffer buffer(page_file);
    std::ostream out(&buffer);
    out.exceptions(std::ios_base::badbit);
    summary = writePage(out, type, input, title, request);
    out.flush();
    page_file.commit();
  });
  tellSummary(command.path, summary, streams.output, streams.error);
}

}  // namespace markora_tool
