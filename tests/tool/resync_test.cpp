// Each rule of the resync past damage, on a capture made for it: where decoding goes on, and
// what the damaged range is.

#include "bytes_source.h"
#include "decoder.h"
#include "tool_errors.h"

#include <markora_catalog/wire.h>

#include <markora/markora.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
using markora_catalog::Bytes;
using markora_catalog::wireForm;

mk::PageNumberSettings settings(int number) {
  return mk::PageNumberSettings(number, mk::PAGENUMBERLOCATION_BOTTOM_CENTER, "Page ", "",
                                "Serif", std::nullopt);
}

Bytes join(const std::vector<Bytes>& pieces) {
  Bytes all;
  for (const Bytes& piece : pieces) {
    all.insert(all.end(), piece.begin(), piece.end());
  }
  return all;
}

Bytes with(Bytes bytes, std::size_t at, const Bytes& inserted) {
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(),
               inserted.end());
  return bytes;
}

struct ResyncCase {
  const char* name;
  Bytes capture;
  std::string type;
  // The values found, as offset+size, and the summary.
  std::vector<std::string> values;
  std::string summary;
};

void PrintTo(const ResyncCase& tested, std::ostream* out) { *out << tested.name; }

class Resync : public testing::TestWithParam<ResyncCase> {};

TEST_P(Resync, GoesOnWhereTheRuleSays) {
  const ResyncCase& c = GetParam();
  markora_tool_test::BytesSource input(c.capture);
  std::ostringstream out;
  markora_tool::DecodeRequest request;
  request.json = true;
  request.keep_going = true;
  const markora_tool::DecodeSummary summary =
      markora_tool::decodeValues(c.type, input, out, request);
  std::vector<std::string> values;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("{\"type\"", 0) == 0) {
      const std::size_t offset = line.find("\"offset\":") + 9;
      const std::size_t size = line.find("\"size\":") + 7;
      values.push_back(line.substr(offset, line.find(',', offset) - offset) + "+" +
                       line.substr(size, line.find(',', size) - size));
    } else if (line.find("\"range_offset\"") != std::string::npos) {
      values.pop_back();
    }
  }
  EXPECT_EQ(values, c.values);
  EXPECT_EQ(markora_tool::summaryText(summary), c.summary);
}

const Bytes kThree = join({wireForm(settings(1)), wireForm(settings(2)), wireForm(settings(3))});

const ResyncCase kResyncCases[] = {
    // Three bytes inserted inside the first value's font length: a value read from offset 8
    // would swallow the second; the resync goes back into the first and on at the second.
    {"short_capture_example",
     with(kThree, 25, {0xFF, 0xFF, 0xFF}),
     "PageNumberSettings",
     {"35+32", "67+32"},
     "2 values decoded, 99 bytes read, 1 damaged range: 0 to 34 (35 bytes)"},
    // A run one value short of full, ended by further damage, is taken where it is plausible:
    // damage in every second value leaves no full run.
    {"run_one_value_short",
     join({{0xFF, 0xFF, 0xFF},
           wireForm(settings(1)),
           {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
           wireForm(settings(2))}),
     "PageNumberSettings",
     {"3+32", "40+32"},
     "2 values decoded, 72 bytes read, 2 damaged ranges: 0 to 2 (3 bytes), 35 to 39 (5 bytes)"},
};

INSTANTIATE_TEST_SUITE_P(Rules, Resync, testing::ValuesIn(kResyncCases),
                         [](const testing::TestParamInfo<ResyncCase>& tested) {
                           return std::string(tested.param.name);
                         });

// A source whose second read fails, and which ends after that: a failure inside the candidate
// checks is the input's, told as such, never a candidate that does not hold.
template <typename Failure>
class FailingSource : public markora_tool::ByteSource {
 public:
  explicit FailingSource(Bytes bytes) : bytes_(std::move(bytes)) {}
  std::size_t readSome(unsigned char* buffer, std::size_t size) override {
    ++reads_;
    if (reads_ == 2) {
      throw Failure();
    }
    const std::size_t count = reads_ == 1 ? std::min(size, bytes_.size()) : 0;
    std::copy_n(bytes_.begin(), count, buffer);
    return count;
  }

 private:
  Bytes bytes_;
  int reads_ = 0;
};

struct ReadFailure : markora_tool::IoError {
  ReadFailure() : IoError("cannot read the input") {}
};

TEST(Resync, TellsAFailureOfTheInputInsideTheCandidateChecks) {
  // The first value's prefix is corrupt, which needs no more input to tell; the value after it
  // is a candidate whose run needs more.
  Bytes bytes = join({wireForm(settings(1)), wireForm(settings(2))});
  for (std::size_t i = 8; i < 12; ++i) {
    bytes[i] = i == 11 ? 0x7F : 0xFF;
  }
  markora_tool::DecodeRequest request;
  request.keep_going = true;
  std::ostringstream out;
  FailingSource<ReadFailure> failing(bytes);
  EXPECT_THROW(markora_tool::decodeValues("PageNumberSettings", failing, out, request),
               ReadFailure);
  FailingSource<std::bad_alloc> exhausted(bytes);
  EXPECT_THROW(markora_tool::decodeValues("PageNumberSettings", exhausted, out, request),
               std::bad_alloc);
}

// A length prefix made larger, within --max-length, makes one value swallow hundreds: it is
// printed as the wire holds it, and told as suspect in the summary and in its regions.
TEST(Resync, TellsAValueThatSwallowedOthersAsSuspect) {
  std::vector<Bytes> values;
  for (int number = 1; number <= 400; ++number) {
    values.push_back(wireForm(settings(number)));
  }
  Bytes bytes = join(values);
  // The 10th value's prefix says 8000 bytes more than its "Page ".
  const std::size_t prefix = 9 * values[0].size() + 8;
  const std::uint32_t says = 5 + 8000;
  for (std::size_t k = 0; k < 4; ++k) {
    bytes[prefix + k] = static_cast<unsigned char>(says >> (8 * k));
  }
  markora_tool_test::BytesSource input(bytes);
  std::ostringstream out;
  markora_tool::DecodeRequest request;
  request.view = markora_tool::DecodeView::annotate;
  request.json = true;
  request.keep_going = true;
  const markora_tool::DecodeSummary summary =
      markora_tool::decodeValues("PageNumberSettings", input, out, request);
  // Its string of the other values' bytes reads as none a program sends; the input ends on
  // a whole value, so no damage is seen, and only this tells of the 250 values lost.
  EXPECT_EQ(markora_tool::summaryText(summary),
            "150 values decoded, 12800 bytes read, 0 damaged ranges; 1 value suspect");
  EXPECT_NE(markora_tool::summaryText(summary).find("; 1 value suspect"), std::string::npos);
  EXPECT_NE(
      out.str().find("\"offset\":288,\"size\":8032,\"capture_size\":12800,\"number\":10,"
                     "\"suspect\":\"field prefix at offset 296 is not what a program sends\""),
      std::string::npos)
      << out.str().substr(0, 1000);
}

}  // namespace
