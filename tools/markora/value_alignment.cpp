#include "value_alignment.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace markora_tool {
namespace {

using Keys = std::vector<std::uint64_t>;
using Kind = AlignedRun::Kind;

std::uint64_t key(const Keys& keys, std::ptrdiff_t index) {
  return keys[static_cast<std::size_t>(index)];
}

// Where the middle snake of a subproblem lies: the diagonal run from (x, y) to (u, v) that a
// shortest path of `edits` removals and additions passes through halfway.
struct Snake {
  std::ptrdiff_t x, y, u, v;
  std::size_t edits;
};

class Aligner {
 public:
  // A search of d steps reaches diagonals -d - 1 to d + 1, and it stops past limit edits.
  Aligner(const Keys& a, const Keys& b, std::size_t limit)
      : a_(a),
        b_(b),
        forward_(2 * (std::min((a.size() + b.size() + 1) / 2, limit / 2 + 1) + 2) + 1),
        backward_(forward_.size()) {}

  // Finds the middle snake of a[a0, a1) against b[b0, b1), both nonempty and differing at
  // both ends; gives up past `limit` edits.
  std::optional<Snake> middleSnake(std::ptrdiff_t a0, std::ptrdiff_t a1, std::ptrdiff_t b0,
                                   std::ptrdiff_t b1, std::size_t limit) {
    const std::ptrdiff_t n = a1 - a0;
    const std::ptrdiff_t m = b1 - b0;
    const std::ptrdiff_t delta = n - m;
    const bool odd = (delta & 1) != 0;
    // diagonal(forward_, k): the furthest x reached on diagonal k = x - y from (a0, b0);
    // diagonal(backward_, k): the same from (a1, b1) with both sequences read backwards, whose
    // diagonal k is the forward diagonal delta - k.
    const std::ptrdiff_t half = (n + m + 1) / 2;
    diagonal(forward_, 1) = 0;
    diagonal(backward_, 1) = 0;
    for (std::ptrdiff_t d = 0; d <= half; ++d) {
      // The fewest edits this step can find: 2d - 1 forward, 2d backward.
      const std::ptrdiff_t least = odd ? 2 * d - 1 : 2 * d;
      if (least > 0 && static_cast<std::size_t>(least) > limit) {
        return std::nullopt;
      }
      for (std::ptrdiff_t k = -d; k <= d; k += 2) {
        std::ptrdiff_t x =
            (k == -d || (k != d && diagonal(forward_, k - 1) < diagonal(forward_, k + 1)))
                ? diagonal(forward_, k + 1)
                : diagonal(forward_, k - 1) + 1;
        std::ptrdiff_t y = x - k;
        const std::ptrdiff_t x_start = x;
        const std::ptrdiff_t y_start = y;
        while (x < n && y < m && key(a_, a0 + x) == key(b_, b0 + y)) {
          ++x;
          ++y;
        }
        diagonal(forward_, k) = x;
        // Backward diagonal c = delta - k; it reached x_back from the end.
        const std::ptrdiff_t c = delta - k;
        if (odd && c >= -(d - 1) && c <= d - 1 && x + diagonal(backward_, c) >= n) {
          return Snake{a0 + x_start, b0 + y_start, a0 + x, b0 + y,
                       static_cast<std::size_t>(2 * d - 1)};
        }
      }
      for (std::ptrdiff_t k = -d; k <= d; k += 2) {
        std::ptrdiff_t x =
            (k == -d || (k != d && diagonal(backward_, k - 1) < diagonal(backward_, k + 1)))
                ? diagonal(backward_, k + 1)
                : diagonal(backward_, k - 1) + 1;
        std::ptrdiff_t y = x - k;
        const std::ptrdiff_t x_start = x;
        const std::ptrdiff_t y_start = y;
        while (x < n && y < m && key(a_, a1 - 1 - x) == key(b_, b1 - 1 - y)) {
          ++x;
          ++y;
        }
        diagonal(backward_, k) = x;
        const std::ptrdiff_t c = delta - k;
        if (!odd && c >= -d && c <= d && x + diagonal(forward_, c) >= n) {
          return Snake{a1 - x, b1 - y, a1 - x_start, b1 - y_start,
                       static_cast<std::size_t>(2 * d)};
        }
      }
    }
    return std::nullopt;  // not reached: a path of at most n + m edits always exists
  }

