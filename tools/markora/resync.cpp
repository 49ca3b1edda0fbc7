#include "resync.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace markora_tool {
namespace {

constexpr int kTurns = 8;
// A candidate's worth (weigh()), chosen by the recovery figures of generated captures.
constexpr std::int64_t kPlausible = 2;
constexpr std::int64_t kImplausible = -3;
constexpr std::int64_t kFull = 2;
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
// The least worth a candidate is taken at.
constexpr std::int64_t kLeast = 2;
// Past the first candidate worth taking, the best within this many bytes is taken, the
// earliest among equals.
constexpr std::size_t kCandidateWindow = 512;
// What a candidate past the end of the best one's first value must be worth more than it.
constexpr std::int64_t kPastBest = 2;
// Bytes passed without a candidate are forgotten in pieces of this many.
constexpr std::size_t kPassedPiece = 64 * 1024;
// The run's values after a candidate's first lie within this many bytes of its end, checked
// alike whether they are held yet or not, so that what a candidate is does not depend on how
// the input arrives, and each candidate costs a bounded number of walks.
constexpr std::uint64_t kRunWindow = 64 * 1024;
// What one whole value is worth against bytes that are in none, for swallowed().
constexpr std::int64_t kBytesAValue = 64;
// Only this many of a value's first bytes are searched for the values it swallowed: they
// start near its start, where the damage is, and so a resync costs a bounded number of walks
// however long the value it finds.
constexpr std::size_t kSwallowedWindow = 512;

// What a candidate at held offset start is worth: the whole canonical values it runs through,
// each plausible one kPlausible and each other kImplausible, kFull more where the run is full
// (run values after the first) or meets the end of the input; kNone where no whole canonical
// value starts there. Reads what it needs.
std::int64_t weigh(HeldInput& input, std::size_t start, const WireLayout& layout,
                   std::uint64_t max_length, std::size_t run, Walk& walk,
                   std::uint64_t& first_size) {
  std::uint64_t at = start;
  std::uint64_t window = 0;  // the run's values end by this
  std::int64_t points = 0;
  bool full = false;
  std::size_t values = 0;
  for (std::size_t k = 0; k <= run; ++k) {
    if (k > 0 && !input.hold(at + 1)) {
      full = true;  // whole values up to the end of the input
      break;
    }
    bool whole = true;
    for (;;) {
      walkValue(layout, input.data() + at, static_cast<std::size_t>(input.size() - at),
                max_length, walk);
      if (walk.status != RegionStatus::truncated) {
        break;
      }
      if ((k > 0 && at + walk.at_least > window) || !input.hold(at + walk.at_least)) {
        whole = false;
        break;
      }
    }
    if (!whole || walk.status != RegionStatus::ok || (k > 0 && at + walk.consumed > window)) {
      break;  // further damage ends the run
    }
    points += plausible(layout, walk, input.data() + at) ? kPlausible : kImplausible;
    at += walk.consumed;
    if (k == 0) {
      window = at + kRunWindow;
      first_size = walk.consumed;
    }
    full = ++values == run + 1;
  }
  if (values == 0) {
    return kNone;
  }
  return points + (full ? kFull : 0);
}

// What a whole plausible value is worth in a reading (resyncByReading()), against a byte in
// none that costs one; chosen by the recovery figures of generated captures.
constexpr std::int64_t kValueWorth = 64;

// The most bytes by which a length prefix made smaller is looked for (shortenedPrefix()): fewer
// than an int's, which no damaged value leaves as its remains between two whole ones as often.
constexpr std::size_t kShortenedBy = 3;

// Whether the value walked at data, were one of its length prefixes by more, would read as a
// plausible whole value that ends by bytes later. A value whose prefix was made smaller reads
// so: whole, the bytes of its later fields shifted into its string, and by bytes in none before
// the value after it.
bool shortenedPrefix(const WireLayout& layout, const Walk& walk, const unsigned char* data,
                     std::size_t held, std::size_t by, std::uint64_t max_length,
                     const PlausibleTexts& texts, Walk& rest) {
  for (const Region& region : walk.regions) {
    if (layout[region.item].kind != catalog::WireKind::string) {
      continue;
    }
    const std::uint64_t says = region.says + by;
    const std::uint64_t after = region.offset + 4 + says;
    if (says > max_length || after > held ||
        !texts.holds(data + region.offset + 4, static_cast<std::size_t>(says))) {
      continue;
    }
    walkValue(layout, data + after, static_cast<std::size_t>(held - after), max_length, rest,
              region.item + 1);
    if (rest.status == RegionStatus::ok && after + rest.consumed == walk.consumed + by &&
        plausible(layout, rest, data + after, &texts)) {
      return true;
    }
  }
  return false;
}

// The best reading of the held bytes from the first: its pieces that start within
// kReadingSure bytes, at held offsets. first_shortened: whether the value at the first byte
// is no piece of it for shortenedPrefix().
std::vector<ReadingPiece> readWindow(HeldInput& input, const WireLayout& layout,
                                     std::uint64_t max_length, Walk& walk, PlausibleTexts& texts,
                                     bool& first_shortened) {
  Walk rest;
  input.hold(kReadingWindow + kReadingTail);
  const std::size_t held = std::min(input.size(), kReadingWindow + kReadingTail);
  const std::size_t window = std::min(held, kReadingWindow);
  const unsigned char* data = input.data();
  texts.build(data, held);
  // score[i]: the most the bytes from i to the window's end are worth; ends[i]: where the
  // value the best from i starts with ends, or 0 where it starts with a byte in none.
  std::vector<std::int64_t> score(window + 1, 0);
  std::vector<std::size_t> ends(window + 1, 0);
  // A value whose presence bytes are not all 00 or 01 is read as one where it comes in
  // turn, but the reading does not start at it.
  std::vector<bool> canonical(window + 1, false);
  for (std::size_t i = window; i-- > 0;) {
    score[i] = score[i + 1] - 1;
    walkValue(layout, data + i, held - i, max_length, walk);
    std::int64_t taken = 0;
    std::size_t end = 0;
    // A value that is not plausible is no piece of a reading: where one is whole, it is bytes
    // that only look like a value far more often than a value a program sent. One whose
    // presence bytes are not all 00 or 01 is seldom one a program sent either: it is worth
    // one more than its bytes in none, read only where nothing else explains them.
    if ((walk.status == RegionStatus::ok || walk.status == RegionStatus::not_canonical) &&
        plausible(layout, walk, data + i, &texts)) {
      end = i + static_cast<std::size_t>(walk.consumed);
      // One that would read as a value up to the value the best reading has next, were one
      // of its length prefixes a few more, is far more often one whose prefix was made smaller
      // than a whole one: no piece of a reading either.
      bool shortened = false;
      for (std::size_t by = 1; by <= kShortenedBy && end + by <= window && !shortened; ++by) {
        shortened = ends[end + by] != 0 && shortenedPrefix(layout, walk, data + i, held - i, by,
                                                           max_length, texts, rest);
      }
      if (shortened) {
        first_shortened = first_shortened || i == 0;
        continue;
      }
      const auto size = static_cast<std::int64_t>(walk.consumed);
      taken = (walk.status == RegionStatus::ok ? kValueWorth : 1 - size) +
              (end <= window ? score[end] : 0);
    }
    if (end != 0 && taken > score[i]) {
      score[i] = taken;
      ends[i] = end;
      canonical[i] = walk.status == RegionStatus::ok;
    }
  }
  std::vector<ReadingPiece> pieces;
  for (std::size_t i = 0; i < window && i < kReadingSure;) {
    if (ends[i] != 0) {
      pieces.push_back({i, ends[i] - i, true, canonical[i]});
      i = ends[i];
      continue;
    }
    const std::size_t start = i;
    while (i < window && ends[i] == 0) {
      ++i;
    }
    pieces.push_back({start, i - start, false, false});
  }
  return pieces;
}

}  // namespace

