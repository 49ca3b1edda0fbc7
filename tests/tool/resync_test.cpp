// Each rule of the resync past damage, on a capture made for it: where decoding goes on, and
// what the damaged range is.

#include "bytes_source.h"
#include "decoder.h"
#include "resync.h"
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

// Whole, and in pieces of 1, 3 and 7 bytes: what the rule finds does not depend on how the
// input arrives.
TEST_P(Resync, GoesOnWhereTheRuleSays) {
  const ResyncCase& c = GetParam();
  for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    markora_tool_test::BytesSource input(c.capture, piece);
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
}

const Bytes kThree = join({wireForm(settings(1)), wireForm(settings(2)), wireForm(settings(3))});

// settings(number) with its font's presence byte 02: whole, and not canonical.
Bytes notCanonical(int number) {
  Bytes bytes = wireForm(settings(number));
  bytes[21] = 0x02;
  return bytes;
}

// The first size bytes of bytes.
Bytes cutShort(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// settings(number) whose prefix is 70,000 bytes of text.
Bytes longPrefix(int number) {
  return wireForm(mk::PageNumberSettings(number, mk::PAGENUMBERLOCATION_BOTTOM_CENTER,
                                         std::string(70000, 'a'), "", "Serif", std::nullopt));
}

// 62 bytes: text "Total", a box, two enumerations, font "Serif" (its length prefix at 49)
// and its size.
Bytes label(int font_size = 12) {
  return wireForm(mk::TextParams("Total", mk::Box(10, 20, 110, 32), mk::VERTICALALIGNMENT_TOP,
                                 mk::HORIZONTALALIGNMENT_LEFT, "Serif", font_size));
}

// label() whose font's length prefix says 4: it reads as a whole value of 61 bytes, font
// "Seri" and size 66 0C 00 00, and its last byte is in none.
Bytes shortenedFont() {
  Bytes bytes = label();
  bytes[49] = 4;
  return bytes;
}

// Damage at 0, three values, the first 8 bytes of a fourth, and two more.
const Bytes kCutShortInAReading = join({{0xFF, 0xFF, 0xFF},
                                        wireForm(settings(1)),
                                        wireForm(settings(2)),
                                        cutShort(wireForm(settings(3)), 8),
                                        wireForm(settings(4)),
                                        wireForm(settings(5))});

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
    // A value whose presence byte is 02 is read as a value where it comes in turn, but past
    // damage it is no candidate: decoding goes on at the canonical value after it.
    {"non_canonical_candidate",
     join({{0xFF, 0xFF, 0xFF},
           notCanonical(1),
           wireForm(settings(2)),
           wireForm(settings(3)),
           wireForm(settings(4))}),
     "PageNumberSettings",
     {"35+32", "67+32", "99+32"},
     "3 values decoded, 131 bytes read, 1 damaged range: 0 to 34 (35 bytes)"},
    // Past the damage at 99, the reading finds the value at 104; the value after it, longer
    // than the bytes a reading looks at, ends it, and is read on as anywhere: the damage is
    // not split at the end of the bytes looked at. (The earlier rule, a run of values within
    // 64 KiB, passed both over.)
    {"run_value_past_the_window",
     join({{0xFF, 0xFF, 0xFF},
           wireForm(settings(1)),
           wireForm(settings(2)),
           wireForm(settings(3)),
           {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
           wireForm(settings(4)),
           longPrefix(5),
           wireForm(settings(6)),
           wireForm(settings(7))}),
     "PageNumberSettings",
     {"3+32", "35+32", "67+32", "104+32", "136+70027", "70163+32", "70195+32"},
     "7 values decoded, 70227 bytes read, 2 damaged ranges: 0 to 2 (3 bytes), 99 to 103 (5 "
     "bytes)"},
    // Past the damage at 0, the reading holds the values at 3, 35, 75 and 107, and the 8 bytes
    // left of a value cut short at 67 in none. Read on from 67, they make a whole value that
    // reaches into the one at 75 (its prefix the next value's location, 01 00 00 00): the
    // reading's bytes in none are damage instead.
    {"bytes_in_none_of_the_reading",
     kCutShortInAReading,
     "PageNumberSettings",
     {"3+32", "35+32", "75+32", "107+32"},
     "4 values decoded, 139 bytes read, 2 damaged ranges: 0 to 2 (3 bytes), 67 to 74 (8 "
     "bytes)"},
    // Inside a reading, a value whose presence byte is 02 is read in turn, and told as a
    // warning, not as damage; the reading does not start at it (non_canonical_candidate).
    {"non_canonical_value_inside_a_reading",
     join({{0xFF, 0xFF, 0xFF}, wireForm(settings(1)), notCanonical(2), wireForm(settings(3))}),
     "PageNumberSettings",
     {"3+32", "35+32", "67+32"},
     "3 values decoded, 99 bytes read, 1 damaged range: 0 to 2 (3 bytes); 1 presence byte not "
     "canonical (read as present)"},
    // The value printed before the damage, read in turn, is kept by the reading from it on.
    {"value_before_the_damage_kept",
     join({wireForm(settings(1)),
           wireForm(settings(2)),
           {0xFF, 0xFF, 0xFF},
           wireForm(settings(3)),
           wireForm(settings(4))}),
     "PageNumberSettings",
     {"0+32", "32+32", "67+32", "99+32"},
     "4 values decoded, 131 bytes read, 1 damaged range: 64 to 66 (3 bytes)"},
    // The value printed before the damage is no piece of the reading (its location names no
    // enumerator), but the reading goes on past the damage: the value stays, as printed.
    {"value_before_kept_where_the_reading_goes_on_past_the_damage",
     join({wireForm(mk::PageNumberSettings(1, static_cast<mk::PageNumberLocation>(9), "Page ",
                                           "", "Serif", std::nullopt)),
           {0xFF, 0xFF, 0xFF},
           wireForm(settings(2)),
           wireForm(settings(3))}),
     "PageNumberSettings",
     {"0+32", "35+32", "67+32"},
     "3 values decoded, 99 bytes read, 1 damaged range: 32 to 34 (3 bytes); 1 value suspect"},
    // A whole value whose location names no enumerator is no piece of a reading: past the
    // damage, the reading starts at the plausible one after it.
    {"implausible_value_in_no_reading",
     join({{0xFF, 0xFF, 0xFF},
           wireForm(mk::PageNumberSettings(1, static_cast<mk::PageNumberLocation>(9), "Page ",
                                           "", "Serif", std::nullopt)),
           wireForm(settings(2)),
           wireForm(settings(3))}),
     "PageNumberSettings",
     {"35+32", "67+32"},
     "2 values decoded, 99 bytes read, 1 damaged range: 0 to 34 (35 bytes)"},
    // A value whose font's length prefix was made one smaller reads whole, one byte short of
    // the value after it; were the prefix one more, it would read as a plausible value up to
    // that one. Inside a reading it is no value: its bytes are damage.
    {"length_prefix_made_smaller_inside_a_reading",
     join({{0xFF, 0xFF, 0xFF}, label(), shortenedFont(), label(), label()}),
     "TextParams",
     {"3+62", "127+62", "189+62"},
     "3 values decoded, 251 bytes read, 2 damaged ranges: 0 to 2 (3 bytes), 65 to 126 (62 "
     "bytes)"},
    // Read in turn, it is taken back by the damage after it.
    {"length_prefix_made_smaller_taken_back",
     join({label(), shortenedFont(), label(), label()}),
     "TextParams",
     {"0+62", "124+62", "186+62"},
     "3 values decoded, 248 bytes read, 1 damaged range: 62 to 123 (62 bytes)"},
    // A byte after a whole value, which one more byte of its font would not make plausible
    // (the font would end in 0C): the value stays.
    {"one_byte_after_a_whole_value",
     join({label(), {0x00}, label(), label()}),
     "TextParams",
     {"0+62", "63+62", "125+62"},
     "3 values decoded, 187 bytes read, 1 damaged range: 62 to 62 (1 byte)"},
    // One more byte of its font, a font size of 65, makes "SerifA": but no value follows that
    // byte, and the value stays.
    {"one_byte_after_a_whole_value_and_no_value_after_it",
     join({label(65), {0x00, 0xFF, 0xFF}, label(), label()}),
     "TextParams",
     {"0+62", "65+62", "127+62"},
     "3 values decoded, 189 bytes read, 1 damaged range: 62 to 64 (3 bytes)"},
};

INSTANTIATE_TEST_SUITE_P(Rules, Resync, testing::ValuesIn(kResyncCases),
                         [](const testing::TestParamInfo<ResyncCase>& tested) {
                           return std::string(tested.param.name);
                         });

// The reading's bytes in none are told as such where they come in turn, not read on into as a
// value that a later damage takes back.
TEST(Resync, TellsTheReadingsBytesInNoneAsDamage) {
  markora_tool_test::BytesSource input(kCutShortInAReading);
  std::ostringstream out;
  markora_tool::DecodeRequest request;
  request.json = true;
  request.keep_going = true;
  markora_tool::decodeValues("PageNumberSettings", input, out, request);
  EXPECT_NE(out.str().find("{\"damage\":\"no value fits\",\"type\":\"PageNumberSettings\","
                           "\"number\":3,\"offset\":67,\"size\":8,\"field\":\"\","
                           "\"field_offset\":67,\"expected\":\"whole values from offset 75\"}"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("range_offset"), std::string::npos) << out.str();
}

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

// A length prefix made larger, within --max-length, makes one value swallow hundreds. Without
// --keep-going it is printed as the wire holds it, and told as suspect in the summary and in
// its regions; with it, it is damage, and decoding goes on at the values it swallowed.
struct SwallowingCase {
  const char* name;
  bool keep_going;
  std::string summary;
  std::string line;  // of the value or damaged range at offset 288, in --annotate --json
};

void PrintTo(const SwallowingCase& tested, std::ostream* out) { *out << tested.name; }

class Swallowing : public testing::TestWithParam<SwallowingCase> {};

TEST_P(Swallowing, IsToldAsSuspectOrAsDamage) {
  const SwallowingCase& c = GetParam();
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
  request.keep_going = c.keep_going;
  const markora_tool::DecodeSummary summary =
      markora_tool::decodeValues("PageNumberSettings", input, out, request);
  EXPECT_EQ(markora_tool::summaryText(summary), c.summary);
  EXPECT_NE(out.str().find(c.line), std::string::npos) << out.str().substr(0, 1000);
}

const SwallowingCase kSwallowingCases[] = {
    // Its string of the other values' bytes reads as none a program sends; the input ends on
    // a whole value, so no damage is seen, and only this tells of the 250 values lost.
    {"printed_and_suspect", false,
     "150 values decoded, 12800 bytes read, 0 damaged ranges; 1 value suspect",
     "\"offset\":288,\"size\":8032,\"capture_size\":12800,\"number\":10,"
     "\"suspect\":\"field prefix at offset 296 is not what a program sends\""},
    {"damage_with_keep_going", true,
     "399 values decoded, 12800 bytes read, 1 damaged range: 288 to 319 (32 bytes)",
     "{\"offset\":296,\"length\":4,\"path\":[\"prefix\"],\"kind\":\"string\",\"value\":null,"
     "\"raw\":\"451F0000\",\"status\":\"bad_length\",\"message\":\"the length prefix says 8005 "
     "bytes, which hold whole values from offset 320\"}"},
};

INSTANTIATE_TEST_SUITE_P(Rules, Swallowing, testing::ValuesIn(kSwallowingCases),
                         [](const testing::TestParamInfo<SwallowingCase>& tested) {
                           return std::string(tested.param.name);
                         });

// swallowed() on a value laid out as settings() is, whose prefix holds filler bytes that are
// in no value and then whole values from its byte start on: where they are looked for.
struct SwallowedCase {
  const char* name;
  std::size_t start;     // of the first whole value inside the value
  std::size_t expected;  // what swallowed() says, SIZE_MAX for the value's end: none
};

void PrintTo(const SwallowedCase& tested, std::ostream* out) { *out << tested.name; }

class Swallowed : public testing::TestWithParam<SwallowedCase> {};

Bytes littleEndian32(std::uint64_t value) {
  return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

TEST_P(Swallowed, LooksForTheValuesInsideWithinTheFirst512Bytes) {
  const SwallowedCase& c = GetParam();
  std::vector<Bytes> inside{Bytes(c.start - 12, 0xFF)};
  for (int number = 1; number <= 40; ++number) {
    inside.push_back(wireForm(settings(number)));
  }
  const Bytes prefix = join(inside);
  const Bytes bytes = join({littleEndian32(1),
                            littleEndian32(1),
                            littleEndian32(prefix.size()),
                            prefix,
                            littleEndian32(0),
                            {0x01},
                            littleEndian32(5),
                            {'S', 'e', 'r', 'i', 'f'},
                            {0x00}});
  const markora_tool::WireLayout& layout = markora_tool::layoutOf<mk::PageNumberSettings>();
  markora_tool::Walk walk;
  markora_tool::walkValue(layout, bytes.data(), bytes.size(), 1 << 20, walk);
  ASSERT_EQ(walk.status, markora_tool::RegionStatus::ok);
  ASSERT_EQ(walk.consumed, bytes.size());
  EXPECT_EQ(markora_tool::swallowed(bytes.data(), bytes.size(), layout, 1 << 20, walk),
            c.expected == SIZE_MAX ? bytes.size() : c.expected);
}

const SwallowedCase kSwallowedCases[] = {
    {"right_after_the_prefix_length", 12, 12},
    // Over 512 bytes long, its swallowed values starting late but within the bytes looked at.
    {"late", 300, 300},
    // Past them: not looked for, which bounds what the search costs.
    {"past_the_bytes_looked_at", 600, SIZE_MAX},
};

INSTANTIATE_TEST_SUITE_P(Rules, Swallowed, testing::ValuesIn(kSwallowedCases),
                         [](const testing::TestParamInfo<SwallowedCase>& tested) {
                           return std::string(tested.param.name);
                         });

// Whether a stretch of bytes is plausible text, answered from the table built over all of
// them: as the text alone would be checked.
struct TextCase {
  const char* name;
  Bytes bytes;
  std::size_t from;
  std::size_t size;
  bool plausible;
};

void PrintTo(const TextCase& tested, std::ostream* out) { *out << tested.name; }

class PlausibleText : public testing::TestWithParam<TextCase> {};

TEST_P(PlausibleText, IsToldAsTheTextAloneWouldBe) {
  const TextCase& c = GetParam();
  markora_tool::PlausibleTexts texts;
  texts.build(c.bytes.data(), c.bytes.size());
  EXPECT_EQ(texts.holds(c.bytes.data() + c.from, c.size), c.plausible);
}

const TextCase kTextCases[] = {
    {"words", {'P', 'a', 'g', 'e', ' ', 0x01}, 0, 5, true},
    {"empty", {0x01}, 0, 0, true},
    {"a_control_character", {'a', 0x01, 'b'}, 0, 3, false},
    {"a_control_character_past_it", {'a', 'b', 0x01}, 0, 2, true},
    // "aß" without its last byte: the sequence goes on past the text's end.
    {"a_sequence_cut_at_its_end", {'a', 0xC3, 0x9F}, 0, 2, false},
    {"a_sequence_whole", {'a', 0xC3, 0x9F, 'b'}, 0, 3, true},
    // A continuation byte that starts no sequence, after the text's end.
    {"a_lone_continuation_byte_past_it", {'a', 'b', 0x80}, 0, 2, true},
    {"from_inside_a_sequence", {'a', 0xC3, 0x9F}, 2, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Rules, PlausibleText, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& tested) {
                           return std::string(tested.param.name);
                         });

// A type of one string, whose values are easy to nest.
const markora_tool::WireLayout kText{{"text", markora_catalog::WireKind::string, 0}};

Bytes text(const Bytes& bytes) { return join({littleEndian32(bytes.size()), bytes}); }
Bytes text(const std::string& shown) { return text(Bytes(shown.begin(), shown.end())); }

// One byte before whole values: the value read from it (its length 07 05 00 00, 1287 bytes)
// swallows them from its second byte on.
TEST(Swallowed, FindsValuesFromTheValuesSecondByte) {
  std::vector<Bytes> values{{0x07}};
  for (int k = 0; k < 150; ++k) {
    values.push_back(text("Page "));
  }
  const Bytes bytes = join(values);
  markora_tool::Walk walk;
  markora_tool::walkValue(kText, bytes.data(), bytes.size(), 1 << 20, walk);
  ASSERT_EQ(walk.status, markora_tool::RegionStatus::ok);
  ASSERT_EQ(walk.consumed, 4U + 0x507);
  EXPECT_EQ(markora_tool::swallowed(bytes.data(), 4 + 0x507, kText, 1 << 20, walk), 1U);
}

// Past damage (the byte dropped first), the value X at 1 is the only candidate worth taking
// within 512 bytes: its run of plausible values after it outweighs those inside it, which are
// no plausible text. X swallowed Y at 5, which swallowed Z1, Z2 and Z3 from 9 on: the resync
// gives way twice, to Z1 at once, since the best reading of X's bytes is the one inside Y.
// (A value that the best reading starts with can swallow none itself: its own best reading
// would have been X's.)
TEST(Resync, GivesWayTwice) {
  const Bytes y = text(join({text("abc"), text("def"), text("ghi")}));
  std::vector<Bytes> inside_x{y};
  for (int k = 0; k < 120; ++k) {
    inside_x.push_back(text(Bytes{0x01}));  // whole, and no text a program sends
  }
  std::vector<Bytes> capture{{0xFF}, text(join(inside_x))};
  for (int k = 0; k < 4; ++k) {
    capture.push_back(text("Page "));
  }
  const Bytes bytes = join(capture);
  ASSERT_GT(bytes.size() - 4 * 9, 1U + 512);
  markora_tool_test::BytesSource source(bytes);
  markora_tool::HeldInput input(source);
  ASSERT_TRUE(input.hold(1));  // the damaged value's first byte, as the reader holds it
  markora_tool::resync(input, kText, 1024, 3);
  EXPECT_EQ(input.base(), 1 + 4 + 4U);
}

// A value of a string, an int and an optional int, m absent: "abc", n 32 and 00, then a byte
// and the same value twice. One more byte of "abc" makes "abc " (n's first byte), and what
// follows reads from n's other bytes on: an n of 0 and the presence byte read from the byte
// after the value. Where it is 00, that reading ends where the next value starts, as a value
// whose length prefix was made smaller would: the reading starts past it. Where it is 01, m is
// read from the next value's bytes, and ends past its start: the value is kept.
struct ShortenedCase {
  const char* name;
  unsigned char after;
  std::uint64_t reading_starts;
};

void PrintTo(const ShortenedCase& tested, std::ostream* out) { *out << tested.name; }

class Shortened : public testing::TestWithParam<ShortenedCase> {};

TEST_P(Shortened, IsAValueEndingWhereTheNextStarts) {
  const markora_tool::WireLayout layout{{"a", markora_catalog::WireKind::string, 0},
                                        {"n", markora_catalog::WireKind::integer, 0},
                                        {"m presence", markora_catalog::WireKind::optional, 1},
                                        {"m", markora_catalog::WireKind::integer, 0}};
  const Bytes value = join({text("abc"), littleEndian32(32), {0x00}});
  const Bytes bytes = join({value, {GetParam().after}, value, value});
  markora_tool_test::BytesSource source(bytes);
  markora_tool::HeldInput input(source);
  markora_tool::ValueBefore before = markora_tool::ValueBefore::kept;
  const std::vector<markora_tool::ReadingPiece> pieces =
      markora_tool::resyncByReading(input, layout, 1 << 20, 3, 0, before);
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(pieces.front().offset, GetParam().reading_starts);
}

const ShortenedCase kShortenedCases[] = {
    {"ends_where_the_next_value_starts", 0x00, 13},
    {"ends_past_it", 0x01, 0},
};

INSTANTIATE_TEST_SUITE_P(Rules, Shortened, testing::ValuesIn(kShortenedCases),
                         [](const testing::TestParamInfo<ShortenedCase>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace
