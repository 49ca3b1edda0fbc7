// How well decode --keep-going finds the values past damage, on captures like those programs
// send (damaged_captures.h): the share of the values the damage left whole that are printed
// at their true offset with their true size, and the share of printed values that are bogus.

#include "bytes_source.h"
#include "damaged_captures.h"
#include "decoder.h"
#include "tool_errors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using markora_tool_test::BytesSource;
using markora_tool_test::CaptureGenerator;
using markora_tool_test::CaptureSet;
using markora_tool_test::TrueValue;

struct Figures {
  std::uint64_t whole = 0;    // values the damage left whole
  std::uint64_t found = 0;    // of them, printed at their offset with their size
  std::uint64_t printed = 0;  // values printed, those no reader can tell from whole ones aside
  std::uint64_t bogus = 0;    // printed values that are none of the whole ones
};

bool holds(const std::vector<TrueValue>& values, const TrueValue& value) {
  return std::binary_search(
      values.begin(), values.end(), value, [](const TrueValue& a, const TrueValue& b) {
        return a.offset < b.offset || (a.offset == b.offset && a.size < b.size);
      });
}

Figures recover(const std::vector<markora_tool_test::DamagedCapture>& captures) {
  Figures figures;
  for (const auto& capture : captures) {
    BytesSource input(capture.bytes);
    std::ostringstream out;
    markora_tool::DecodeRequest request;
    request.json = true;
    request.keep_going = true;
    markora_tool::decodeValues(capture.type, input, out, request);
    // The values printed, less those a damaged range after them takes back (range_offset).
    std::vector<TrueValue> printed;
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) {
      const nlohmann::json object = nlohmann::json::parse(line);
      if (!object.contains("damage")) {
        printed.push_back(
            {object.at("offset").get<std::uint64_t>(), object.at("size").get<std::uint64_t>()});
      } else if (object.contains("range_offset")) {
        printed.pop_back();
      }
    }
    for (const TrueValue& value : printed) {
      if (holds(capture.unseen, value)) {
        continue;
      }
      ++figures.printed;
      ++(holds(capture.whole, value) ? figures.found : figures.bogus);
    }
    figures.whole += capture.whole.size();
  }
  return figures;
}

struct RecoveryCase {
  const char* name;
  CaptureSet set;
  std::size_t captures;
  // The figures the resync reaches today: a change that finds fewer, or prints more bogus
  // values, fails here.
  double least_found;  // per cent of the whole values
  double most_bogus;   // per cent of the printed values
};

class Recovery : public testing::TestWithParam<RecoveryCase> {};

TEST_P(Recovery, FindsTheWholeValuesPastDamageAndFewBogusOnes) {
  const RecoveryCase& c = GetParam();
  const Figures figures = recover(CaptureGenerator(23).captures(c.set, c.captures));
  const double found =
      100.0 * static_cast<double>(figures.found) / static_cast<double>(figures.whole);
  const double bogus =
      100.0 * static_cast<double>(figures.bogus) / static_cast<double>(figures.printed);
  std::cout << "recovery " << std::left << std::setw(14) << c.name << std::right << std::fixed
            << std::setprecision(2) << ": found " << figures.found << " of " << figures.whole
            << " (" << found << " %), bogus " << figures.bogus << " of " << figures.printed
            << " (" << bogus << " %)\n";
  EXPECT_GE(found, c.least_found);
  EXPECT_LE(bogus, c.most_bogus);
}

const RecoveryCase kRecoveryCases[] = {
    {"short", CaptureSet::short_exchange, 2000, 99.5, 0.9},
    {"long", CaptureSet::long_capture, 200, 99.95, 0.05},
    {"every_third", CaptureSet::every_third, 100, 99.0, 1.2},
    {"every_second", CaptureSet::every_second, 100, 98.5, 2.0},
    {"length_prefix", CaptureSet::length_prefix, 100, 99.9, 0.15},
    {"two_types", CaptureSet::two_types, 200, 98.0, 0.4},
};

INSTANTIATE_TEST_SUITE_P(Sets, Recovery, testing::ValuesIn(kRecoveryCases),
                         [](const testing::TestParamInfo<RecoveryCase>& each) {
                           return std::string(each.param.name);
                         });

}  // namespace