std::vector<ReadingPiece> resyncByReading(HeldInput& input, const WireLayout& layout,
                                          std::uint64_t max_length, std::size_t run,
                                          std::size_t look_back, ValueBefore& before) {
  Walk walk;
  PlausibleTexts texts;
  bool first_shortened = false;
  std::vector<ReadingPiece> pieces =
      readWindow(input, layout, max_length, walk, texts, first_shortened);
  const bool kept = look_back != 0 && !pieces.empty() && pieces[0].value &&
                    pieces[0].size == look_back;
  before = kept                                ? ValueBefore::kept
           : look_back != 0 && first_shortened ? ValueBefore::shortened
                                               : ValueBefore::passed;
  std::size_t first = kept ? 1 : 0;
  while (first < pieces.size() && !pieces[first].canonical) {
    ++first;
  }
  if (first == pieces.size()) {
    // No value among the sure pieces: past them, the first place to go on that resync()
    // finds, however far, and reading goes on there.
    if (pieces.empty()) {
      input.drop(input.size());
      return {};
    }
    input.drop(static_cast<std::size_t>(pieces.back().offset + pieces.back().size - 1));
    resync(input, layout, max_length, run);
    return {};
  }
  // Bytes in none at the end of the sure pieces may be the start of a value longer than the
  // bytes looked at: reading goes on there as it does anywhere.
  while (!pieces.back().value) {
    pieces.pop_back();
  }
  const std::uint64_t base = input.base();
  std::vector<ReadingPiece> sure(pieces.begin() + static_cast<std::ptrdiff_t>(first),
                                 pieces.end());
  for (ReadingPiece& piece : sure) {
    piece.offset += base;
  }
  input.drop(static_cast<std::size_t>(sure.front().offset - base));
  return sure;
}

