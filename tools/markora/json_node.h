// One line of JSON parsed into a JsonNode, with the limits that keep what a line builds
// bounded, and the words messages use for what they found. The JSON library parses; the node
// is the tool's own, whose destruction allocates nothing, so that exhausted memory is told
// like everywhere else in the tool rather than ending the process in a destructor.
#ifndef MARKORA_TOOL_JSON_NODE_H
#define MARKORA_TOOL_JSON_NODE_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace markora_tool {

// A JSON document that holds no value of the type asked for. field is where, as the text form
// labels it (text_box.min_x); empty for the object as a whole.
class JsonValueError : public std::runtime_error {
 public:
  JsonValueError(std::string field, const std::string& message)
      : std::runtime_error(message), field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// One parsed JSON value. Its nesting is bounded by the parser (kJsonDepthLimit), so that its
// recursive destruction stays shallow.
struct JsonNode {
  enum class Kind { null, boolean, integer, unsigned_integer, real, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  double real = 0;
  std::string text;  // a string, or a number as it was written
  std::vector<std::pair<std::string, JsonNode>> members;  // an object's, in order
  std::vector<JsonNode> elements;                         // an array's

  bool isInteger() const { return kind == Kind::integer || kind == Kind::unsigned_integer; }
  // The member named key, or nullptr.
  const JsonNode* find(std::string_view key) const;
};

// Deeper than any value of the interface nests.
constexpr std::size_t kJsonDepthLimit = 16;
// Far more values (scalars, arrays and objects) than a line of any value holds, so that
// what a line builds is bounded whatever it holds.
constexpr std::size_t kJsonValueLimit = 256;

// Parses one JSON text. Throws JsonValueError (no field) for one that is malformed, holds a
// NUL byte, is nested deeper than kJsonDepthLimit or holds more than kJsonValueLimit values,
// with what the parser says and where; and JsonValueError with the field for a key given
// twice in one object. A number keeps its text as written, so that -0 is told from 0. The
// members of a line that encode does not read (number, offset, size) are kept as their kind
// alone where they are an array or an object, whose contents are passed over unbuilt.
JsonNode parseJson(std::string_view text);

// The members of a value's line that encode does not read: they tell where a value was.
bool isWhereMember(std::string_view key);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_JSON_NODE_H
