/*
 * Turns JSON Lines into wire bytes. encodeJsonLines() picks the type by name, and encodeAll() then
 * takes one line at a time from LineReader, parses it, has wireBytes() encode it and hands the
 * result to write before it reads on. A line that is refused stops the run with its number, after
 * the values before it have been handed over.
 */
#include "json_encode.h"

#include "type_dispatch.h"

#include "held_input.h"
#include "wire_walk.h"
#include "json_mapping.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace markora_tool {
namespace {

// The lines of a source, each without its line end.
class LineReader {
 public:
  explicit LineReader(ByteSource& input) : input_(input) {}

  bool next(std::string& line) {
    input_.drop(consumed_);
    consumed_ = 0;
    for (;;) {
      // Taken afresh in each round, because readMore() may move the held bytes.
      const auto* first = reinterpret_cast<const char*>(input_.data());
      const std::string_view held(first, input_.size());
      const std::size_t end = held.find('\n', searched_);
      if (end != std::string_view::npos) {
        line.assign(first, end);
        consumed_ = end + 1;
        searched_ = 0;
        return true;
      }
      // The next search starts at the new bytes, so a long line is not searched again from its
      // start after each read.
      searched_ = held.size();
      if (!input_.readMore()) {
        line.assign(reinterpret_cast<const char*>(input_.data()), input_.size());
        consumed_ = input_.size();
        searched_ = 0;
        // A last line without a line end still counts: "a\nb" gives two lines, "a\n" gives one.
        return consumed_ != 0;
      }
    }
  }

 private:
  HeldInput input_;
  std::size_t consumed_ = 0;  // bytes of the last line and its end
  std::size_t searched_ = 0;  // the held bytes hold no line end before this
};

bool isBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// The library's wire form of the value, with the presence bytes the line gives put in place
// of the 01 that Encode writes for a present field.
template <typename T>
catalog::Bytes wireBytes(const JsonValue<T>& given) {
  catalog::Bytes bytes = catalog::wireForm(given.value);
  if (given.noncanonical.empty()) {
    return bytes;
  }
  const WireLayout& layout = layoutOf<T>();
  Walk walk;
  walkValue(layout, bytes.data(), bytes.size(), std::uint64_t{0xFFFFFFFF}, walk);
  for (const NonCanonicalByte& item : given.noncanonical) {
    // The layout names a presence byte after its field, so that of a field x is found as "x
    // presence".
    const std::string name = item.field + " presence";
    const auto field =
        std::find_if(walk.regions.begin(), walk.regions.end(),
                     [&](const Region& r) { return layout[r.item].path == name; });
    if (field == walk.regions.end()) {
      throw JsonValueError("noncanonical", "a " + std::string(catalog::nameOf<T>()) +
                                               " has no optional field '" +
                                               escapeControls(item.field) + "'");
    }
    // An absent field has no contents in bytes, so a presence byte that claims it would leave the
    // value malformed.
    if (bytes[static_cast<std::size_t>(field->offset)] == 0) {
      throw JsonValueError("noncanonical", "field " + escapeControls(item.field) +
                                               " is absent, and its presence byte is 00");
    }
    // Replaced in place, so the length and the offsets in walk still hold for the next item.
    bytes[static_cast<std::size_t>(field->offset)] = item.byte;
  }
  return bytes;
}

template <typename T>
void encodeAll(ByteSource& input, const std::function<void(const catalog::Bytes&)>& write) {
  LineReader lines(input);
  std::string line;
  // Blank lines are skipped but counted, so the number told is the line's place in the input.
  for (std::uint64_t number = 1; lines.next(line); ++number) {
    if (isBlank(line)) {
      continue;
    }
    const std::string where = "line " + std::to_string(number) + ": ";
    catalog::Bytes bytes;
    try {
      bytes = wireBytes(valueFromJson<T>(parseJson(line)));
    } catch (const JsonValueError& error) {
      // A field's name is the line's key, which may hold anything.
      throw UsageError(
          where +
          (error.field().empty() ? "" : "field " + escapeControls(error.field()) + ": ") +
          error.what());
    }
    write(bytes);
  }
}

}  // namespace

void encodeJsonLines(const std::string& type, ByteSource& input,
                     const std::function<void(const catalog::Bytes&)>& write) {
  visitType(type, [&](auto tag) { encodeAll<typename decltype(tag)::type>(input, write); });
}

}  // namespace markora_tool
