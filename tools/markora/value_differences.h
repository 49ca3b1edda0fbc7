// What differs between two values of one type lined up by diff: the fields whose bytes differ,
// and where their text forms are the same, what tells them apart.
#ifndef MARKORA_TOOL_VALUE_DIFFERENCES_H
#define MARKORA_TOOL_VALUE_DIFFERENCES_H

#include "annotated_decode.h"
#include "capture_reader.h"
#include "wire_walk.h"

#include <cstddef>
#include <string>
#include <vector>

namespace markora_tool {

// A field of a changed pair whose bytes differ, or that one of the two lacks (nullptr).
struct FieldDifference {
  const WireField* a = nullptr;
  const WireField* b = nullptr;
};

// The annotations of a changed pair's two values, which its differing fields point into until
// the next pair.
class PairAnnotator {
 public:
  // The fields of a and b, values of layout, whose bytes differ, in a's order, then those only
  // b has.
  std::vector<FieldDifference> differingFields(const WireLayout& layout, const CaptureItem& a,
                                               const CaptureItem& b);

 private:
  Annotator a_;
  Annotator b_;
};

// The first region whose bytes differ, by its index in both walks; the values' bytes differ.
std::size_t firstDifferingRegion(const CaptureItem& a, const CaptureItem& b);

// What differs where two values' text forms are the same, in the item whose bytes differ
// (size_a bytes at a, size_b at b): its presence byte, its NaN's bits (as the JSON form writes
// a NaN), or else its bytes, with a double's shortest form; a line of the report.
std::string sameTextDifference(const WireItem& item, const unsigned char* a, std::size_t size_a,
                               const unsigned char* b, std::size_t size_b,
                               const std::string& name_a, const std::string& name_b);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_VALUE_DIFFERENCES_H
