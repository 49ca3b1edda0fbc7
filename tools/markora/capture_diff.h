// markora diff: two captures read past damage, their values lined up by a shortest edit
// script, and each run of values removed, added or changed told with the damage where it falls.
#ifndef MARKORA_TOOL_CAPTURE_DIFF_H
#define MARKORA_TOOL_CAPTURE_DIFF_H

#include "capture_reader.h"
#include "held_input.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace markora_tool {

// More values removed and added than this and the captures are compared by position instead:
// the alignment's time grows with it (O((N + M) * D) at worst, a few seconds for a million
// values a capture), and a report of more would be read by no one.
constexpr std::size_t kDefaultMaxEdits = 1000;

// One capture: its name for the report ('a.bin', or standard input), and a new reading of it
// from its first byte each time open is called (diff reads each twice: to line the values up,
// then to print what differs).
struct Capture {
  std::string name;
  std::function<std::unique_ptr<ByteSource>()> open;
};

struct DiffOptions {
  std::uint64_t max_length = kDefaultMaxLength;
  std::size_t max_edits = kDefaultMaxEdits;
  std::size_t context = 0;  // equal values printed before and after each difference
  bool json = false;        // one JSON object a line: a run, a damaged range
};

// What a comparison found, for its last line.
struct DiffSummary {
  std::uint64_t same = 0;
  std::uint64_t removed = 0;  // values only in A
  std::uint64_t added = 0;    // values only in B
  std::uint64_t changed = 0;  // pairs lined up whose bytes differ
  std::uint64_t damaged_a = 0;
  std::uint64_t damaged_b = 0;
  bool by_position = false;  // past max_edits

  bool differ() const {
    return removed != 0 || added != 0 || changed != 0 || damaged_a != 0 || damaged_b != 0;
  }
};

// Reads the values of the type named type from both captures with the library's own Decode,
// going on past damage as decode --keep-going does, lines them up by a shortest edit script
// and prints on out each run of values removed, added or changed (for a changed pair every
// field that differs, with its offset and value in both), the damaged ranges of both where
// they fall, and with context the equal values around each difference. Memory: a few words a
// value; the values printed are read again. Throws IoError when a capture cannot be read (or
// changed between the two readings) or out cannot be written.
DiffSummary diffCaptures(const std::string& type, const Capture& a, const Capture& b,
                         std::ostream& out, const DiffOptions& options);

// "1 value removed, 2 added, 1 changed, 7 the same; 1 damaged range in b.bin"
std::string diffSummaryText(const DiffSummary& summary, const std::string& name_a,
                            const std::string& name_b);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_CAPTURE_DIFF_H
