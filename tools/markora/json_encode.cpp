#include "json_encode.h"

#include "annotated_decode.h"
#include "json_mapping.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace markora_tool {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

// The lines of a source, each without its line end.
class LineReader {
 public:
  explicit LineReader(ByteSource& input) : input_(input), chunk_(kReadSize) {}

  bool next(std::string& line) {
    for (;;) {
      const std::size_t end = pending_.find('\n', searched_);
      if (end != std::string::npos) {
        line.assign(pending_, 0, end);
        pending_.erase(0, end + 1);
        searched_ = 0;
        return true;
      }
      searched_ = pending_.size();
      if (ended_) {
        if (pending_.empty()) {
          return false;
        }
        line = std::move(pending_);
        pending_.clear();
        searched_ = 0;
        return true;
      }
      const std::size_t got = input_.readSome(chunk_.data(), chunk_.size());
      if (got == 0) {
        ended_ = true;
      } else {
        pending_.append(reinterpret_cast<const char*>(chunk_.data()), got);
      }
    }
  }

 private:
  ByteSource& input_;
  catalog::Bytes chunk_;
  std::string pending_;
  std::size_t searched_ = 0;  // pending_ holds no line end before this
  bool ended_ = false;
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
  const Annotation annotation = annotateValue<T>(bytes.data(), bytes.size()).annotation;
  for (const NonCanonicalByte& item : given.noncanonical) {
    const std::string name = item.field + " presence";
    const auto field = std::find_if(annotation.fields.begin(), annotation.fields.end(),
                                    [&](const WireField& f) { return f.name == name; });
    if (field == annotation.fields.end()) {
      throw JsonValueError("noncanonical", "a " + std::string(catalog::nameOf<T>()) +
                                               " has no optional field '" +
                                               escapeControls(item.field) + "'");
    }
    if (bytes[field->offset] == 0) {
      throw JsonValueError("noncanonical", "field " + escapeControls(item.field) +
                                               " is absent, and its presence byte is 00");
    }
    bytes[field->offset] = item.byte;
  }
  return bytes;
}

template <typename T>
void encodeAll(ByteSource& input, const std::function<void(const catalog::Bytes&)>& write) {
  LineReader lines(input);
  std::string line;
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
  const bool known = catalog::visitTypeNamed(
      type, [&](auto tag) { encodeAll<typename decltype(tag)::type>(input, write); });
  if (!known) {
    throw UsageError("unknown type '" + escapeControls(type) + "'; the types are " +
                     catalog::typeNames());
  }
}

}  // namespace markora_tool
