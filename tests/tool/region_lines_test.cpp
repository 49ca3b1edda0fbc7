// The regions' JSON of captures damaged on purpose, each way the walk meets damage: the
// golden lines, and whether the damage is told.

#include "decoder.h"
#include "tool_errors.h"

#include "bytes_source.h"
#include "damaged_captures.h"

#include <markora_catalog/wire.h>

#include <markora/markora.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
using markora_catalog::Bytes;

// The walk-through's capture: three PageNumberSettings of 32, 32 and 37 bytes.
Bytes good() {
  // Each string is written as a 4-byte little-endian length and its characters, each optional as a
  // presence byte and then, if present, its value. The first value so takes 4 + 4 + 9 + 4 + 1 + 9
  // + 1 = 32 bytes. The three values start at offsets 0, 32 and 64 and end at 101; the helpers
  // below patch bytes at fixed offsets and the golden lines repeat them, so a changed text or
  // field here shifts them all.
  Bytes bytes;
  // The values differ in which optionals they hold: font alone, font_size alone, then both. An
  // empty suffix still costs its four length bytes, while an absent optional costs a single 00.
  for (const mk::PageNumberSettings& value :
       {mk::PageNumberSettings(1, mk::PAGENUMBERLOCATION_BOTTOM_CENTER, "Page ", "", "Serif",
                               std::nullopt),
        mk::PageNumberSettings(2, mk::PAGENUMBERLOCATION_BOTTOM_CENTER, "Page ", " of 3",
                               std::nullopt, 10),
        mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Seite ", "", "Serif",
                               10)}) {
    const Bytes one = markora_catalog::wireForm(value);
    // The values follow each other with nothing between them, so a reader learns where one starts
    // only by decoding the one before it. That is why damage in one value can hide the next.
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// The first count bytes of the capture. Count is meant to be at most 101, since resize would fill
// up with zero bytes beyond that. With 60 the second value keeps 28 of its 32 bytes: the cut falls
// right after the presence byte of font_size at 59, which promises four bytes that never come.
Bytes bytes(std::size_t count) {
  Bytes all = good();
  all.resize(count);
  return all;
}

// The second value's prefix says 2 GiB.
Bytes flipped() {
  Bytes all = good();
  // Offset 40 is 32 + 8: past the second value's number and location, at the length of its prefix.
  // The bytes are overwritten in place, so the capture stays 101 bytes long and the third value
  // stays at 64, where decoding can pick up again.
  for (std::size_t i = 40; i < 43; ++i) {
    all[i] = 0xFF;
  }
  // The length is little-endian, so the last byte is the highest: FF FF FF 7F reads as 2147483647,
  // well beyond the limit of 67108864 that the golden message names.
  all[43] = 0x7F;
  return all;
}

// Three stray bytes between the first and the second value, which moves the second to 35 and the
// third to 67. Read from 32, the fields are out of step by three bytes: the prefix length at
// offset 40 is then 00 00 00 05, which is 83886080 and beyond the limit. The damage thus shows at
// 40, though the golden lines tell only the 3 bytes from 32 as damaged.
Bytes inserted() {
  Bytes all = good();
  all.insert(all.begin() + 32, {0xFF, 0xFF, 0xFF});
  return all;
}

// The first value's font is present, told by a 02.
Bytes presence02() {
  Bytes all = good();
  // Offset 21 follows the number, the location, the 9 bytes of "Page " and the 4 of the empty
  // suffix. The value is read as if the byte were 01, so only the status of this one region
  // changes and no offset moves.
  all[21] = 0x02;
  return all;
}

// Three bytes after the last whole value, at 101 to 103. They are too few to be a value of this
// type: with empty strings and absent optionals it still takes 4 + 4 + 4 + 4 + 1 + 1 = 18 bytes.
Bytes trailing() {
  Bytes all = good();
  all.insert(all.end(), {0x0A, 0x0D, 0x1A});
  return all;
}

// One damaged capture, how it is decoded and what must come out.
struct Case {
  // Becomes the last part of the test's name, so it must be unique among the cases and made of
  // letters, digits and underscores.
  const char* name;
  Bytes capture;
  // Whether decoding looks for the next value past the damage. Without it the bytes after a bad
  // length come out as one unparsed rest, as the two cases on the flipped capture show: 57 bytes
  // from 44 are left unparsed in one, while the other finds the third value at 64.
  bool keep_going;
  bool damaged;  // the decode ends in DamagedInput
  // The whole output, one JSON object to a line, the last newline included.
  std::string lines;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the parameter as a dump of the object's bytes.
void PrintTo(const Case& tested, std::ostream* out) { *out << tested.name; }

// Holds no state: it only ties the parameter type to the tests.
class RegionLinesTest : public testing::TestWithParam<Case> {};

// Decodes the case's capture into a string and compares that with the golden lines, byte for byte.
// The order of the keys, the spacing and the upper case of the hex digits therefore count, not
// just the JSON's meaning.
TEST_P(RegionLinesTest, AreTheGoldenLines) {
  const Case& c = GetParam();
  markora_tool_test::BytesSource input(c.capture);
  std::ostringstream out;
  markora_tool::DecodeRequest request;
  request.view = markora_tool::DecodeView::annotate;
  request.json = true;
  request.keep_going = c.keep_going;
  // Takes the decoder's messages and drops them; the test looks at the lines and the outcome
  // alone.
  request.report = [](const std::string&) {};
  // Damage can be told in two ways, as ranges in the summary of a decode that returns or as a
  // DamagedInput thrown; either sets the flag. The stream is declared outside the try, so the
  // lines written before a throw are still there to compare. A presence byte of 02 must do
  // neither: it is a warning, not damage.
  bool damaged = false;
  try {
    const markora_tool::DecodeSummary summary =
        markora_tool::decodeValues("PageNumberSettings", input, out, request);
    damaged = !summary.damaged.empty();
  } catch (const markora_tool::DamagedInput&) {
    damaged = true;
  }
  EXPECT_EQ(damaged, c.damaged);
  EXPECT_EQ(out.str(), c.lines);
}

// In these raw strings the line break before the closing parenthesis is part of the expected
// output. The lengths of a line's regions add up to its size: the damaged value passed over in the
// flipped capture has 4 + 4 + 4 + 20 = 32. Only whole values get a number, so there the third
// value sent is number 2. The 28 bytes of the cut value are told as "at least 32" because the
// missing font_size needs 4 more.
const Case kCases[] = {
    {"cut_short", bytes(60), false, true,
     R"({"type":"PageNumberSettings","offset":0,"size":32,"capture_size":60,"number":1,"regions":[{"offset":0,"length":4,"path":["starting_number"],"kind":"integer","value":1,"raw":"01000000","status":"ok"},{"offset":4,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"ok"},{"offset":8,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"ok"},{"offset":17,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":21,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":22,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":31,"length":1,"path":["font_size"],"kind":"presence","value":false,"raw":"00","status":"ok"}]}
{"type":"PageNumberSettings","offset":32,"size":28,"capture_size":60,"damage":"input ends","regions":[{"offset":32,"length":4,"path":["starting_number"],"kind":"integer","value":2,"raw":"02000000","status":"in_damaged_value"},{"offset":36,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"in_damaged_value"},{"offset":40,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"in_damaged_value"},{"offset":49,"length":9,"path":["suffix"],"kind":"string","value":" of 3","raw":"05000000206F662033","status":"in_damaged_value"},{"offset":58,"length":1,"path":["font"],"kind":"presence","value":false,"raw":"00","status":"in_damaged_value"},{"offset":59,"length":1,"path":["font_size"],"kind":"presence","value":true,"raw":"01","status":"truncated","message":"input ends after 28 of at least 32 bytes of PageNumberSettings #2 (offset 32): field font_size at offset 60 needs 4 bytes, 0 are left"}]}
)"},
    {"bad_length_prefix", flipped(), false, true,
     R"({"type":"PageNumberSettings","offset":0,"size":32,"capture_size":101,"number":1,"regions":[{"offset":0,"length":4,"path":["starting_number"],"kind":"integer","value":1,"raw":"01000000","status":"ok"},{"offset":4,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"ok"},{"offset":8,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"ok"},{"offset":17,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":21,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":22,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":31,"length":1,"path":["font_size"],"kind":"presence","value":false,"raw":"00","status":"ok"}]}
{"type":"PageNumberSettings","offset":32,"size":12,"capture_size":101,"damage":"corrupt length prefix","regions":[{"offset":32,"length":4,"path":["starting_number"],"kind":"integer","value":2,"raw":"02000000","status":"in_damaged_value"},{"offset":36,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"in_damaged_value"},{"offset":40,"length":4,"path":["prefix"],"kind":"string","value":null,"raw":"FFFFFF7F","status":"bad_length","message":"the length prefix says 2147483647 bytes, beyond --max-length 67108864"}]}
{"type":"PageNumberSettings","offset":44,"size":57,"capture_size":101,"damage":"unparsed","regions":[{"offset":44,"length":57,"path":[],"kind":"bytes","value":null,"raw":"506167652005000000206F66203300010A0000000300000002000000060000005365697465200000000001050000005365726966010A000000","status":"unparsed","message":"decoding stops at the damage at offset 32: --keep-going goes on past it"}]}
)"},
    {"bad_length_prefix_passed", flipped(), true, true,
     R"({"type":"PageNumberSettings","offset":0,"size":32,"capture_size":101,"number":1,"regions":[{"offset":0,"length":4,"path":["starting_number"],"kind":"integer","value":1,"raw":"01000000","status":"ok"},{"offset":4,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"ok"},{"offset":8,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"ok"},{"offset":17,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":21,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":22,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":31,"length":1,"path":["font_size"],"kind":"presence","value":false,"raw":"00","status":"ok"}]}
{"type":"PageNumberSettings","offset":32,"size":32,"capture_size":101,"damage":"corrupt length prefix","regions":[{"offset":32,"length":4,"path":["starting_number"],"kind":"integer","value":2,"raw":"02000000","status":"in_damaged_value"},{"offset":36,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"in_damaged_value"},{"offset":40,"length":4,"path":["prefix"],"kind":"string","value":null,"raw":"FFFFFF7F","status":"bad_length","message":"the length prefix says 2147483647 bytes, beyond --max-length 67108864"},{"offset":44,"length":20,"path":[],"kind":"bytes","value":null,"raw":"506167652005000000206F66203300010A000000","status":"unparsed","message":"corrupt length prefix in PageNumberSettings #2 (offset 32): field prefix at offset 40 says 2147483647 bytes, beyond --max-length 67108864; 32 bytes from offset 32 hold no value, decoding goes on at offset 64"}]}
{"type":"PageNumberSettings","offset":64,"size":37,"capture_size":101,"number":2,"regions":[{"offset":64,"length":4,"path":["starting_number"],"kind":"integer","value":3,"raw":"03000000","status":"ok"},{"offset":68,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_TOP_RIGHT","raw":"02000000","status":"ok"},{"offset":72,"length":10,"path":["prefix"],"kind":"string","value":"Seite ","raw":"06000000536569746520","status":"ok"},{"offset":82,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":86,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":87,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":96,"length":1,"path":["font_size"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":97,"length":4,"path":["font_size"],"kind":"integer","value":10,"raw":"0A000000","status":"ok"}]}
)"},
    {"inserted_bytes", inserted(), true, true,
     R"({"type":"PageNumberSettings","offset":0,"size":32,"capture_size":104,"number":1,"regions":[{"offset":0,"length":4,"path":["starting_number"],"kind":"integer","value":1,"raw":"01000000","status":"ok"},{"offset":4,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"ok"},{"offset":8,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"ok"},{"offset":17,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":21,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":22,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":31,"length":1,"path":["font_size"],"kind":"presence","value":false,"raw":"00","status":"ok"}]}
{"type":"PageNumberSettings","offset":32,"size":3,"capture_size":104,"damage":"corrupt length prefix","regions":[{"offset":32,"length":3,"path":[],"kind":"bytes","value":null,"raw":"FFFFFF","status":"unparsed","message":"corrupt length prefix in PageNumberSettings #2 (offset 32): field prefix at offset 40 says 83886080 bytes, beyond --max-length 67108864; 3 bytes from offset 32 hold no value, decoding goes on at offset 35"}]}
{"type":"PageNumberSettings","offset":35,"size":32,"capture_size":104,"number":2,"regions":[{"offset":35,"length":4,"path":["starting_number"],"kind":"integer","value":2,"raw":"02000000","status":"ok"},{"offset":39,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"ok"},{"offset":43,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"ok"},{"offset":52,"length":9,"path":["suffix"],"kind":"string","value":" of 3","raw":"05000000206F662033","status":"ok"},{"offset":61,"length":1,"path":["font"],"kind":"presence","value":false,"raw":"00","status":"ok"},{"offset":62,"length":1,"path":["font_size"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":63,"length":4,"path":["font_size"],"kind":"integer","value":10,"raw":"0A000000","status":"ok"}]}
{"type":"PageNumberSettings","offset":67,"size":37,"capture_size":104,"number":3,"regions":[{"offset":67,"length":4,"path":["starting_number"],"kind":"integer","value":3,"raw":"03000000","status":"ok"},{"offset":71,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_TOP_RIGHT","raw":"02000000","status":"ok"},{"offset":75,"length":10,"path":["prefix"],"kind":"string","value":"Seite ","raw":"06000000536569746520","status":"ok"},{"offset":85,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":89,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":90,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":99,"length":1,"path":["font_size"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":100,"length":4,"path":["font_size"],"kind":"integer","value":10,"raw":"0A000000","status":"ok"}]}
)"},
    {"presence_byte_02", presence02(), false, false,
     R"({"type":"PageNumberSettings","offset":0,"size":32,"capture_size":101,"number":1,"regions":[{"offset":0,"length":4,"path":["starting_number"],"kind":"integer","value":1,"raw":"01000000","status":"ok"},{"offset":4,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"ok"},{"offset":8,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"ok"},{"offset":17,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":21,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"02","status":"not_canonical","message":"presence byte of font: expected 00 or 01, found 02; read as present"},{"offset":22,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":31,"length":1,"path":["font_size"],"kind":"presence","value":false,"raw":"00","status":"ok"}]}
{"type":"PageNumberSettings","offset":32,"size":32,"capture_size":101,"number":2,"regions":[{"offset":32,"length":4,"path":["starting_number"],"kind":"integer","value":2,"raw":"02000000","status":"ok"},{"offset":36,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"ok"},{"offset":40,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"ok"},{"offset":49,"length":9,"path":["suffix"],"kind":"string","value":" of 3","raw":"05000000206F662033","status":"ok"},{"offset":58,"length":1,"path":["font"],"kind":"presence","value":false,"raw":"00","status":"ok"},{"offset":59,"length":1,"path":["font_size"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":60,"length":4,"path":["font_size"],"kind":"integer","value":10,"raw":"0A000000","status":"ok"}]}
{"type":"PageNumberSettings","offset":64,"size":37,"capture_size":101,"number":3,"regions":[{"offset":64,"length":4,"path":["starting_number"],"kind":"integer","value":3,"raw":"03000000","status":"ok"},{"offset":68,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_TOP_RIGHT","raw":"02000000","status":"ok"},{"offset":72,"length":10,"path":["prefix"],"kind":"string","value":"Seite ","raw":"06000000536569746520","status":"ok"},{"offset":82,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":86,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":87,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":96,"length":1,"path":["font_size"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":97,"length":4,"path":["font_size"],"kind":"integer","value":10,"raw":"0A000000","status":"ok"}]}
)"},
    {"trailing_bytes", trailing(), true, true,
     R"({"type":"PageNumberSettings","offset":0,"size":32,"capture_size":104,"number":1,"regions":[{"offset":0,"length":4,"path":["starting_number"],"kind":"integer","value":1,"raw":"01000000","status":"ok"},{"offset":4,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"ok"},{"offset":8,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"ok"},{"offset":17,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":21,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":22,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":31,"length":1,"path":["font_size"],"kind":"presence","value":false,"raw":"00","status":"ok"}]}
{"type":"PageNumberSettings","offset":32,"size":32,"capture_size":104,"number":2,"regions":[{"offset":32,"length":4,"path":["starting_number"],"kind":"integer","value":2,"raw":"02000000","status":"ok"},{"offset":36,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_BOTTOM_CENTER","raw":"04000000","status":"ok"},{"offset":40,"length":9,"path":["prefix"],"kind":"string","value":"Page ","raw":"050000005061676520","status":"ok"},{"offset":49,"length":9,"path":["suffix"],"kind":"string","value":" of 3","raw":"05000000206F662033","status":"ok"},{"offset":58,"length":1,"path":["font"],"kind":"presence","value":false,"raw":"00","status":"ok"},{"offset":59,"length":1,"path":["font_size"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":60,"length":4,"path":["font_size"],"kind":"integer","value":10,"raw":"0A000000","status":"ok"}]}
{"type":"PageNumberSettings","offset":64,"size":37,"capture_size":104,"number":3,"regions":[{"offset":64,"length":4,"path":["starting_number"],"kind":"integer","value":3,"raw":"03000000","status":"ok"},{"offset":68,"length":4,"path":["location"],"kind":"enumeration","value":"PAGENUMBERLOCATION_TOP_RIGHT","raw":"02000000","status":"ok"},{"offset":72,"length":10,"path":["prefix"],"kind":"string","value":"Seite ","raw":"06000000536569746520","status":"ok"},{"offset":82,"length":4,"path":["suffix"],"kind":"string","value":"","raw":"00000000","status":"ok"},{"offset":86,"length":1,"path":["font"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":87,"length":9,"path":["font"],"kind":"string","value":"Serif","raw":"050000005365726966","status":"ok"},{"offset":96,"length":1,"path":["font_size"],"kind":"presence","value":true,"raw":"01","status":"ok"},{"offset":97,"length":4,"path":["font_size"],"kind":"integer","value":10,"raw":"0A000000","status":"ok"}]}
{"type":"PageNumberSettings","offset":101,"size":3,"capture_size":104,"damage":"trailing bytes","regions":[{"offset":101,"length":3,"path":[],"kind":"bytes","value":null,"raw":"0A0D1A","status":"trailing","message":"3 bytes at offset 101 hold no PageNumberSettings: a PageNumberSettings needs at least 18 bytes"}]}
)"},
};

// Runs the golden test once for each case, under the case's own name instead of an index, so that
// one case can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Damage, RegionLinesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& tested) {
                           return tested.param.name;
                         });

// Over generated damaged captures, the regions tell what the summary does: every byte of a
// damaged range, and no other, has a status that is neither ok nor a warning, and the presence
// bytes told as not canonical are those the summary counts.
TEST(RegionLines, TellTheBytesTheSummaryCountsAsDamaged) {
  using markora_tool_test::CaptureSet;
  markora_tool_test::CaptureGenerator generator(31);
  for (const CaptureSet set :
       {CaptureSet::short_exchange, CaptureSet::every_third, CaptureSet::two_types}) {
    // Each capture is decoded and checked by itself, so a difference in one cannot be evened out
    // by another.
    for (const auto& capture : generator.captures(set, 20)) {
      markora_tool_test::BytesSource input(capture.bytes);
      std::ostringstream out;
      markora_tool::DecodeRequest request;
      request.view = markora_tool::DecodeView::annotate;
      request.json = true;
      // Decoding has to go on to the end for the summary to cover the whole capture. There is no
      // try around the call: a DamagedInput here would fail the test.
      request.keep_going = true;
      const markora_tool::DecodeSummary summary =
          markora_tool::decodeValues(capture.type, input, out, request);
      // The summary's side of the comparison: bytes, not ranges, since one range may be told in
      // several regions. The flipped capture's 32 damaged bytes, for instance, take four.
      std::uint64_t damaged = 0;
      for (const markora_tool::DamagedRange& range : summary.damaged) {
        damaged += range.size;
      }
      std::uint64_t told = 0;
      std::uint64_t warnings = 0;
      std::istringstream lines(out.str());
      for (std::string line; std::getline(lines, line);) {
        const nlohmann::json object = nlohmann::json::parse(line);
        // at() throws on a missing key, so a line without regions fails the test instead of being
        // passed over.
        for (const auto& region : object.at("regions")) {
          const std::string status = region.at("status");
          // Counts regions, not bytes; a presence region is one byte long, so the two agree.
          warnings += status == "not_canonical" ? 1u : 0u;
          // Fields that could be read inside a damaged value count too, as their status is
          // in_damaged_value and not ok. For the capture cut at 60 that gives 4 + 4 + 9 + 9 + 1 +
          // 1 = 28, the full size of the damaged line.
          told += status != "ok" && status != "not_canonical"
                      ? region.at("length").get<std::uint64_t>()
                      : std::uint64_t{0};
        }
      }
      // The summary's text is printed only if the check fails, to tell which damage the regions
      // and the summary disagree on.
      EXPECT_EQ(told, damaged) << markora_tool::summaryText(summary);
      EXPECT_EQ(warnings, summary.noncanonical) << markora_tool::summaryText(summary);
    }
  }
}

// A pipe's size is not known: no line tells a capture_size.
class PipeSource : public markora_tool::ByteSource {
 public:
  explicit PipeSource(Bytes bytes) : bytes_(std::move(bytes)) {}
  // Hands out at most 7 bytes a call, however many are asked for, so fields get split between
  // reads: the first call ends at offset 7, inside the location at 4 to 7. At the end of the bytes
  // the count is 0.
  std::size_t readSome(unsigned char* buffer, std::size_t size) override {
    // std::min over a braced list needs one type for all its items, hence the std::size_t before
    // the 7. next_ never passes the size, as count is capped by what is left, so the subtraction
    // cannot wrap.
    const std::size_t count = std::min({size, std::size_t{7}, bytes_.size() - next_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(next_), count, buffer);
    next_ += count;
    return count;
  }

 private:
  Bytes bytes_;
  // Offset of the next byte to hand out; it only grows, so a source serves for one decode.
  std::size_t next_ = 0;
};

// A damaged range, and the rest after damage that stops the reading, longer than a line holds:
// cut into lines of 64 KiB of bytes at most, which together hold every byte once.
TEST(RegionLines, CutARangeLongerThanALineIntoLines) {
  Bytes damaged = good();
  // 204800 bytes of FF after the first value, 204901 bytes in all. Any length read inside the run
  // is far over the limit, so no value can be decoded from within it.
  damaged.insert(damaged.begin() + 32, 200 * 1024, 0xFF);
  for (const bool keep_going : {true, false}) {
    // Made anew for each pass, as the first decode uses up its source.
    PipeSource input(damaged);
    std::ostringstream out;
    markora_tool::DecodeRequest request;
    request.view = markora_tool::DecodeView::annotate;
    request.json = true;
    request.keep_going = keep_going;
    try {
      markora_tool::decodeValues("PageNumberSettings", input, out, request);
    } catch (const markora_tool::DamagedInput&) {
      // Only a decode told to stop at damage may throw; with keep_going set, reaching this point
      // is a failure. The lines printed up to the throw are checked below in both passes.
      EXPECT_FALSE(keep_going);
    }
    // The offset where the next region has to start. It is carried over from line to line, so a
    // gap, an overlap or a region out of order shows at the first region after it.
    std::uint64_t at = 0;
    std::size_t lines = 0;
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line); ++lines) {
      const nlohmann::json object = nlohmann::json::parse(line);
      // The message is cut to 200 characters because a line can hold the hex of 64 KiB, which is
      // 131072 digits.
      EXPECT_FALSE(object.contains("capture_size")) << line.substr(0, 200);
      for (const auto& region : object.at("regions")) {
        EXPECT_EQ(region.at("offset").get<std::uint64_t>(), at);
        // 64 KiB is the most that one region may hold.
        EXPECT_LE(region.at("length").get<std::uint64_t>(), 64u * 1024);
        at += region.at("length").get<std::uint64_t>();
      }
    }
    // With each region starting where the last one ended, ending at the size of the input proves
    // that no byte was left out or told twice.
    EXPECT_EQ(at, damaged.size());
    // Three lines of 64 KiB hold 196608 bytes, fewer than the 204800 inserted, so at least a
    // fourth is needed.
    EXPECT_GE(lines, 4u);
  }
}

}  // namespace
