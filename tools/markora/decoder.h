// The decode command: wire values read from an input as they arrive, each printed on a line of
// its own (with its bytes, or annotated field by field) until the input ends.
#ifndef MARKORA_TOOL_DECODER_H
#define MARKORA_TOOL_DECODER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace markora_tool {

// Where the decoder's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into buffer, as soon as there are some; 0 at the end of the input.
  // Throws IoError when the input cannot be read.
  virtual std::size_t readSome(unsigned char* buffer, std::size_t size) = 0;
};

enum class DecodeView {
  text,      // the value's one-line text form
  hex,       // its bytes, then its text form
  annotate,  // every field with its offset, bytes and value, then the text form
};

// A string longer than this is rare in a capture; a length prefix that says more is taken for
// corrupt rather than waited for.
constexpr std::uint64_t kDefaultMaxLength = 64 * 1024 * 1024;

struct DecodeRequest {
  DecodeView view = DecodeView::text;
  bool json = false;                   // one JSON object a value or damage (json_mapping.h)
  std::optional<std::uint64_t> count;  // stop after this many values
  std::uint64_t max_length = kDefaultMaxLength;  // the most bytes a length prefix may say
  std::uint64_t skip = 0;  // bytes of the input before the first value, which offsets count
  // Past damage, look for the next offset where a whole value decodes canonically, and go on
  // there; each damaged range is told to report (the text and hex views) or printed (JSON,
  // annotate) as it is found.
  bool keep_going = false;
  std::function<void(const std::string&)> report;
};

// A range of the input that holds no value, from offset on for size bytes.
struct DamagedRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// What decodeValues did: values printed, bytes of the input read (skipped ones included) and,
// with keep_going, the damaged ranges.
struct DecodeSummary {
  std::uint64_t values = 0;
  std::uint64_t bytes = 0;
  std::vector<DamagedRange> damaged;
};

// "5 values decoded, 300 bytes read, 2 damaged ranges: 57 to 69 (13 bytes), 120 to 124 (5 bytes)"
std::string summaryText(const DecodeSummary& summary);

// Decodes values of the type named type (one of the catalog's typeNames()) with the library's
// own Decode and prints them on out, flushing it before each wait for more input. The input is
// held once, and only as far as the next value needs: the bytes of values printed are dropped.
// Where the input ends inside a value, or a length prefix says more than max_length, the
// values before it stay printed, the annotated view also shows the fields there are of that
// value, and DamagedInput says where and what (the offsets count from the input's first byte);
// with keep_going the damage is reported and decoding goes on.
// Throws IoError when out cannot be written, DamagedInput when the input ends before skip.
DecodeSummary decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                           const DecodeRequest& request);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_DECODER_H
