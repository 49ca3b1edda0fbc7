// An input of the tool's fuzz targets: a first line naming the type, then the bytes to decode.
// The line may give after a space the size of the pieces in which the bytes arrive, as from a
// pipe ("TextParams 3"). By name, not by a place in the catalog's list, so that a type the
// catalog gains changes no seed of another.
#ifndef MARKORA_FUZZ_TOOL_INPUT_H
#define MARKORA_FUZZ_TOOL_INPUT_H

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace markora_fuzz {

struct ToolInput {
  std::string type;
  std::optional<std::size_t> piece;
  markora_catalog::Bytes bytes;
};

// The largest piece a line may ask for; more is the same as one piece.
constexpr std::size_t kMaxPiece = 1 << 16;

// Nothing when the first line names no type of the catalog or gives no piece of 1 to kMaxPiece.
inline std::optional<ToolInput> toolInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* end = data + size;
  const std::uint8_t* line_end = std::find(data, end, '\n');
  if (line_end == end) {
    return std::nullopt;
  }
  std::string_view line(reinterpret_cast<const char*>(data),
                        static_cast<std::size_t>(line_end - data));
  ToolInput input;
  if (const std::size_t space = line.find(' '); space != std::string_view::npos) {
    const std::string_view digits = line.substr(space + 1);
    std::size_t piece = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9' || piece > kMaxPiece) {
        return std::nullopt;
      }
      piece = piece * 10 + static_cast<std::size_t>(c - '0');
    }
    if (piece == 0 || piece > kMaxPiece) {
      return std::nullopt;
    }
    input.piece = piece;
    line = line.substr(0, space);
  }
  input.type = std::string(line);
  if (!markora_catalog::visitTypeNamed(input.type, [](auto) {})) {
    return std::nullopt;
  }
  input.bytes.assign(line_end + 1, end);
  return input;
}

// The first line of a seed of the type.
inline markora_catalog::Bytes toolInputLine(std::string_view type) {
  markora_catalog::Bytes line(type.begin(), type.end());
  line.push_back('\n');
  return line;
}

}  // namespace markora_fuzz

#endif  // MARKORA_FUZZ_TOOL_INPUT_H