std::size_t swallowed(const unsigned char* data, std::size_t end, const WireLayout& layout,
                      std::uint64_t max_length, Walk& walk) {
  if (end < 2) {
    return end;
  }
  const std::size_t searched = std::min(end, kSwallowedWindow);
  // score[i]: the most that the bytes from i to the window's end explain, kBytesAValue a whole
  // canonical value and -1 a byte that is in none; found back to front, each offset walked
  // once. A value that reaches past the window counts as one.
  std::vector<std::int64_t> score(searched + 1, 0);
  std::vector<bool> takes(searched + 1, false);  // the best from i starts with a value at i
  for (std::size_t i = searched - 1; i >= 1; --i) {
    score[i] = score[i + 1] - 1;
    walkValue(layout, data + i, end - i, max_length, walk);
    if (walk.status == RegionStatus::ok) {
      const auto next = i + static_cast<std::size_t>(walk.consumed);
      const std::int64_t taken = kBytesAValue + (next < searched ? score[next] : 0);
      if (taken > score[i]) {
        score[i] = taken;
        takes[i] = true;
      }
    }
  }
  // The value at data[0] explains its bytes as one; the values after it must do better.
  if (score[1] - 1 <= kBytesAValue) {
    return end;
  }
  std::size_t first = 1;
  while (!takes[first]) {
    ++first;
  }
  return first;
}

void resync(HeldInput& input, const WireLayout& layout, std::uint64_t max_length,
            std::size_t run) {
  Walk walk;
  input.drop(1);
  run = std::min(run, kLongestResyncRun);
  std::size_t best = 0;
  std::int64_t best_worth = kNone;
  std::uint64_t best_end = 0;  // where the best candidate's first value ends
  for (std::size_t at = 0;; ++at) {
    if (best_worth != kNone && at > best + kCandidateWindow) {
      break;
    }
    if (!input.hold(at + 1)) {
      if (best_worth == kNone) {
        input.drop(input.size());
        return;
      }
      break;
    }
    if (best_worth == kNone && at >= kPassedPiece) {
      input.drop(at);
      at = 0;
    }
    std::uint64_t first_size = 0;
    const std::int64_t worth = weigh(input, at, layout, max_length, run, walk, first_size);
    // A candidate past the first value of the best may be that value's run, which goes on
    // after it: it must be worth clearly more.
    const std::int64_t beat =
        best_worth == kNone ? kNone : best_worth + (at >= best_end ? kPastBest : 0);
    if (worth != kNone && worth >= kLeast && worth > beat) {
      best = at;
      best_worth = worth;
      best_end = at + first_size;
    }
  }
  input.drop(best);
  // A candidate whose first value holds a later candidate's values gives way to it; a few
  // times at most, so that the cost stays a few walks a byte.
  for (int turn = 0; turn < kTurns && input.size() > 0; ++turn) {
    walkValue(layout, input.data(), input.size(), max_length, walk);
    const auto end = static_cast<std::size_t>(walk.consumed);
    const std::size_t later = swallowed(input.data(), end, layout, max_length, walk);
    if (later >= end) {
      return;
    }
    input.drop(later);
  }
}

}  // namespace markora_tool
