#include "decoder.h"
#include "type_dispatch.h"

#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <string>

namespace markora_tool {

std::string summaryText(const DecodeSummary& summary) {
  std::string text = std::to_string(summary.values) +
                     (summary.values == 1 ? " value" : " values") + " decoded, " +
                     std::to_string(summary.bytes) + (summary.bytes == 1 ? " byte" : " bytes") +
                     " read, " + std::to_string(summary.damaged.size()) +
                     (summary.damaged.size() == 1 ? " damaged range" : " damaged ranges");
  const char* separator = ": ";
  for (const DamagedRange& range : summary.damaged) {
    text += separator + std::to_string(range.offset) + " to " +
            std::to_string(range.offset + range.size - 1) + " (" + std::to_string(range.size) +
            (range.size == 1 ? " byte)" : " bytes)");
    separator = ", ";
  }
  return text;
}

DecodeSummary decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                           const DecodeRequest& request) {
  DecodeSummary summary;
  visitType(type, [&](auto tag) {
    summary = decodeValuesOf<typename decltype(tag)::type>(input, out, request);
  });
  return summary;
}

namespace detail {

bool walkNext(HeldInput& input, std::size_t from, const WireLayout& layout,
              std::uint64_t max_length, Walk& walk) {
  if (input.size() == from && !input.readMore()) {
    return false;
  }
  for (;;) {
    walkValue(layout, input.data() + from, input.size() - from, max_length, walk);
    if (walk.status != RegionStatus::truncated || input.ended()) {
      return true;
    }
    input.hold(from + walk.at_least);
  }
}

Damage damageOf(const Walk& walk, const WireLayout& layout, std::size_t held,
                std::uint64_t max_length, std::string_view type, std::uint64_t offset,
                std::uint64_t number) {
  const Region& region = walk.regions[walk.bad];
  const std::string& path = layout[region.item].path;
  const std::string title = std::string(type) + " #" + std::to_string(number);
  const std::string what =
      regionMessage(region, static_cast<std::size_t>(held - region.offset), max_length);
  Damage damage;
  damage.number = number;
  damage.offset = offset;
  damage.field = path;
  damage.field_offset = offset + region.offset;
  if (walk.status == RegionStatus::bad_length) {
    damage.kind = "corrupt length prefix";
    damage.expected = what;
    damage.message = "corrupt length prefix in " + title + " (offset " + std::to_string(offset) +
                     "): field " + path + " at offset " + std::to_string(damage.field_offset) +
                     " " + what;
    return damage;
  }
  damage.kind = "input ends";
  damage.size = held;
  damage.expected = (region.prefix_whole ? "the length prefix " : "") + what;
  damage.message = "input ends after " + std::to_string(held) + " of at least " +
                   std::to_string(walk.at_least) + " bytes of " + title + " (offset " +
                   std::to_string(offset) +
                   "): " + (region.prefix_whole ? "the length prefix of field " : "field ") +
                   path + " at offset " + std::to_string(damage.field_offset) + " " + what;
  return damage;
}

std::vector<NonCanonicalByte> nonCanonical(const Walk& walk, const WireLayout& layout,
                                           const unsigned char* bytes, std::uint64_t offset) {
  std::vector<NonCanonicalByte> found;
  if (walk.status != RegionStatus::not_canonical) {
    return found;
  }
  constexpr std::string_view kPresence = " presence";
  for (const Region& region : walk.regions) {
    if (region.status == RegionStatus::not_canonical) {
      const std::string& path = layout[region.item].path;
      found.push_back(NonCanonicalByte{path.substr(0, path.size() - kPresence.size()),
                                       offset + region.offset, bytes[region.offset]});
    }
  }
  return found;
}

void regionsUpToDamage(RegionLines& regions, HeldInput& input, const Damage& damage,
                       const Walk& walk, const WireLayout& layout, std::size_t kept,
                       std::size_t held) {
  const Region& bad = walk.regions[walk.bad];
  const std::size_t extent =
      walk.status == RegionStatus::truncated ? held : static_cast<std::size_t>(bad.offset + 4);
  regions.damage(damage, walk, layout, input.data() + kept, damage.offset, extent, {});
  input.drop(kept + extent);
  const std::string message = "decoding stops at the damage at offset " +
                              std::to_string(damage.offset) + ": --keep-going goes on past it";
  do {
    regions.unparsed(input.data(), input.size(), input.base(), message);
    input.drop(input.size());
  } while (input.readMore());
}

ToolError disagreement(std::string_view type, std::uint64_t number) {
  return ToolError(kExitInternal, "the walk of " + std::string(type) + " #" +
                                      std::to_string(number) +
                                      " disagrees with the library's Decode");
}

std::string noValueIn(std::uint64_t offset, std::uint64_t size) {
  return std::to_string(size) + (size == 1 ? " byte from offset " : " bytes from offset ") +
         std::to_string(offset) + (size == 1 ? " holds no value" : " hold no value");
}

}  // namespace detail

}  // namespace markora_tool
