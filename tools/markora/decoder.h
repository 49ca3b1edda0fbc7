// The decode command: wire values read from an input as they arrive, each printed on a line of
// its own (with its bytes, or annotated field by field) until the input ends.
#ifndef MARKORA_TOOL_DECODER_H
#define MARKORA_TOOL_DECODER_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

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

struct DecodeRequest {
  DecodeView view = DecodeView::text;
  std::optional<std::uint64_t> count;  // stop after this many values
};

// Decodes values of the type named type (one of the catalog's typeNames()) with the library's own
// Decode and prints them on out, flushing it before each wait for more input. Where the input
// ends inside a value, the values before it stay printed, the annotated view also shows the
// fields there are of that value, and DamagedInput says where the bytes ran out.
// Throws IoError when out cannot be written.
void decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                  const DecodeRequest& request);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_DECODER_H
