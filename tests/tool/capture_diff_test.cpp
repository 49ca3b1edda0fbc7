// diff's report held to the truth: pairs of captures made with known edits (values removed,
// added and changed at random places, damage in either capture), each edit looked for in the
// JSON report as what it is, at its numbers in both captures; and the small cases by name.

#include "bytes_source.h"
#include "capture_diff.h"
#include "damaged_captures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace catalog = markora_catalog;
using markora_tool::Capture;
using markora_tool::DiffOptions;
using markora_tool::DiffSummary;
using markora_tool_test::BytesSource;

// An edit by the numbers of its values: ("removed", a, 0), ("added", 0, b), ("changed", a, b);
// or by their offsets, with kNone for the side that has none.
using Edit = std::tuple<std::string, std::uint64_t, std::uint64_t>;
constexpr std::uint64_t kNone = UINT64_MAX;

Capture captureOf(const catalog::Bytes& bytes, const std::string& name) {
  return Capture{name, [&bytes] {
                   return std::unique_ptr<markora_tool::ByteSource>(
                       std::make_unique<BytesSource>(bytes, 4096));
                 }};
}

struct Report {
  std::set<Edit> edits;
  std::set<Edit> at_offsets;
  std::uint64_t damaged_a = 0;
  std::uint64_t damaged_b = 0;
  bool by_position = false;
  DiffSummary summary;
  std::string text;
};

Report diffOf(const std::string& type, const catalog::Bytes& a, const catalog::Bytes& b,
              DiffOptions options = {}) {
  options.json = true;
  std::ostringstream out;
  Report report;
  report.summary =
      markora_tool::diffCaptures(type, captureOf(a, "a"), captureOf(b, "b"), out, options);
  report.text = out.str();
  std::istringstream lines(report.text);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json object = nlohmann::json::parse(line);
    if (object.contains("by_position")) {
      report.by_position = true;
    } else if (object.contains("damage")) {
      ++(object["capture"] == "a" ? report.damaged_a : report.damaged_b);
    } else if (object["diff"] != "same") {
      const std::string kind = object["diff"];
      for (const nlohmann::json& value : object["values"]) {
        const auto side = [&](const char* name, const char* what) {
          return value.contains(name) ? value[name][what].get<std::uint64_t>() : kNone;
        };
        report.edits.emplace(kind, side("a", "number") == kNone ? 0 : side("a", "number"),
                             side("b", "number") == kNone ? 0 : side("b", "number"));
        report.at_offsets.emplace(kind, side("a", "offset"), side("b", "offset"));
      }
    }
  }
  return report;
}

// A capture of count values, and a copy edited at the rate given, each edit at least two
// unedited values from the next so that the fewest edits are the ones made; damage (three
// bytes of FF before a value) at the rate given in either.
struct EditedPair {
  catalog::Bytes a;
  catalog::Bytes b;
  std::set<Edit> edits;
  std::set<Edit> at_offsets;
  std::uint64_t damaged_a = 0;
  std::uint64_t damaged_b = 0;
};

