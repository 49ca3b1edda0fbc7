// markora diff: two captures read value by value and compared, as cmp compares files.
#ifndef MARKORA_TOOL_CAPTURE_DIFF_H
#define MARKORA_TOOL_CAPTURE_DIFF_H

#include "held_input.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace markora_tool {

// One capture: its bytes, and its name for the report ('a.bin', or standard input).
struct Capture {
  ByteSource& input;
  std::string name;
};

// Reads values of the type named type from both captures with the library's own Decode and
// prints on out each value that differs (its number, the first field whose bytes differ with
// that field's offset in each capture, and both values), then the values one capture has and
// the other lacks. Damage in either capture (the input ends inside a value, a length prefix
// beyond max_length) is a difference, told with its offset; the comparison ends there.
// Returns whether the captures differ. Throws IoError when a capture cannot be read or out
// cannot be written.
bool diffCaptures(const std::string& type, const Capture& a, const Capture& b, std::ostream& out,
                  std::uint64_t max_length);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_CAPTURE_DIFF_H
