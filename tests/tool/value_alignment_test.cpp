// The alignment of two value sequences held to the truth: the fewest removals and additions
// (by the longest common subsequence), and runs that rebuild B from A.

#include "value_alignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace markora_tool {

// Lives in markora_tool because GoogleTest finds PrintTo by argument-dependent lookup, in the
// namespace of AlignedRun. In the anonymous namespace below, a failed comparison of runs would not
// print through it.
void PrintTo(const AlignedRun& run, std::ostream* out) {
  // Indexed by the numeric value of the kind, so the order of the names must follow that of the
  // enumerators.
  static const char* const kinds[] = {"equal", "removed", "added", "changed"};
  *out << kinds[static_cast<int>(run.kind)] << " A[" << run.a_begin << ", +" << run.a_count
       << ") B[" << run.b_begin << ", +" << run.b_count << ")";
}

}  // namespace markora_tool

namespace {

using markora_tool::AlignedRun;
using markora_tool::alignValues;
using Kind = AlignedRun::Kind;
using Keys = std::vector<std::uint64_t>;

// The reference that alignValues is held to, by plain dynamic programming. It takes time and
// memory in proportion to a.size() * b.size(), so it suits only the short random sequences.
std::size_t fewestEdits(const Keys& a, const Keys& b) {
  // common[i][j] is the length of the longest common subsequence of a from i on and b from j on.
  // The extra row and column stand for an empty rest and stay 0.
  std::vector<std::vector<std::size_t>> common(a.size() + 1,
                                               std::vector<std::size_t>(b.size() + 1));
  // Backwards, because each cell reads the cells at i + 1 and j + 1. The test i-- > 0 ends the
  // unsigned countdown before it can wrap, also for an empty sequence.
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                  : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  // A key in common is neither removed from A nor added from B, so it saves two edits. For {1, 2,
  // 3, 4} and {1, 9, 4} the common part is {1, 4}, giving 4 + 3 - 2 * 2 = 3.
  return a.size() + b.size() - 2 * common[0][0];
}

// Checks that runs cover both sequences in order, that equal runs hold equal keys and
// changed runs unequal ones, and returns the removals and additions they tell.
std::size_t checkRuns(const Keys& a, const Keys& b, const std::vector<AlignedRun>& runs) {
  // i and j are where the next run has to begin in A and B. Checks here are EXPECT_, since ASSERT_
  // works only in a function returning void.
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t edits = 0;
  for (const AlignedRun& run : runs) {
    EXPECT_EQ(run.a_begin, i);
    EXPECT_EQ(run.b_begin, j);
    EXPECT_TRUE(run.a_count != 0 || run.b_count != 0);
    // The larger count makes at() throw if an equal or changed run reaches past the end of either
    // sequence, instead of reading outside it.
    for (std::size_t k = 0; k < std::max(run.a_count, run.b_count); ++k) {
      switch (run.kind) {
        case Kind::equal:
          EXPECT_EQ(a.at(i + k), b.at(j + k));
          break;
        case Kind::changed:
          EXPECT_NE(a.at(i + k), b.at(j + k));
          break;
        default:
          break;
      }
    }
    if (run.kind == Kind::equal || run.kind == Kind::changed) {
      EXPECT_EQ(run.a_count, run.b_count);
    }
    EXPECT_TRUE(run.kind != Kind::removed || run.b_count == 0);
    EXPECT_TRUE(run.kind != Kind::added || run.a_count == 0);
    // A changed pair counts as two edits, one removal and one addition, the same measure as
    // fewestEdits uses.
    edits += run.kind == Kind::equal ? 0 : run.a_count + run.b_count;
    i += run.a_count;
    j += run.b_count;
  }
  // Runs that stop early pass every check in the loop; only these totals show an uncovered tail.
  EXPECT_EQ(i, a.size());
  EXPECT_EQ(j, b.size());
  return edits;
}

TEST(ValueAlignment, FindsTheFewestEditsOnRandomSequences) {
  std::mt19937_64 random(20270105);
  for (int trial = 0; trial < 3000; ++trial) {
    // One to four distinct keys, so that repeats and ties between alignments are frequent; lengths
    // run from 0 to 13, empty sequences included.
    const std::uint64_t letters = 1 + random() % 4;
    Keys a(static_cast<std::size_t>(random() % 14));
    Keys b(static_cast<std::size_t>(random() % 14));
    for (auto& key : a) key = random() % letters;
    for (auto& key : b) key = random() % letters;
    // Removing all of A and adding all of B costs exactly this much, so the bound can never be the
    // reason for no result.
    const auto runs = alignValues(a, b, a.size() + b.size());
    ASSERT_TRUE(runs.has_value());
    // Only the number of edits is compared, as several alignments can share the minimum.
    ASSERT_EQ(checkRuns(a, b, *runs), fewestEdits(a, b)) << "trial " << trial;
  }
}

TEST(ValueAlignment, FindsTheEditsMadeToALongSequence) {
  std::mt19937_64 random(7);
  Keys a(5000);
  for (auto& key : a) key = random();
  Keys b = a;
  // Edited from the back to the front, so that each position still means the same place in A. The
  // cost is 10 removals, 2 for the changed key and 3 additions: 15, well within the bound of 100.
  b.erase(b.begin() + 4000, b.begin() + 4010);
  b[2500] = 1;
  b.insert(b.begin() + 100, {2, 3, 4});
  const auto runs = alignValues(a, b, 100);
  ASSERT_TRUE(runs.has_value());
  // B runs 3 ahead of A after the insertion (2500 meets 2503) and 7 behind after the removal (4010
  // meets 4003).
  const std::vector<AlignedRun> expected = {
      {Kind::equal, 0, 100, 0, 100},         {Kind::added, 100, 0, 100, 3},
      {Kind::equal, 100, 2400, 103, 2400},   {Kind::changed, 2500, 1, 2503, 1},
      {Kind::equal, 2501, 1499, 2504, 1499}, {Kind::removed, 4000, 10, 4003, 0},
      {Kind::equal, 4010, 990, 4003, 990}};
  EXPECT_EQ(*runs, expected);
}

struct SmallCase {
  std::string name;
  Keys a;
  Keys b;
  std::vector<AlignedRun> runs;
};

void PrintTo(const SmallCase& small_case, std::ostream* out) { *out << small_case.name; }

class SmallAlignment : public testing::TestWithParam<SmallCase> {};

TEST_P(SmallAlignment, TellsTheRuns) {
  const auto runs = alignValues(GetParam().a, GetParam().b, 100);
  ASSERT_TRUE(runs.has_value());
  EXPECT_EQ(*runs, GetParam().runs);
}

// Keys removed and added at the same place pair up as changed, and the surplus follows as a run of
// its own: {2, 3} against {9} is one changed and one removed. The names become parts of test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmallAlignment,
    testing::Values(SmallCase{"BothEmpty", {}, {}, {}},
                    SmallCase{"AEmpty", {}, {1, 2}, {{Kind::added, 0, 0, 0, 2}}},
                    SmallCase{"BEmpty", {1, 2}, {}, {{Kind::removed, 0, 2, 0, 0}}},
                    SmallCase{"Identical", {1, 2, 3}, {1, 2, 3}, {{Kind::equal, 0, 3, 0, 3}}},
                    SmallCase{"OneChanged",
                              {1, 2, 3},
                              {1, 9, 3},
                              {{Kind::equal, 0, 1, 0, 1},
                               {Kind::changed, 1, 1, 1, 1},
                               {Kind::equal, 2, 1, 2, 1}}},
                    SmallCase{"MoreRemovedThanAdded",
                              {1, 2, 3, 4},
                              {1, 9, 4},
                              {{Kind::equal, 0, 1, 0, 1},
                               {Kind::changed, 1, 1, 1, 1},
                               {Kind::removed, 2, 1, 2, 0},
                               {Kind::equal, 3, 1, 2, 1}}},
                    // A run moved is a removal where it was and an addition where it went.
                    SmallCase{"RunMoved",
                              {1, 2, 3, 4, 5, 6},
                              {1, 4, 5, 6, 2, 3},
                              {{Kind::equal, 0, 1, 0, 1},
                               {Kind::removed, 1, 2, 1, 0},
                               {Kind::equal, 3, 3, 1, 3},
                               {Kind::added, 6, 0, 4, 2}}}),
    [](const testing::TestParamInfo<SmallCase>& param_info) { return param_info.param.name; });

// The bound is inclusive: five keys against five others cost 10 edits, refused at 9 and found at
// 10.
TEST(ValueAlignment, GivesUpPastTheBound) {
  const Keys a = {1, 2, 3, 4, 5};
  const Keys b = {6, 7, 8, 9, 10};
  EXPECT_FALSE(alignValues(a, b, 9).has_value());
  EXPECT_TRUE(alignValues(a, b, 10).has_value());
  EXPECT_FALSE(alignValues({}, {1, 2, 3}, 2).has_value());
  // Every second key differs, so four changed pairs cost 8 edits although only four positions
  // differ.
  const Keys c = {1, 2, 3, 4, 5, 6, 7, 8};
  const Keys d = {1, 0, 3, 0, 5, 0, 7, 0};
  EXPECT_FALSE(alignValues(c, d, 7).has_value());
  EXPECT_TRUE(alignValues(c, d, 8).has_value());
}

}  // namespace
