#include "resync.h"

namespace markora_tool {
namespace {

// Whether the held bytes start at a candidate that holds (resync's rule); reads what it needs.
bool holdsRun(HeldInput& input, const WireLayout& layout, std::uint64_t max_length,
              std::size_t run, Walk& walk) {
  std::uint64_t at = 0;
  std::uint64_t window = 0;  // the run's values end before this
  for (std::size_t k = 0; k <= run; ++k) {
    if (k > 0 && !input.hold(at + 1)) {
      return true;  // whole values up to the end of the input
    }
    for (;;) {
      walkValue(layout, input.data() + at, static_cast<std::size_t>(input.size() - at),
                max_length, walk);
      if (walk.status != RegionStatus::truncated) {
        break;
      }
      if ((k > 0 && at + walk.at_least > window) || !input.hold(at + walk.at_least)) {
        return false;
      }
    }
    if (walk.status != RegionStatus::ok) {
      return false;
    }
    at += walk.consumed;
    if (k == 0) {
      window = at + max_length;
    }
  }
  return true;
}

// Whether whole canonical values from offset `from` of the held bytes end exactly at `to`,
// within kBridge values: then the value that spans from before `from` to `to` has swallowed
// them.
constexpr std::size_t kBridge = 64;

bool bridges(HeldInput& input, const WireLayout& layout, std::uint64_t max_length,
             std::uint64_t from, std::uint64_t to, Walk& walk) {
  std::uint64_t at = from;
  for (std::size_t k = 0; k < kBridge && at < to; ++k) {
    walkValue(layout, input.data() + at, static_cast<std::size_t>(to - at), max_length, walk);
    if (walk.status != RegionStatus::ok) {
      return false;
    }
    at += walk.consumed;
  }
  return at == to;
}

}  // namespace

void resync(HeldInput& input, const WireLayout& layout, std::uint64_t max_length,
            std::size_t run) {
  Walk walk;
  input.drop(1);
  while ((input.size() > 0 || input.readMore()) &&
         !holdsRun(input, layout, max_length, run, walk)) {
    input.drop(1);
  }
  // A candidate whose first value holds a later candidate's values gives way to it.
  while (input.size() > 0) {
    walkValue(layout, input.data(), input.size(), max_length, walk);
    const std::uint64_t end = walk.consumed;
    std::uint64_t later = 1;
    while (later < end && !bridges(input, layout, max_length, later, end, walk)) {
      ++later;
    }
    if (later >= end) {
      return;
    }
    input.drop(static_cast<std::size_t>(later));
  }
}

}  // namespace markora_tool