EditedPair editedPair(std::uint32_t seed, bool text_params, std::size_t count, double edit_rate,
                      double damage_rate) {
  markora_tool_test::CaptureGenerator generator(seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> chance(0, 1);
  const auto value = [&] {
    return text_params ? catalog::wireForm(generator.textParams())
                       : catalog::wireForm(generator.pageNumberSettings());
  };
  EditedPair pair;
  std::uint64_t number_a = 0;
  std::uint64_t number_b = 0;
  std::size_t quiet = 2;  // unedited values since the last edit
  const auto append = [&](catalog::Bytes& to, const catalog::Bytes& bytes,
                          std::uint64_t& damaged) {
    if (chance(random) < damage_rate) {
      to.insert(to.end(), {0xFF, 0xFF, 0xFF});
      ++damaged;
    }
    const std::uint64_t at = to.size();
    to.insert(to.end(), bytes.begin(), bytes.end());
    return at;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const catalog::Bytes original = value();
    // Where the next value of each lands, once damage before it is there.
    std::uint64_t offset_a = 0;
    std::uint64_t offset_b = 0;
    const double roll = quiet >= 2 ? chance(random) : 1;
    if (roll < edit_rate / 3) {  // removed
      offset_a = append(pair.a, original, pair.damaged_a);
      pair.edits.emplace("removed", ++number_a, 0);
      pair.at_offsets.emplace("removed", offset_a, kNone);
      quiet = 0;
      continue;
    }
    if (roll < edit_rate * 2 / 3) {  // changed
      catalog::Bytes other = value();
      while (other == original) {
        other = value();
      }
      offset_a = append(pair.a, original, pair.damaged_a);
      offset_b = append(pair.b, other, pair.damaged_b);
      pair.edits.emplace("changed", ++number_a, ++number_b);
      pair.at_offsets.emplace("changed", offset_a, offset_b);
      quiet = 0;
      continue;
    }
    if (roll < edit_rate) {  // added before it
      offset_b = append(pair.b, value(), pair.damaged_b);
      pair.edits.emplace("added", 0, ++number_b);
      pair.at_offsets.emplace("added", kNone, offset_b);
      quiet = 0;
    } else {
      ++quiet;
    }
    append(pair.a, original, pair.damaged_a);
    append(pair.b, original, pair.damaged_b);
    ++number_a;
    ++number_b;
  }
  return pair;
}

struct Figures {
  std::uint64_t edits = 0;     // made
  std::uint64_t found = 0;     // of them, told as what they are at their numbers
  std::uint64_t found_at = 0;  // of them, told as what they are at their offsets
  std::uint64_t told = 0;      // edits the reports tell
  std::uint64_t damaged = 0;   // ranges made
  std::uint64_t damage_told = 0;
};

TEST(DiffFigures, EachEditIsFoundAsWhatItIsAtItsNumbers) {
  // (values a capture, one edit in so many, damage in so many values)
  const std::tuple<std::size_t, std::size_t, std::size_t> densities[] = {
      {5000, 1000, 0}, {5000, 100, 0}, {2000, 10, 0}, {2000, 100, 200}, {2000, 10, 200}};
  for (const auto& [count, every, damage_every] : densities) {
    Figures figures;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      const bool text_params = seed % 2 == 0;
      const EditedPair pair =
          editedPair(seed, text_params, count, 1.0 / static_cast<double>(every),
                     damage_every == 0 ? 0 : 1.0 / static_cast<double>(damage_every));
      const Report report =
          diffOf(text_params ? "TextParams" : "PageNumberSettings", pair.a, pair.b);
      figures.edits += pair.edits.size();
      figures.told += report.edits.size();
      for (const Edit& edit : pair.edits) {
        figures.found += report.edits.count(edit);
      }
      for (const Edit& edit : pair.at_offsets) {
        figures.found_at += report.at_offsets.count(edit);
      }
      figures.damaged += pair.damaged_a + pair.damaged_b;
      figures.damage_told += report.damaged_a + report.damaged_b;
      EXPECT_FALSE(report.by_position);
    }
    std::cout << "diff figures: " << count << " values, an edit in " << every << ", damage in "
              << (damage_every == 0 ? std::string("none") : std::to_string(damage_every)) << ": "
              << figures.found << " of " << figures.edits << " edits found at their numbers, "
              << figures.found_at << " at their offsets, " << figures.told - figures.found_at
              << " told that were not made; " << figures.damage_told << " of " << figures.damaged
              << " damaged ranges told\n";
    if (damage_every == 0) {
      EXPECT_EQ(figures.found, figures.edits);
      EXPECT_EQ(figures.told, figures.edits);
    } else {
      // Past damage the numbers are the reader's, which a value lost to the damage shifts;
      // each edit is still where it was made. A value the resync loses is told as removed or
      // added: a few of the damaged ranges.
      EXPECT_GE(figures.found_at * 100, figures.edits * 99);
      EXPECT_LE((figures.told - figures.found_at) * 100, figures.damaged * 10);
      EXPECT_GE(figures.damage_told * 100, figures.damaged * 95);
    }
  }
}

