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
#include "value_arguments.h"

#include <markora_catalog/types.h>

#include <CLI/CLI.hpp>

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

void viewCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                 CommandPath& /*path*/, const OutOfMemoryWatch& watch) {
  CLI::App app("Make a page of a capture: its damage, a hex grid and a table of its fields, "
               "in one HTML file that loads nothing from outside",
               "markora view");
  app.allow_extras();
  app.footer(kExitCodes);
  std::string type;
  std::string file;
  std::string output;
  app.add_option("TYPE", type, "the type of every value: " + catalog::typeNames())
      ->required()
      ->type_name("");
  app.add_option("FILE", file, "the wire bytes (default, and -: standard input)")->type_name("");
  app.add_option("--output", output, "write the page to FILE, made anew (-: standard output)")
      ->required()
      ->type_name("FILE");
  bool force = false;
  app.add_flag("--force", force, "read the bytes also where they come from a terminal");
  std::string skip;
  std::string max_length;
  std::string resync_run;
  const CLI::Option* skip_option =
      app.add_option("--skip", skip, "as decode's --skip")->type_name("N");
  const CLI::Option* max_length_option =
      app.add_option("--max-length", max_length, "as decode's --max-length")->type_name("N");
  const CLI::Option* resync_run_option =
      app.add_option("--resync-run", resync_run, "as decode's --resync-run")->type_name("N");
  if (!parseFlat(app, arguments, operands_only,
                 {"--output", "--skip", "--max-length", "--resync-run"}, streams, watch)) {
    return;
  }
  refuseExtras(app);
  checkType(type);
  output = unmarked(std::move(output));
  if (output.empty()) {
    throw UsageError(
        "--output: an empty FILE names no file; give a file name, or - for standard output");
  }
  DecodeRequest request;
  request.view = DecodeView::annotate;
  request.json = true;
  request.keep_going = true;
  if (skip_option->count() != 0) {
    request.skip = parseCount("--skip", unmarked(skip));
  }
  if (max_length_option->count() != 0) {
    request.max_length = parseCount("--max-length", unmarked(max_length));
  }
  if (resync_run_option->count() != 0) {
    request.resync_run = resyncRun(parseCount("--resync-run", unmarked(resync_run)));
  }
  DecodeSummary summary;
  readInput(file, streams.input, force, [&](ByteSource& source, const std::string& shown) {
    PageSource input(source);
    input.refuseTooLong();
    const std::string title = shown == "standard input" ? shown : file;
    // Made once the input is open and not too long, so that no page is begun for nothing.
    if (output == "-") {
      summary = writePage(streams.output, type, input, title, request);
      return;
    }
    OutputFile page_file = OutputFile::create(output);
    FileBuffer buffer(page_file);
    std::ostream out(&buffer);
    out.exceptions(std::ios_base::badbit);
    summary = writePage(out, type, input, title, request);
    out.flush();
    page_file.close();
  });
  tellSummary(app.get_name(), summary, streams.output, streams.error);
}

}  // namespace markora_tool
