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

// Drops input's first byte (the damaged value's), then each byte after it until the held
// bytes start at a candidate that holds; drops everything when none does.
//
// The rule: a candidate is the first offset where a whole value starts whose walk is
// canonical (presence bytes 00 or 01, every length within max_length), followed by `run` more
// such values, or by such values up to the end of the input. The run's values lie within
// max_length bytes of the candidate's end, which bounds what is held. Of two candidates whose
// runs meet, the later one wins when its values end exactly where the earlier one's first
// value ends: that value swallowed them. It is a heuristic: the
// wire form has no framing, and bytes may still look like values.
void resync(HeldInput& input, const WireLayout& layout, std::uint64_t max_length,
            std::size_t run);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_RESYNC_H
