/*
 * Measures how many edits separate a typed name from the candidates and turns a single clear
 * winner into a hint; with no winner the caller's fallback text comes back. The edits allowed grow
 * with the typed length, from none to three. Joining names into a readable list is separate from
 * that search, and no state outlives a call.
 */
#include "suggestion.h"

#include <algorithm>
#include <cstddef>

namespace markora_tool {
namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The optimal string alignment distance: insertions, deletions, substitutions and swaps of
// neighbours, each one edit; '_' and '-' are one letter, as option names and labels mix them.
std::size_t editDistance(std::string_view a, std::string_view b) {
  const auto same = [](char x, char y) {
    const auto dash = [](char c) { return c == '_' ? '-' : folded(c); };
    return dash(x) == dash(y);
  };
  // d[i][j] is the distance between the first i letters of a and the first j of b, so row and
  // column 0 cost one edit a letter.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) {
    d[i][0] = i;
  }
  for (std::size_t j = 0; j <= b.size(); ++j) {
    d[0][j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap reaches back two letters in both names, hence the guards: "ab" to "ba" costs
      // d[0][0] + 1 = 1, not two substitutions.
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string didYouMean(std::string_view typed, const std::vector<std::string>& candidates,
                       const std::string& otherwise) {
  // Within one edit of every other name, a name of three letters suggests nothing.
  const std::size_t most = typed.size() < 4    ? 0
                           : typed.size() < 7  ? 1
                           : typed.size() < 12 ? 2
                                               : 3;
  // One past the limit, so the strict comparison below accepts distances up to most; with most 0,
  // a name differing only in case or dashes still matches.
  std::size_t best = most + 1;
  std::string nearest;
  bool tied = false;
  for (const std::string& candidate : candidates) {
    if (candidate == typed) {
      continue;
    }
    const std::size_t distance = editDistance(typed, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
      tied = false;
    } else if (distance == best) {
      // A tie at the starting value leaves nearest empty, and a closer candidate later clears it.
      tied = true;
    }
  }
  return tied || nearest.empty() ? otherwise : "; did you mean " + nearest + "?";
}

std::string orList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Testing for the first name before the last keeps a single name free of " or ".
    list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return list;
}

}  // namespace markora_tool
