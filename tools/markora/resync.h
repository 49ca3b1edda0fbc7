// Where decoding goes on past damage.
#ifndef MARKORA_TOOL_RESYNC_H
#define MARKORA_TOOL_RESYNC_H

#include "held_input.h"
#include "wire_walk.h"

#include <cstddef>
#include <cstdint>

namespace markora_tool {

// The values after a candidate that must be whole and canonical, unless whole values reach
// the end of the input first. Chosen by the recovery figures of generated damaged captures.
constexpr std::size_t kDefaultResyncRun = 3;
// The longest run asked for is taken as this long, which bounds what a candidate costs.
constexpr std::size_t kLongestResyncRun = 64;
inline std::size_t resyncRun(std::uint64_t asked) {
  return static_cast<std::size_t>(asked < kLongestResyncRun ? asked : kLongestResyncRun);
}

// Drops input's first byte, then each byte after it until the held bytes start at a candidate
// that holds; drops everything when none does. The first look_back bytes are those of the
// value printed before the damaged one, which damage that shortened it makes reach into the
// values after it; a candidate among them needs its whole run.
//
// The rule: a candidate is the first offset where a whole value starts whose walk is
// canonical (presence bytes 00 or 01, every length within max_length), followed by `run` more
// such values, or by such values up to the end of the input. The run's values lie within
// 64 KiB of the candidate's first value's end, which bounds what is held and what a candidate
// costs, whatever run is. A candidate whose
// first value holds a better reading of its bytes as values (swallowed()) gives way to the
// first of them. It is a heuristic: the
// wire form has no framing, and bytes may still look like values.
void resync(HeldInput& input, const WireLayout& layout, std::uint64_t max_length,
            std::size_t run, std::size_t look_back);

// Where the values that the value of end bytes at data has swallowed begin, or end when it
// has swallowed none: the first value of the best reading of the bytes after data[0] as
// whole canonical values and bytes in none, when that reading explains more than the one
// value does.
std::size_t swallowed(const unsigned char* data, std::size_t end, const WireLayout& layout,
                      std::uint64_t max_length, Walk& walk);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_RESYNC_H