  // Appends the runs of a[a0, a1) against b[b0, b1); false past `limit` edits.
  bool align(std::ptrdiff_t a0, std::ptrdiff_t a1, std::ptrdiff_t b0, std::ptrdiff_t b1,
             std::size_t limit) {
    std::ptrdiff_t prefix = 0;
    while (a0 + prefix < a1 && b0 + prefix < b1 &&
           key(a_, a0 + prefix) == key(b_, b0 + prefix)) {
      ++prefix;
    }
    emit(Kind::equal, a0, prefix, b0, prefix);
    a0 += prefix;
    b0 += prefix;
    std::ptrdiff_t suffix = 0;
    while (a0 < a1 - suffix && b0 < b1 - suffix &&
           key(a_, a1 - 1 - suffix) == key(b_, b1 - 1 - suffix)) {
      ++suffix;
    }
    const bool done = alignInner(a0, a1 - suffix, b0, b1 - suffix, limit);
    emit(Kind::equal, a1 - suffix, suffix, b1 - suffix, suffix);
    return done;
  }

  std::vector<AlignedRun> runs;

 private:
  // Diagonal 0 at the middle.
  static std::ptrdiff_t& diagonal(std::vector<std::ptrdiff_t>& furthest, std::ptrdiff_t k) {
    return furthest[furthest.size() / 2 + static_cast<std::size_t>(k)];
  }

  bool alignInner(std::ptrdiff_t a0, std::ptrdiff_t a1, std::ptrdiff_t b0, std::ptrdiff_t b1,
                  std::size_t limit) {
    if (a0 == a1 || b0 == b1) {
      if (static_cast<std::size_t>((a1 - a0) + (b1 - b0)) > limit) {
        return false;
      }
      emit(Kind::removed, a0, a1 - a0, b0, 0);
      emit(Kind::added, a1, 0, b0, b1 - b0);
      return true;
    }
    const std::optional<Snake> snake = middleSnake(a0, a1, b0, b1, limit);
    if (!snake) {
      return false;
    }
    // The two halves share the snake's edits, so neither can exceed what is left.
    return align(a0, snake->x, b0, snake->y, limit) && align(snake->x, a1, snake->y, b1, limit);
  }

  void emit(Kind kind, std::ptrdiff_t a_begin, std::ptrdiff_t a_count, std::ptrdiff_t b_begin,
            std::ptrdiff_t b_count) {
    if (a_count == 0 && b_count == 0) {
      return;
    }
    if (!runs.empty() && runs.back().kind == kind) {
      runs.back().a_count += static_cast<std::size_t>(a_count);
      runs.back().b_count += static_cast<std::size_t>(b_count);
      return;
    }
    runs.push_back({kind, static_cast<std::size_t>(a_begin), static_cast<std::size_t>(a_count),
                    static_cast<std::size_t>(b_begin), static_cast<std::size_t>(b_count)});
  }

  const Keys& a_;
  const Keys& b_;
  std::vector<std::ptrdiff_t> forward_;
  std::vector<std::ptrdiff_t> backward_;
};

// Removals and additions between two equal runs, as changed pairs first, then what is left.
std::vector<AlignedRun> pairChanges(const std::vector<AlignedRun>& runs) {
  std::vector<AlignedRun> paired;
  for (std::size_t i = 0; i < runs.size();) {
    if (runs[i].kind == Kind::equal) {
      paired.push_back(runs[i++]);
      continue;
    }
    AlignedRun removed{Kind::removed, runs[i].a_begin, 0, runs[i].b_begin, 0};
    AlignedRun added{Kind::added, runs[i].a_begin, 0, runs[i].b_begin, 0};
    for (; i < runs.size() && runs[i].kind != Kind::equal; ++i) {
      removed.a_count += runs[i].a_count;
      added.b_count += runs[i].b_count;
    }
    const std::size_t changed = std::min(removed.a_count, added.b_count);
    if (changed != 0) {
      paired.push_back({Kind::changed, removed.a_begin, changed, added.b_begin, changed});
    }
    if (removed.a_count > changed) {
      paired.push_back({Kind::removed, removed.a_begin + changed, removed.a_count - changed,
                        added.b_begin + added.b_count, 0});
    }
    if (added.b_count > changed) {
      paired.push_back({Kind::added, removed.a_begin + removed.a_count, 0,
                        added.b_begin + changed, added.b_count - changed});
    }
  }
  return paired;
}

}  // namespace

std::optional<std::vector<AlignedRun>> alignValues(const Keys& a, const Keys& b,
                                                   std::size_t max_edits) {
  Aligner aligner(a, b, max_edits);
  if (!aligner.align(0, static_cast<std::ptrdiff_t>(a.size()), 0,
                     static_cast<std::ptrdiff_t>(b.size()), max_edits)) {
    return std::nullopt;
  }
  return pairChanges(aligner.runs);
}

}  // namespace markora_tool
