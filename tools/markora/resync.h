// Where decoding goes on past damage.
#ifndef MARKORA_TOOL_RESYNC_H
#define MARKORA_TOOL_RESYNC_H

#include "held_input.h"
#include "wire_walk.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace markora_tool {

// The values after a candidate that must be whole and canonical, unless whole values reach
// the end of the input first. Chosen by the recovery figures of generated damaged captures.
constexpr std::size_t kDefaultResyncRun = 3;
// The longest run asked for is taken as this long, which bounds what a candidate costs.
constexpr std::size_t kLongestResyncRun = 64;
inline std::size_t resyncRun(std::uint64_t asked) {
  return static_cast<std::size_t>(asked < kLongestResyncRun ? asked : kLongestResyncRun);
}

// Where a reading past damage (resyncByReading()) holds no value: drops input's first byte,
// then each byte after it until the held bytes start at a candidate that holds; drops
// everything when none does.
//
// The rule: a candidate is the first offset where a whole value starts whose walk is
// canonical (presence bytes 00 or 01, every length within max_length), followed by `run` more
// such values, or by such values up to the end of the input. The run's values lie within
// 64 KiB of the candidate's first value's end, which bounds what is held and what a candidate
// costs, whatever run is. A candidate whose first value holds a better reading of its bytes as
// values (swallowed()) gives way to the first of them. It is a heuristic: the wire form has no
// framing, and bytes may still look like values.
void resync(HeldInput& input, const WireLayout& layout, std::uint64_t max_length,
            std::size_t run);

// A piece of a reading of the input as whole values and bytes in none, at an input offset.
struct ReadingPiece {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  bool value = false;      // a whole value, or bytes in none
  bool canonical = false;  // a value whose presence bytes are all 00 or 01
};

// What a reading past damage makes of the value printed before the damage.
enum class ValueBefore {
  kept,       // the reading starts with it
  passed,     // the reading holds no place for it
  shortened,  // it reads as a value whose length prefix was made smaller: it is damage too
};

// The bytes a reading weighs, from the first held on; the values in it may reach this many
// bytes past them.
constexpr std::size_t kReadingWindow = 4096;
constexpr std::size_t kReadingTail = 2048;
// The pieces of a reading that start within this many bytes are taken: those further on
// are weighed with too little of what follows them.
constexpr std::size_t kReadingSure = 2048;

// Where decoding goes on past damage: the best reading of the held bytes, from the first on,
// as whole values that are plausible (plausible()), each worth 64 (one more than its bytes
// in none where a presence byte is neither 00 nor 01), and bytes in none, each costing one; a
// dynamic programme over each offset of kReadingWindow bytes. A value that would read as a
// plausible whole one ending where the reading's next value starts, 1 to 3 bytes after it,
// were one of its length prefixes that many more, is no piece of it: a prefix made smaller
// leaves such a value. The held bytes start with the look_back bytes of the value printed
// before the damage (0 for none); before says what the reading makes of that value. Drops the
// held bytes up to the reading's first canonical value after it, and returns the pieces from it
// on that start within kReadingSure bytes, up to the last value among them: the reader reads
// those values in turn and tells those bytes in none as damage. Where the reading holds no
// value there, resync() finds where to go on from the end of them, and none are returned. Each
// reading walks each byte of its window once and the next starts past its last value, so that
// two in turn pass at least kReadingSure bytes: the cost stays linear. A heuristic: the wire
// form has no framing, and bytes may still look like values.
std::vector<ReadingPiece> resyncByReading(HeldInput& input, const WireLayout& layout,
                                          std::uint64_t max_length, std::size_t run,
                                          std::size_t look_back, ValueBefore& before);

// Where the values that the value of end bytes at data has swallowed begin, or end when it
// has swallowed none: the first value of the best reading of the bytes after data[0] as
// whole canonical values and bytes in none, when that reading explains more than the one
// value does.
std::size_t swallowed(const unsigned char* data, std::size_t end, const WireLayout& layout,
                      std::uint64_t max_length, Walk& walk);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_RESYNC_H
