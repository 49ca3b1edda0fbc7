// The words the reader tells damage in: what was wrong, where, and what a range holds.
#ifndef MARKORA_TOOL_DAMAGE_TEXT_H
#define MARKORA_TOOL_DAMAGE_TEXT_H

#include "capture_reader.h"
#include "wire_walk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace markora_tool {

// What the walk found wrong with the value at offset, numbered number, of the type named type,
// held bytes of it there.
Damage damageOf(const Walk& walk, const WireLayout& layout, std::size_t held,
                std::uint64_t max_length, std::string_view type, std::uint64_t offset,
                std::uint64_t number);

// Bytes at offset that the reading past damage puts in no value, though a whole value of
// size bytes reads there.
Damage misfitOf(std::string_view type, std::uint64_t number, std::uint64_t offset,
                std::uint64_t size, std::uint64_t next);

// A whole value at offset whose string, at path, holds whole values from later bytes on.
Damage swallowingOf(const Region& string, const std::string& path, std::string_view type,
                    std::uint64_t number, std::uint64_t offset, std::size_t later);

// "3 bytes from offset 32 hold no value"
std::string noValueIn(std::uint64_t offset, std::uint64_t size);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_DAMAGE_TEXT_H
