/*
 * Splits a value's raw bytes into regions by its layout, then judges what those regions hold.
 * walkValue comes first and stops at an item that is cut short or too long; implausibleRegion
 * reads each item in full without checking sizes, so it needs a walk that did not stop.
 * PlausibleTexts prepares the answers about text once for many walks over the same bytes, and
 * regionMessage words why a walk stopped.
 */
#include "wire_walk.h"

#include "unicode_text.h"

#include <markora_catalog/wire.h>

#include <cmath>
#include <cstring>

namespace markora_tool {
namespace {

// The runtime's sizes: an int and an enumeration 4 bytes, a double 8, a string a 4-byte
// length before its bytes, a presence byte 1.
std::uint64_t smallest(catalog::WireKind kind) {
  // A string counts as its prefix alone, the size of an empty one, so it shares the default with
  // integers and enumerations.
  switch (kind) {
    case catalog::WireKind::real:
      return 8;
    case catalog::WireKind::optional:
      return 1;
    default:
      return 4;
  }
}

// The fewest bytes of the items from first on, each optional one absent.
std::uint64_t smallestFrom(const WireLayout& layout, std::size_t first) {
  std::uint64_t bytes = 0;
  for (std::size_t i = first; i < layout.size(); ++i) {
    bytes += smallest(layout[i].kind);
    // Steps over what a presence byte guards: a real, an optional guarding two items and another
    // real come to 8 + 1 + 8 = 17.
    i += layout[i].guarded;
  }
  return bytes;
}

}  // namespace

const char* statusName(RegionStatus status) {
  switch (status) {
    case RegionStatus::ok:
      return "ok";
    case RegionStatus::not_canonical:
      return "not_canonical";
    case RegionStatus::truncated:
      return "truncated";
    case RegionStatus::bad_length:
      return "bad_length";
  }
  return "?";
}

void walkValue(const WireLayout& layout, const unsigned char* data, std::size_t size,
               std::uint64_t max_length, Walk& walk, std::size_t first_item) {
  walk.status = RegionStatus::ok;
  walk.regions.clear();
  walk.at_least = 0;
  walk.bad = 0;
  std::uint64_t at = 0;
  for (std::size_t i = first_item; i < layout.size(); ++i) {
    const WireItem& item = layout[i];
    // Cannot wrap: at moves on only by lengths found to fit in what was left.
    const std::uint64_t left = size - at;
    // needs starts at the smallest size, which for a string stands when even its prefix is cut
    // short.
    Region region{i, at, 0, RegionStatus::ok, smallest(item.kind), 0, false};
    if (item.kind == catalog::WireKind::string && left >= 4) {
      region.says = catalog::loadLittleEndian32(data + at);
      region.prefix_whole = true;
      region.needs = 4 + region.says;
      // Tested before the bytes left, so a length over the limit is bad_length even when the input
      // also ends too soon.
      if (region.says > max_length) {
        region.status = RegionStatus::bad_length;
      }
    }
    if (region.status == RegionStatus::ok && left < region.needs) {
      region.status = RegionStatus::truncated;
    }
    if (region.status != RegionStatus::ok) {
      region.length = left < region.needs ? left : region.needs;
      walk.status = region.status;
      walk.bad = walk.regions.size();
      walk.regions.push_back(region);
      walk.consumed = at;
      // Adds the least that the later items can take. A string at 0 that says 10, followed by one
      // real, gives 14 + 8 = 22, however few of its bytes are there. A missing presence byte
      // counts as absent, so its guarded items are passed over.
      walk.at_least = at + region.needs + smallestFrom(layout, i + 1 + item.guarded);
      return;
    }
    region.length = region.needs;
    if (item.kind == catalog::WireKind::optional) {
      const unsigned char byte = data[at];
      if (byte > 1) {
        region.status = RegionStatus::not_canonical;
        walk.status = RegionStatus::not_canonical;
      }
      if (byte == 0) {
        // An absent value has no bytes, so its items get no region; the loop's own step then moves
        // past the presence byte.
        i += item.guarded;
      }
    }
    walk.regions.push_back(region);
    at += region.length;
  }
  walk.consumed = at;
  walk.at_least = at;
}

void PlausibleTexts::build(const unsigned char* data, std::size_t size) {
  data_ = data;
  // The extra entry stands for the end, where a sequence that finishes with the last byte looks up
  // its reach.
  reach_.resize(size + 1);
  reach_[size] = size;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // Goes backwards so that the entry after each sequence is already known. For 'a', 'b', 01, 'c'
  // the entries from offset 0 are 2, 2, 2, 4, and 4 for the end.
  for (std::size_t at = size; at-- > 0;) {
    char32_t code_point = 0;
    const std::size_t length = utf8SequenceAt(all, at, code_point);
    reach_[at] = length != 0 && !isControlCharacter(code_point) ? reach_[at + length] : at;
  }
}

bool PlausibleTexts::holds(const unsigned char* text, std::size_t size) const {
  // text must point into the bytes given to build, which are not copied and must still be there.
  const auto from = static_cast<std::size_t>(text - data_);
  const std::size_t to = from + size;
  // A reach beyond to means to lies before the end, so its byte can be read. For C3 A9 with a size
  // of 1, reach is 2 and A9 is a continuation byte, so the answer is false.
  const std::size_t reach = reach_[from];
  // The sequences from `from` hold up to reach; `to` ends one of them unless it falls on a
  // continuation byte, which no sequence starts with.
  return size == 0 || reach == to || (reach > to && (data_[to] & 0xC0) != 0x80);
}

bool plausible(const WireLayout& layout, const Walk& walk, const unsigned char* data,
               const PlausibleTexts* texts) {
  return implausibleRegion(layout, walk, data, texts) == nullptr;
}

const Region* implausibleRegion(const WireLayout& layout, const Walk& walk,
                                const unsigned char* data, const PlausibleTexts* texts) {
  for (const Region& region : walk.regions) {
    const WireItem& item = layout[region.item];
    const unsigned char* bytes = data + region.offset;
    switch (item.kind) {
      case catalog::WireKind::enumeration:
        if (!item.names_enumerator(static_cast<int>(catalog::loadLittleEndian32(bytes)))) {
          return &region;
        }
        break;
      case catalog::WireKind::real: {
        double value = 0;
        std::memcpy(&value, bytes, sizeof value);
        const double size = std::fabs(value);
        // Zero of either sign passes, and so do 1e-6 and 1e9 themselves; 5e-7 does not.
        if (!std::isfinite(value) || (value != 0 && (size < 1e-6 || size > 1e9))) {
          return &region;
        }
        break;
      }
      case catalog::WireKind::string: {
        if (texts != nullptr) {
          // The prefix is skipped here and below; a region shorter than 4 bytes would make the
          // subtraction wrap.
          if (!texts->holds(bytes + 4, static_cast<std::size_t>(region.length - 4))) {
            return &region;
          }
          break;
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes) + 4,
                                    static_cast<std::size_t>(region.length - 4));
        for (std::size_t at = 0; at < text.size();) {
          char32_t code_point = 0;
          const std::size_t length = utf8SequenceAt(text, at, code_point);
          // A length of 0 returns here, so the loop always moves forward.
          if (length == 0 || isControlCharacter(code_point)) {
            return &region;
          }
          at += length;
        }
        break;
      }
      // Integers and presence bytes are plausible whatever they hold.
      default:
        break;
    }
  }
  return nullptr;
}

std::string regionMessage(const Region& region, std::size_t left, std::uint64_t max_length) {
  if (region.status == RegionStatus::bad_length) {
    return "says " + std::to_string(region.says) + " bytes, beyond --max-length " +
           std::to_string(max_length);
  }
  // left counts from the region's start, prefix included: with 7 left, 3 are after it. A whole
  // prefix means left is at least 4.
  if (region.prefix_whole) {
    return "says " + std::to_string(region.says) + " bytes, " + std::to_string(left - 4) +
           " are left after it";
  }
  return "needs " + std::to_string(region.needs) + " bytes, " + std::to_string(left) +
         " are left";
}

}  // namespace markora_tool
