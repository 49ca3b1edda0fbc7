// The decode command's reading: a capture's values read as they arrive, each printed in a view
// of its own (value_printer.h, region_lines.h) until the input ends.
#ifndef MARKORA_TOOL_DECODER_H
#define MARKORA_TOOL_DECODER_H

#include "capture_reader.h"
#include "held_input.h"
#include "value_printer.h"
#include "wire_walk.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace markora_tool {

struct DecodeRequest {
  DecodeView view = DecodeView::text;
  bool json = false;                   // one JSON object a value or damage (json_mapping.h)
  std::optional<std::uint64_t> count;  // stop after this many values
  std::uint64_t max_length = kDefaultMaxLength;  // the most bytes a length prefix may say
  std::uint64_t skip = 0;  // bytes of the input before the first value, which offsets count
  // Past damage, go on where resync (resync.h) finds a value; each damaged range is told to
  // report (the text and hex views) or printed (JSON, annotate) as it is found.
  bool keep_going = false;
  std::size_t resync_run = kDefaultResyncRun;
  std::function<void(const std::string&)> report;
};

using DecodeSummary = ReadSummary;

// The reader's options of a request.
ReadOptions readOptions(const DecodeRequest& request);

// Decodes values of the type named type (one of the catalog's typeNames()) with the library's
// own Decode and prints them on out in the request's view, flushing it before each wait for
// more input. Where the input ends inside a value, or a length prefix says more than
// max_length, the values before it stay printed, the annotated view also shows the fields
// there are of that value, and DamagedInput says where and what (the offsets count from the
// input's first byte); with keep_going the damage is reported and decoding goes on. layout,
// when given, walks the values instead of the type's own (a test's, that disagrees with the
// library on purpose: a ToolError with exit code 4).
// Throws IoError when out cannot be written (IoErrorAtDamage, with the damage's message, when
// that is found where damage is), DamagedInput when the input ends before skip.
DecodeSummary decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                           const DecodeRequest& request, const WireLayout* layout = nullptr);

// A command's capture: the file named file, or standard input for none and "-", refused where a
// person types it unless force. read is called with it and its name as messages show it.
void readInput(const std::string& file, ByteSource& standard_input, bool force,
               const std::function<void(ByteSource&, const std::string&)>& read);

// The end of a reading that went on past damage: DamagedInput with the summary where there is
// damage, else the summary on error once output is flushed.
void tellSummary(const std::string& command, const ReadSummary& summary, std::ostream& output,
                 std::ostream& error);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_DECODER_H
