// Two sequences of values lined up by a shortest edit script, each value known by a key (a
// hash of its bytes), so that an insertion is told as one insertion and not as every later
// value differing.
#ifndef MARKORA_TOOL_VALUE_ALIGNMENT_H
#define MARKORA_TOOL_VALUE_ALIGNMENT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace markora_tool {

// A run of the alignment: values [a_begin, a_begin + a_count) of A against
// [b_begin, b_begin + b_count) of B.
struct AlignedRun {
  enum class Kind {
    equal,    // the same keys, a_count == b_count
    removed,  // only in A, b_count == 0
    added,    // only in B, a_count == 0
    changed,  // aligned but not equal, a_count == b_count
  };
  Kind kind;
  std::size_t a_begin;
  std::size_t a_count;
  std::size_t b_begin;
  std::size_t b_count;

  bool operator==(const AlignedRun& other) const {
    return kind == other.kind && a_begin == other.a_begin && a_count == other.a_count &&
           b_begin == other.b_begin && b_count == other.b_count;
  }
};

// The runs of a shortest edit script from a to b (Myers' O(ND) algorithm in linear space),
// in order, covering both sequences. Where removals and additions meet, as many as pair up
// are told as changed values, the first removed with the first added; the rest stay removed
// or added. Time O((N + M) * D) for D removals and additions; memory, besides the keys,
// O(min(N + M, max_edits)) words.
// Returns nullopt, having spent O((N + M) * max_edits), when D exceeds max_edits.
std::optional<std::vector<AlignedRun>> alignValues(const std::vector<std::uint64_t>& a,
                                                   const std::vector<std::uint64_t>& b,
                                                   std::size_t max_edits);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_VALUE_ALIGNMENT_H