catalog::Bytes boxes(std::initializer_list<double> xs) {
  catalog::Bytes bytes;
  for (const double x : xs) {
    const catalog::Bytes one = catalog::wireForm(velt::iface::markora::Box(x, 0, 0, 0));
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

struct SmallCase {
  const char* name;
  catalog::Bytes a;
  catalog::Bytes b;
  std::set<Edit> edits;
};

void PrintTo(const SmallCase& small_case, std::ostream* out) { *out << small_case.name; }

class DiffSmallCase : public testing::TestWithParam<SmallCase> {};

TEST_P(DiffSmallCase, TellsTheEdits) {
  const Report report = diffOf("Box", GetParam().a, GetParam().b);
  EXPECT_EQ(report.edits, GetParam().edits) << report.text;
  EXPECT_EQ(report.summary.differ(), !GetParam().edits.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiffSmallCase,
    testing::Values(
        SmallCase{"BothEmpty", {}, {}, {}},
        SmallCase{"AEmpty", {}, boxes({1, 2}), {{"added", 0, 1}, {"added", 0, 2}}},
        SmallCase{"BEmpty", boxes({1, 2}), {}, {{"removed", 1, 0}, {"removed", 2, 0}}},
        SmallCase{"Identical", boxes({1, 2, 3}), boxes({1, 2, 3}), {}},
        SmallCase{"OneChanged", boxes({1, 2, 3}), boxes({1, 5, 3}), {{"changed", 2, 2}}},
        // A run moved is removed where it was and added where it went.
        SmallCase{"RunMoved",
                  boxes({1, 2, 3, 4, 5, 6}),
                  boxes({1, 4, 5, 6, 2, 3}),
                  {{"removed", 2, 0}, {"removed", 3, 0}, {"added", 0, 5}, {"added", 0, 6}}}),
    [](const testing::TestParamInfo<SmallCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(DiffBound, PastMaxEditsTheValuesAreComparedByPosition) {
  DiffOptions options;
  options.max_edits = 3;
  const Report report = diffOf("Box", boxes({1, 2, 3, 4}), boxes({0, 1, 2, 3, 4}), options);
  EXPECT_FALSE(report.by_position);
  const Report fallback = diffOf("Box", boxes({1, 2, 3, 4}), boxes({9, 8, 7, 6, 1}), options);
  EXPECT_TRUE(fallback.by_position);
  EXPECT_TRUE(fallback.summary.by_position);
  const std::set<Edit> by_position = {{"changed", 1, 1},
                                      {"changed", 2, 2},
                                      {"changed", 3, 3},
                                      {"changed", 4, 4},
                                      {"added", 0, 5}};
  EXPECT_EQ(fallback.edits, by_position);
}

TEST(DiffDamage, DamageIsToldWhereItFallsAndTheComparisonGoesOn) {
  catalog::Bytes damaged = boxes({1});
  // A cut value of 7 bytes: a Box needs 32.
  damaged.insert(damaged.end(), 7, 0x11);
  const catalog::Bytes rest = boxes({2, 3});
  damaged.insert(damaged.end(), rest.begin(), rest.end());
  const Report report = diffOf("Box", boxes({1, 2, 3}), damaged);
  // A Box has no length to disagree with: the cut shifts what follows, which is not whole.
  EXPECT_EQ(report.damaged_b, 1u) << report.text;
  EXPECT_TRUE(report.summary.differ());
}

}  // namespace

namespace {

TEST(DiffChangedPair, TellsEachFieldThatDiffersWithItsOffsetAndValueInBoth) {
  catalog::Bytes b = boxes({1, 2});
  const catalog::Bytes other = catalog::wireForm(velt::iface::markora::Box(3, 0, 9, 0));
  b.insert(b.end(), other.begin(), other.end());
  std::ostringstream out;
  DiffOptions options;
  options.json = true;
  markora_tool::diffCaptures("Box", captureOf(boxes({1, 2, 3}), "a"), captureOf(b, "b"), out,
                             options);
  const nlohmann::json line = nlohmann::json::parse(out.str());
  EXPECT_EQ(line["diff"], "changed");
  const nlohmann::json expected =
      nlohmann::json::parse(R"([{"path":["max_x"],"a":{"offset":80,"size":8,"value":"0"},)"
                            R"("b":{"offset":80,"size":8,"value":"9"}}])");
  EXPECT_EQ(line["values"][0]["fields"], expected) << out.str();
  EXPECT_EQ(line["values"][0]["a"]["number"], 3);
  EXPECT_EQ(line["values"][0]["b"]["offset"], 64);
}

}  // namespace
