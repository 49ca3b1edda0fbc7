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
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using markora_tool_test::BytesSource;
using markora_tool_test::CaptureGenerator;
using markora_tool_test::TrueValue;

struct Figures {
  std::uint64_t whole = 0;    // values the damage left whole
  std::uint64_t found = 0;    // of them, printed at their offset with their size
  std::uint64_t printed = 0;  // values printed
  std::uint64_t bogus = 0;    // printed values that are none of the whole ones
};

Figures recover(const std::vector<markora_tool_test::DamagedCapture>& captures) {
  Figures figures;
  for (const auto& capture : captures) {
    BytesSource input(capture.bytes);
    std::ostringstream out;
    markora_tool::DecodeRequest request;
    request.json = true;
    request.keep_going = true;
    markora_tool::decodeValues(capture.type, input, out, request);
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) {
      const nlohmann::json object = nlohmann::json::parse(line);
      if (object.contains("damage")) {
        continue;
      }
      ++figures.printed;
      const TrueValue printed{object.at("offset").get<std::uint64_t>(),
                              object.at("size").get<std::uint64_t>()};
      if (std::binary_search(capture.whole.begin(), capture.whole.end(), printed,
                             [](const TrueValue& a, const TrueValue& b) {
                               return a.offset < b.offset ||
                                      (a.offset == b.offset && a.size < b.size);
                             })) {
        ++figures.found;
      } else {
        ++figures.bogus;
      }
    }
    figures.whole += capture.whole.size();
  }
  return figures;
}

TEST(Recovery, FindsTheWholeValuesPastDamageAndFewBogusOnes) {
  const Figures figures = recover(CaptureGenerator(23).captures(200));
  const double found =
      100.0 * static_cast<double>(figures.found) / static_cast<double>(figures.whole);
  const double bogus =
      100.0 * static_cast<double>(figures.bogus) / static_cast<double>(figures.printed);
  std::cout << "recovery: " << figures.found << " of " << figures.whole
            << " whole values found (" << found << " %), " << figures.bogus << " of "
            << figures.printed << " printed values bogus (" << bogus << " %)\n";
  // The figures the resync reaches today; a change that finds fewer, or prints more bogus
  // values, fails here.
  EXPECT_GE(found, 99.0);
  EXPECT_LE(figures.bogus * 200, figures.printed);
}

}  // namespace
