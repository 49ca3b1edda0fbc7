// The table of the catalog's types as a capture reader sees them, built once: each type's name,
// its wire layout, and a holder of its decoded value that the views print from.
#ifndef MARKORA_TOOL_CAPTURE_TYPE_H
#define MARKORA_TOOL_CAPTURE_TYPE_H

#include "json_mapping.h"
#include "wire_walk.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace markora_tool {

// A value of one type, decoded by the library's own Decode. Each reader holds one and reuses it
// from value to value.
class DecodedValue {
 public:
  virtual ~DecodedValue() = default;
  // The library's Decode of the size bytes at bytes: false unless it takes all of them.
  virtual bool decode(const unsigned char* bytes, std::size_t size) = 0;
  // The value's one-line text form, as the library writes it (not yet escaped).
  virtual std::string text() const = 0;
  // Its JSON line object (json_mapping.h), without the line end.
  virtual void appendJson(std::string& out, std::uint64_t number, std::uint64_t offset,
                          std::uint64_t size, const std::vector<NonCanonicalByte>& noncanonical,
                          std::string_view suspect) const = 0;
};

struct CaptureType {
  std::string_view name;
  const WireLayout* layout = nullptr;
  std::unique_ptr<DecodedValue> (*make_value)() = nullptr;
};

// The type named name; throws unknownType's UsageError for a name that is none.
const CaptureType& captureType(std::string_view name);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_CAPTURE_TYPE_H
