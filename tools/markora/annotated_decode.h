// The annotated decode: one value's wire form walked field by field, in the library's wire
// order, with where each field lies, its bytes and what it decodes to, presence bytes
// included. Where the bytes end inside the value, it tells which field they end in and how
// many bytes the value needs at least.
//
// This is the tool's one copy of the wire order. It reads each field with the same runtime
// and enumeration marshallers as the library's own Decode and stores it through the same
// setters, and a test holds it to that Decode: same value, same bytes consumed, same point of
// failure.
#ifndef MARKORA_TOOL_ANNOTATED_DECODE_H
#define MARKORA_TOOL_ANNOTATED_DECODE_H

#include "wire_types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace markora_tool {

// One item of a wire form.
struct WireField {
  std::string name;        // the text form's label; nested as text_box.min_x
  std::size_t offset = 0;  // of its first byte, from the first byte walked
  Bytes bytes;             // all of its bytes, or those there are where the input ends
  std::string value;       // decoded and escaped for a terminal; empty where the input ends
};

// A length prefix that is there whole and says more bytes than follow it.
struct LengthPrefix {
  std::uint64_t says = 0;
  std::size_t left_after = 0;
};

// Where the bytes end inside a value. Counts are 64-bit: a length prefix may say 4 GiB.
struct Shortfall {
  std::string field;        // the field the bytes end in
  std::size_t offset = 0;   // of that field
  std::uint64_t needs = 0;  // bytes the field needs: its size, or its prefix and what it says
  std::size_t left = 0;     // bytes there from the field's offset on
  std::optional<LengthPrefix> length_prefix;
  // Bytes the value needs at least: the fields before, this field, and the smallest wire form
  // of every field after it (an optional field as absent).
  std::uint64_t at_least = 0;
};

struct Annotation {
  std::vector<WireField> fields;  // in wire order; the last one is short when shortfall is set
  std::size_t consumed = 0;       // bytes taken by the whole fields
  std::optional<Shortfall> shortfall;
};

template <typename T>
struct AnnotatedValue {
  Annotation annotation;
  std::optional<T> value;  // the decoded value, when the bytes hold all of it
};

// Walks one value of type T from the first of size bytes at data; bytes after it are left.
template <typename T>
AnnotatedValue<T> annotateValue(const unsigned char* data, std::size_t size);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_ANNOTATED_DECODE_H
