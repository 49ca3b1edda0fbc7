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

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace markora_tool {

void decodeCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                   CommandPath& /*path*/, const OutOfMemoryWatch& watch) {
  CLI::App app("Read wire values until the input ends; print each one's text form on a line",
               "markora decode");
  app.allow_extras();
  app.footer(kExitCodes);
  std::string type;
  std::string file;
  std::string count;
  bool hex = false;
  bool annotate = false;
  bool json = false;
  bool keep_going = false;
  bool force = false;
  std::string skip;
  app.add_option("TYPE", type, "the type of every value: " + catalog::typeNames())
      ->required()
      ->type_name("");
  app.add_option("FILE", file, "the wire bytes (default, and -: standard input)")->type_name("");
  CLI::Option* hex_option = app.add_flag("--hex", hex, "print each value's bytes before it");
  CLI::Option* annotate_option = app.add_flag(
      "--annotate", annotate,
      "print every field of each value on a line of its own: offset, bytes, decoded value; "
      "with --json, each value's and each damaged range's regions, which hold every byte once");
  CLI::Option* json_option = app.add_flag(
      "--json", json,
      "print each value as a JSON object on a line of its own (JSON Lines): type, number, "
      "offset, size and fields; damage as an object of its own");
  hex_option->excludes(annotate_option)->excludes(json_option);
  annotate_option->excludes(hex_option);
  json_option->excludes(hex_option);
  app.add_flag("--keep-going", keep_going,
               "past damage, go on at the offset whose run of whole canonical values (presence "
               "bytes 00 or 01, lengths within --max-length) weighs most, plausible values "
               "(enumerators named, texts without controls, doubles of ordinary size) more, "
               "from inside the value before the damage, the best within 512 bytes of the "
               "first, the earliest among equals (a heuristic: the wire form has no framing, "
               "and a Box or enumeration capture shows no shift at all); a summary ends on "
               "standard error");
  app.add_flag("--force", force, "read the bytes also where they come from a terminal");
  std::string resync_run;
  const CLI::Option* resync_run_option =
      app.add_option("--resync-run", resync_run,
                     "with --keep-going, the values after a place to go on that weigh in "
                     "(default " +
                         std::to_string(kDefaultResyncRun) + ", at most " +
                         std::to_string(kLongestResyncRun) + ", within 64 KiB)")
          ->type_name("N");
  const CLI::Option* skip_option =
      app.add_option("--skip", skip, "start at byte N of the input; offsets stay the input's")
          ->type_name("N");
  const CLI::Option* count_option =
      app.add_option("--count", count, "stop after N values")->type_name("N");
  std::string max_length;
  const CLI::Option* max_length_option =
      app.add_option("--max-length", max_length,
                     "the most bytes a length prefix may say (default " +
                         std::to_string(kDefaultMaxLength) + "); one that says more is corrupt")
          ->type_name("N");
  if (!parseFlat(app, arguments, operands_only,
                 {"--count", "--max-length", "--skip", "--resync-run"}, streams, watch)) {
    return;
  }
  refuseExtras(app);
  checkType(type);
  DecodeRequest request;
  request.view = hex ? DecodeView::hex : annotate ? DecodeView::annotate : DecodeView::text;
  if (count_option->count() != 0) {
    request.count = parseCount("--count", unmarked(count));
  }
  if (max_length_option->count() != 0) {
    request.max_length = parseCount("--max-length", unmarked(max_length));
  }
  if (skip_option->count() != 0) {
    request.skip = parseCount("--skip", unmarked(skip));
  }
  if (resync_run_option->count() != 0) {
    request.resync_run = resyncRun(parseCount("--resync-run", unmarked(resync_run)));
  }
  request.json = json;
  request.keep_going = keep_going;
  if (keep_going) {
    request.report = [&](const std::string& message) {
      const std::string line = app.get_name() + ": " + message + "\n";
      streams.error << line;
      streams.error.flush();
    };
  }
  DecodeSummary summary;
  readInput(file, streams.input, force, [&](ByteSource& input, const std::string&) {
    summary = decodeValues(type, input, streams.output, request);
  });
  if (keep_going) {
    tellSummary(app.get_name(), summary, streams.output, streams.error);
  }
}

}  // namespace markora_tool
