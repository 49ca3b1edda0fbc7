/*
 * Turns what a walk or a reading past damage found into Damage records: the kind, the positions
 * and a ready sentence for messages. The three builders share titleOf, and both kinds of corrupt
 * prefix go through corruptPrefixMessage, so their wording stays the same. Offsets inside a value
 * are added to the value's own offset, so a record's offsets count from where that one does.
 */
#include "damage_text.h"

namespace markora_tool {
namespace {

// "PageNumberSettings #2"
std::string titleOf(std::string_view type, std::uint64_t number) {
  return std::string(type) + " #" + std::to_string(number);
}

// "corrupt length prefix in TextParams #1 (offset 0): field text at offset 0 says ..."
std::string corruptPrefixMessage(std::string_view type, const Damage& damage) {
  return "corrupt length prefix in " + titleOf(type, damage.number) + " (offset " +
         std::to_string(damage.offset) + "): field " + damage.field + " at offset " +
         std::to_string(damage.field_offset) + " " + damage.expected;
}

}  // namespace

Damage damageOf(const Walk& walk, const WireLayout& layout, std::size_t held,
                std::uint64_t max_length, std::string_view type, std::uint64_t offset,
                std::uint64_t number) {
  // walk.bad must index a region here, so this is called only for a walk that stopped at one.
  const Region& region = walk.regions[walk.bad];
  const std::string& path = layout[region.item].path;
  // The bytes present from the region's start on: 10 held with the region at 8 leave 2. The region
  // must not start past held.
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
    // The message is built from the fields set above, so it comes last.
    damage.message = corruptPrefixMessage(type, damage);
    return damage;
  }
  // Every status other than bad_length is told as input that ends too early.
  damage.kind = "input ends";
  damage.size = held;
  // Where the prefix is whole it becomes the subject of the sentence, otherwise the field itself
  // is.
  damage.expected = (region.prefix_whole ? "the length prefix " : "") + what;
  damage.message = "input ends after " + std::to_string(held) + " of at least " +
                   std::to_string(walk.at_least) + " bytes of " + titleOf(type, number) +
                   " (offset " + std::to_string(offset) +
                   "): " + (region.prefix_whole ? "the length prefix of field " : "field ") +
                   path + " at offset " + std::to_string(damage.field_offset) + " " + what;
  return damage;
}

// The verb follows the number: 1 gives "1 byte from offset 7 holds no value", and 0 takes the
// plural.
std::string noValueIn(std::uint64_t offset, std::uint64_t size) {
  return std::to_string(size) + (size == 1 ? " byte from offset " : " bytes from offset ") +
         std::to_string(offset) + (size == 1 ? " holds no value" : " hold no value");
}

// With offset 10, size 8 and next 14, the message says that the value read there ends at 18 while
// whole values go on at 14. No field is named, so field_offset repeats the value's offset.
Damage misfitOf(std::string_view type, std::uint64_t number, std::uint64_t offset,
                std::uint64_t size, std::uint64_t next) {
  Damage damage;
  damage.kind = "no value fits";
  damage.number = number;
  damage.offset = offset;
  damage.field_offset = offset;
  damage.expected = "whole values from offset " + std::to_string(next);
  damage.message = titleOf(type, number) + " (offset " + std::to_string(offset) +
                   ") fits no reading of the bytes around it as whole values: the value read "
                   "there ends at offset " +
                   std::to_string(offset + size) + ", the whole values go on at offset " +
                   std::to_string(next);
  return damage;
}

Damage swallowingOf(const Region& string, const std::string& path, std::string_view type,
                    std::uint64_t number, std::uint64_t offset, std::size_t later) {
  Damage damage;
  damage.kind = "corrupt length prefix";
  damage.number = number;
  damage.offset = offset;
  // The damaged range stops where the later values begin, not at the end the prefix claims: offset
  // 100 and later 12 give 112.
  damage.size = later;
  damage.field = path;
  damage.field_offset = offset + string.offset;
  damage.expected = "says " + std::to_string(string.says) +
                    " bytes, which hold whole values from offset " +
                    std::to_string(offset + later);
  damage.message = corruptPrefixMessage(type, damage);
  return damage;
}

}  // namespace markora_tool
