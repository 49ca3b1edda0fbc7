// decode --json and encode --json in-process: every representative value of every type round
// trips byte for byte, the mapping writes what the README documents (compared with literal
// JSON), and a bad line is refused with its line number and field after every value before it
// was written whole.

#include "decoder.h"
#include "json_encode.h"
#include "json_mapping.h"
#include "tool_errors.h"

#include "bytes_source.h"

#include "support/catalog_types.h"

#include <markora_catalog/samples.h>
#include <markora_catalog/wire.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
namespace catalog = markora_catalog;
using catalog::Bytes;
using catalog::wireForm;

using markora_tool_test::BytesSource;

// Runs the decode command's loop over the whole of bytes with only json changed from the request's
// defaults, and returns everything printed. Nothing is caught here, so an exception from
// decodeValues leaves the helper and fails the test that called it.
std::string decodeJson(const std::string& type, const Bytes& bytes) {
  BytesSource input(bytes);
  std::ostringstream out;
  markora_tool::DecodeRequest request;
  request.json = true;
  markora_tool::decodeValues(type, input, out, request);
  return out.str();
}

// What one encode run left behind. Both members can be set at once: a run that is refused keeps
// the bytes handed over before the refusal, and error is empty when the input was taken to its
// end.
struct Encoded {
  Bytes bytes;
  std::optional<std::string> error;  // the UsageError's message
};

// Encodes the lines through a sink that appends to encoded.bytes. As encoded lives outside the try
// block, bytes passed to the sink before a UsageError survive it, which the test of refused lines
// depends on. Only UsageError is turned into a result; another exception fails the calling test.
Encoded encodeJson(const std::string& type, const std::string& lines) {
  BytesSource input(lines);
  Encoded encoded;
  try {
    markora_tool::encodeJsonLines(type, input, [&](const Bytes& bytes) {
      encoded.bytes.insert(encoded.bytes.end(), bytes.begin(), bytes.end());
    });
  } catch (const markora_tool::UsageError& error) {
    encoded.error = error.what();
  }
  return encoded;
}

// An empty fixture: it exists so that the suite below can instantiate the test once for each type
// in AllTypes, with TypeParam naming the type under test.
template <typename T>
class JsonRoundTrip : public testing::Test {};
TYPED_TEST_SUITE(JsonRoundTrip, markora_test::AllTypes, markora_test::CatalogName);

// All the samples of the type one after another, as one capture, and each alone.
TYPED_TEST(JsonRoundTrip, ReproducesTheBytesOfEverySample) {
  // The tool takes its type by name at run time, so the compile-time TypeParam is turned into the
  // catalog's name for it once, for both directions.
  const std::string type(catalog::nameOf<TypeParam>());
  Bytes capture;
  for (const auto& sample : catalog::samplesOf<TypeParam>()) {
    SCOPED_TRACE(sample.name);
    const Bytes bytes = wireForm(sample.value);
    capture.insert(capture.end(), bytes.begin(), bytes.end());
    const Encoded back = encodeJson(type, decodeJson(type, bytes));
    // The dereference of error is evaluated only when the expectation fails, which is just when
    // error holds a message; on success the streamed part is skipped.
    EXPECT_FALSE(back.error) << *back.error;
    EXPECT_EQ(back.bytes, bytes);
  }
  const std::string lines = decodeJson(type, capture);
  // One line a value holds even for samples with line breaks in their strings, because JSON writes
  // control characters as escapes. A raw newline in the output would make this count too high.
  EXPECT_EQ(static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')),
            catalog::samplesOf<TypeParam>().size());
  // Here the lines after the first carry numbers above 1 and offsets above 0, which the single
  // samples never do, so this also shows that encode accepts them and joins the values without
  // gaps.
  EXPECT_EQ(encodeJson(type, lines).bytes, capture);
}

std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Makes a double from its exact 64 bits, the only way here to choose a NaN's sign and payload. The
// copy through memcpy is defined behaviour, where reading the integer through a double pointer
// would not be.
double withBits(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// What the README documents, literally.
TEST(JsonMapping, WritesEachKindAsDocumented) {
  struct Case {
    const char* what;
    std::string type;
    Bytes bytes;
    std::string json;
  };
  const Case cases[] = {
      {"shortest doubles, -0 kept, infinities", "Box",
       wireForm(mk::Box(-0.0, 0.1, std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity())),
       R"({"type":"Box","number":1,"offset":0,"size":32,"fields":{"min_x":-0.0,"min_y":0.1,)"
       R"("max_x":"inf","max_y":"-inf"},)"
       R"("suspect":"field max_x at offset 16 is not what a program sends"})"},
      // Quiet NaNs: on 32-bit x86 a signalling one comes back quiet from the runtime.
      {"NaNs with their bits, the smallest and largest doubles", "Box",
       wireForm(mk::Box(withBits(0x7FF8000000000000), withBits(0xFFF8000000000001),
                        std::numeric_limits<double>::denorm_min(),
                        std::numeric_limits<double>::max())),
       R"({"type":"Box","number":1,"offset":0,"size":32,"fields":{"min_x":"nan:0x7FF8000000000000",)"
       R"("min_y":"nan:0xFFF8000000000001","max_x":5e-324,"max_y":1.7976931348623157e+308},)"
       R"("suspect":"field min_x at offset 0 is not what a program sends"})"},
      {"UTF-8 as escaped ASCII, other bytes as hex, enumerators by name or number", "TextParams",
       wireForm(
           mk::TextParams("\xce\xa9\x01\"", mk::Box(1, 2, 3, 4), mk::VERTICALALIGNMENT_BOTTOM,
                          static_cast<mk::HorizontalAlignment>(-7), "\xff\xc0\x80", INT_MIN)),
       R"({"type":"TextParams","number":1,"offset":0,"size":59,"fields":{"text":"\u03a9\u0001\"",)"
       R"("text_box":{"min_x":1.0,"min_y":2.0,"max_x":3.0,"max_y":4.0},)"
       R"("vertical_alignment":"VERTICALALIGNMENT_BOTTOM","horizontal_alignment":-7,)"
       R"("font":{"hex":"FFC080"},"font_size":-2147483648},)"
       R"("suspect":"field text at offset 0 is not what a program sends"})"},
      {"absent optionals null, a present empty one empty", "PageNumberSettings",
       wireForm(mk::PageNumberSettings(2, mk::PAGENUMBERLOCATION_TOP_CENTER, "", "p",
                                       std::string(), std::nullopt)),
       R"({"type":"PageNumberSettings","number":1,"offset":0,"size":23,"fields":{)"
       R"("starting_number":2,"location":"PAGENUMBERLOCATION_TOP_CENTER","prefix":"",)"
       R"("suffix":"p","font":"","font_size":null}})"},
      {"an enumeration's value", "PageNumberLocation",
       wireForm(mk::PAGENUMBERLOCATION_BOTTOM_LEFT),
       R"({"type":"PageNumberLocation","number":1,"offset":0,"size":4,)"
       R"("value":"PAGENUMBERLOCATION_BOTTOM_LEFT"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decodeJson(c.type, c.bytes), c.json + "\n");
    EXPECT_EQ(encodeJson(c.type, c.json).bytes, c.bytes);
  }
}

// The JSON library's dump is what the writer must match byte for byte: the text a double has
// always had in decode --json, and each string's escapes.
using Json = nlohmann::json;

// What a finite double's dump writes, written after a prefix that must stay.
std::string appendedDouble(double value) {
  // The bracket stands for text already in the buffer: a writer that cleared or overwrote its
  // target instead of appending would lose it and differ from the expected text.
  std::string out = "[";
  markora_tool::appendDoubleJson(out, value);
  return out;
}

// The layout of a number as the JSON library dumps it: "e" for an exponent, or the digits
// before its point.
std::string layoutOf(const std::string& number) {
  if (number.find('e') != std::string::npos) {
    return "e";
  }
  std::string layout = number.substr(0, number.find('.') + 1);
  std::replace_if(
      layout.begin(), layout.end(), [](char c) { return c >= '0' && c <= '9'; }, '9');
  return layout;
}

// The shortest digits that read back to the same bits, laid out as the JSON library lays out
// its dump; where the library's digits are not the shortest or not rounded right, the
// written ones are no longer and still read back.
TEST(JsonMapping, WritesEveryFiniteDoubleShortestInTheJsonLibrarysLayout) {
  std::vector<double> values = {0.0,
                                -0.0,
                                12.0,
                                0.1,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                withBits(0x000FFFFFFFFFFFFF),  // the largest subnormal
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::epsilon(),
                                9007199254740993.0};
  // Each power of ten and its neighbours, about where the fixed form turns to the exponent.
  for (int exponent = -325; exponent <= 308; ++exponent) {
    const double power = std::pow(10.0, exponent);
    for (const double value :
         {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL)}) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    values.push_back(std::ldexp(1.0, exponent));
  }
  // Random bit patterns of every exponent, and subnormals alone.
  std::mt19937_64 random(20261226);
  while (values.size() < 1000000) {
    const std::uint64_t bits = random();
    values.push_back(withBits(values.size() % 8 == 0 ? bits & 0x800FFFFFFFFFFFFF : bits));
  }
  std::size_t compared = 0;
  std::size_t differing = 0;
  std::size_t failed = 0;
  for (const double value : values) {
    if (!std::isfinite(value)) {
      continue;
    }
    ++compared;
    const std::string dumped = Json(value).dump();
    const std::string written = appendedDouble(value).substr(1);
    if (written == dumped) {
      continue;
    }
    ++differing;
    const double back = Json::parse(written).get<double>();
    if ((bitsOf(back) != bitsOf(value) || written.size() > dumped.size() ||
         layoutOf(written) != layoutOf(dumped)) &&
        ++failed <= 10) {
      ADD_FAILURE() << std::hexfloat << value << ": " << written << " against " << dumped;
    }
  }
  EXPECT_EQ(failed, 0u) << "of " << compared;
  // Rare: grisu2's digits are the shortest and rounded right almost always.
  EXPECT_LT(differing, compared / 500);
  EXPECT_GT(compared, 990000u);
}

// The pieces a string is made of: plain ASCII, each byte JSON escapes, UTF-8 sequences of each
// length at their edges, and bytes outside UTF-8 (a lone continuation, a cut sequence, an
// overlong form, a surrogate, beyond U+10FFFF).
std::string randomText(std::mt19937_64& random) {
  // Built once, by the lambda, on the first call. The list is static because the caller asks for
  // 200000 texts.
  static const std::vector<std::string> escaped_or_utf8 = [] {
    std::vector<std::string> made = {"\"",
                                     "\\",
                                     "\x7f",
                                     "/",
                                     " ",
                                     "~",
                                     "\xc2\x80",
                                     "\xdf\xbf",
                                     "\xe0\xa0\x80",
                                     "\xed\x9f\xbf",
                                     "\xee\x80\x80",
                                     "\xef\xbf\xbf",
                                     "\xf0\x90\x80\x80",
                                     "\xf4\x8f\xbf\xbf",
                                     "\xce\xa9",
                                     "\xe2\x80\xae",
                                     "\xf0\x9f\x98\x80"};
    for (int byte = 0; byte < 0x20; ++byte) {
      // The constructor with a count keeps the zero byte as a string of length 1; made from a C
      // string it would be empty.
      made.emplace_back(1, static_cast<char>(byte));
    }
    return made;
  }();
  // Each piece is outside UTF-8 alone, but two neighbours can join into a valid sequence: C2
  // followed by 80 is U+0080. The generator therefore does not say which form a text must take;
  // dumpedString leaves that to the library.
  static const std::vector<std::string> outside_utf8 = {"\x80",
                                                        "\xbf",
                                                        "\xc2",
                                                        "\xe0\xa0",
                                                        "\xf0\x90\x80",
                                                        "\xc0\x80",
                                                        "\xc1\xbf",
                                                        "\xe0\x80\x80",
                                                        "\xed\xa0\x80",
                                                        "\xed\xbf\xbf",
                                                        "\xf0\x80\x80\x80",
                                                        "\xf4\x90\x80\x80",
                                                        "\xf5",
                                                        "\xff"};
  // Gives a number from 0 to bound - 1, so bound must not be 0; the callers below pass sizes of
  // filled lists, constants, or length + 1. It draws from the caller's engine by reference, so
  // successive texts differ.
  const auto below = [&random](std::size_t bound) {
    return static_cast<std::size_t>(random() % bound);
  };
  std::string text;
  // From 0 to 40 bytes, the empty text included. It is a lower bound: a last piece of several
  // bytes can carry the text up to 3 bytes past it.
  const std::size_t length = below(41);
  // One text in four is outside UTF-8 from a random place on.
  const std::size_t outside_at = below(4) == 0 ? below(length + 1) : length + 1;
  // The loop ends once length is reached, so an outside_at of length + 1 means that no piece
  // outside UTF-8 is added.
  while (text.size() < length) {
    // Mostly plain ASCII, so that runs of every length meet every escape at every place.
    if (text.size() >= outside_at) {
      text += outside_utf8[below(outside_utf8.size())];
    } else if (below(4) != 0) {
      // 0x20 to 0x7e, the printable ASCII range. It includes the quote and the backslash, so these
      // two also turn up among plain characters.
      text += static_cast<char>(0x20 + below(0x5f));
    } else {
      text += escaped_or_utf8[below(escaped_or_utf8.size())];
    }
  }
  return text;
}

// The JSON library's dump where the bytes are UTF-8, {"hex": ...} otherwise.
std::string dumpedString(const std::string& bytes) {
  try {
    return Json(bytes).dump(-1, ' ', true, Json::error_handler_t::strict);
  } catch (const Json::type_error&) {
    std::string hex = "{\"hex\":\"";
    for (const char c : bytes) {
      constexpr char kDigits[] = "0123456789ABCDEF";
      // The cast matters where char is signed: a byte such as CE would be negative, and its
      // shifted value would index before the digits. As unsigned it gives C, then E.
      hex += kDigits[static_cast<unsigned char>(c) >> 4];
      hex += kDigits[static_cast<unsigned char>(c) & 0xf];
    }
    return hex + "\"}";
  }
}

TEST(JsonMapping, EscapesEveryStringAsTheJsonLibraryDumpsIt) {
  std::mt19937_64 random(20261226);
  std::size_t differing = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string text = randomText(random);
    const std::string expected = dumpedString(text);
    std::string written = "[";
    markora_tool::appendStringJson(written, text);
    if (written != "[" + expected && ++differing <= 10) {
      ADD_FAILURE() << testing::PrintToString(text) << ": " << written << " against "
                    << expected;
    }
    // A quote in front means that the library took the bytes as UTF-8; the hex form starts with a
    // brace. Only the former can be a key, since a JSON key must be a string. The comparison then
    // covers the colon too, which appendJsonKey writes itself.
    if (expected.front() == '"') {
      written = "{";
      markora_tool::appendJsonKey(written, text);
      if (written != "{" + expected + ":" && ++differing <= 10) {
        ADD_FAILURE() << "key " << testing::PrintToString(text) << ": " << written;
      }
    }
  }
  EXPECT_EQ(differing, 0u);
  // Every name the tool writes is UTF-8; one that is not is the tool's fault, not garbage out.
  try {
    markora_tool::jsonText("field\xff");
    // Reached only if jsonText returns. Without this line a call that accepted the bad byte would
    // let the test pass.
    ADD_FAILURE() << "no error";
  } catch (const markora_tool::ToolError& error) {
    EXPECT_EQ(error.code(), markora_tool::kExitInternal);
    EXPECT_STREQ(error.what(), "a text the tool writes as JSON is not UTF-8");
  }
}

// A presence byte other than 01 is marked with its offset, and written back by encode.
TEST(JsonMapping, KeepsAPresenceByteThatIsNotCanonical) {
  Bytes bytes = wireForm(
      mk::PageNumberSettings(1, mk::PAGENUMBERLOCATION_TOP_LEFT, "", "", std::nullopt, 5));
  // Four bytes each for starting_number, location and the lengths of the two empty strings make
  // 16, and the absent font adds its one presence byte. With the presence byte here and a 4-byte
  // font_size the value ends at 22, the size in the JSON.
  const std::size_t font_size_presence = 17;
  // Stops the test if the layout moves, as the next line would then change some other byte.
  ASSERT_EQ(bytes.at(font_size_presence), 0x01);
  bytes[font_size_presence] = 0x80;
  const std::string json = decodeJson("PageNumberSettings", bytes);
  EXPECT_EQ(json,
            R"({"type":"PageNumberSettings","number":1,"offset":0,"size":22,"fields":{)"
            R"("starting_number":1,"location":"PAGENUMBERLOCATION_TOP_LEFT","prefix":"",)"
            R"("suffix":"","font":null,"font_size":5},"noncanonical":[{"field":"font_size",)"
            R"("offset":17,"byte":128}]})"
            "\n");
  // The value 5 alone would be written with presence byte 01; the byte 128 in the noncanonical
  // list is what brings 80 back.
  EXPECT_EQ(encodeJson("PageNumberSettings", json).bytes, bytes);
}

// Encode's forms beyond decode's: fields left out keep their defaults, integers for doubles
// where exact, "nan", hex for any string, blank lines and CR LF line ends.
TEST(JsonMapping, TakesWhatAPersonWrites) {
  // The bytes are compared, not the doubles, since a NaN equals nothing, itself included. The hex
  // 6869 is "hi", and min_x, min_y, both alignments and font are left out of the line, so they
  // must come out as the defaults written here.
  EXPECT_EQ(
      encodeJson("TextParams",
                 "\r\n{\"fields\":{\"text\":{\"hex\":\"6869\"},\"text_box\":{\"max_x\":3,"
                 "\"max_y\":\"nan\"},\"font_size\":12}}\r\n\n")
          .bytes,
      wireForm(mk::TextParams("hi", mk::Box(0, 0, 3, std::numeric_limits<double>::quiet_NaN()),
                              mk::VERTICALALIGNMENT_TOP, mk::HORIZONTALALIGNMENT_LEFT, "", 12)));
  EXPECT_EQ(encodeJson("PageNumberSettings", "{}\n{\"fields\":{\"font\":null}}").bytes, [] {
    Bytes two = wireForm(mk::PageNumberSettings());
    // The copy is needed: inserting a vector's own range into itself is not allowed, as growing it
    // invalidates the iterators being read.
    const Bytes again = two;
    two.insert(two.end(), again.begin(), again.end());
    return two;
  }());
}

// An integer in a double field is the double's exact value, or its shortest digits written
// out as an integer, as jq and JavaScript write a large double.
TEST(JsonMapping, TakesAnIntegerForADoubleAsJsonToolsWriteIt) {
  struct Case {
    const char* literal;
    double value;
  };
  const Case cases[] = {
      {"3", 3},
      {"-0", -0.0},
      {"9007199254740992", 9007199254740992.0},
      {"9007199254740994", 9007199254740994.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"18446744073709552000", 18446744073709551616.0},
      {"7654462611430479000000", 7.654462611430479e21},
      {"100000000000000000000000", 1e23},
      {"-1000000000000000000000000000000", -1e30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(encodeJson("Box", std::string(R"({"fields":{"min_x":)") + c.literal + "}}").bytes,
              wireForm(mk::Box(c.value, 0, 0, 0)));
  }
}

// Line 1 is written whole; the bad line 2 and everything after it are not.
TEST(JsonMapping, RefusesABadLineWithItsNumberAndFieldAfterWritingTheLinesBefore) {
  struct Case {
    std::string type;
    std::string line;
    std::string message;
  };
  const auto zeros = [](int count) {
    std::string list = "0";
    for (int i = 1; i < count; ++i) {
      list += ",0";
    }
    return list;
  };
  const Case cases[] = {
      {"Box", R"({"fields":{"min_z":1}})",
       "line 2: field min_z: a Box has no such field; its fields are min_x, min_y, max_x, max_y"},
      {"Box", R"({"fields":{"min_x":"one"}})",
       "line 2: field min_x: expected a number, \"inf\", \"-inf\", \"nan\" or \"nan:0x\" with "
       "the 16 hex digits of a NaN, got a string \"one\""},
      {"Box", R"({"fields":{"max_y":9007199254740993}})",
       "line 2: field max_y: the whole number 9007199254740993 has more digits than a double "
       "holds: the nearest double is 9007199254740992; write that, or a number with a fraction "
       "or an exponent"},
      {"Box", R"({"fields":{"max_y":"nan:0x7FF0000000000000"}})",
       "line 2: field max_y: a string \"nan:0x7FF0000000000000\" is no NaN: the 16 hex digits "
       "of a NaN have all exponent bits set and a fraction other than 0"},
      {"TextParams", R"({"fields":{"font_size":2147483648}})",
       "line 2: field font_size: 2147483648 is out of range: a 32-bit value lies from "
       "-2147483648 to 2147483647"},
      {"TextParams", R"({"fields":{"font_size":-2147483649}})",
       "line 2: field font_size: -2147483649 is out of range: a 32-bit value lies from "
       "-2147483648 to 2147483647"},
      {"TextParams", R"({"fields":{"text_box":{"bogus":1}}})",
       "line 2: field text_box.bogus: a Box has no such field; its fields are min_x, min_y, "
       "max_x, max_y"},
      {"TextParams", R"({"fields":{"text_box":{"min_x":true}}})",
       "line 2: field text_box.min_x: expected a number, \"inf\", \"-inf\", \"nan\" or \"nan:0x\" "
       "with the 16 hex digits of a NaN, got a boolean true"},
      {"TextParams", R"({"fields":{"text":{"hex":"F"}}})",
       "line 2: field text: expected {\"hex\": ...} to hold two hex digits a byte, got a string "
       "\"F\""},
      {"TextParams", R"({"fields":{"vertical_alignment":"MIDDLE"}})",
       "line 2: field vertical_alignment: a string \"MIDDLE\" names no VerticalAlignment; give "
       "one of VERTICALALIGNMENT_TOP, VERTICALALIGNMENT_MIDDLE, VERTICALALIGNMENT_BOTTOM, or "
       "a 32-bit number"},
      // The same advice as the command line's, from the same list.
      {"TextParams", R"({"fields":{"vertical_alignment":"VERTICALALIGNMENT_MIDDEL"}})",
       "line 2: field vertical_alignment: a string \"VERTICALALIGNMENT_MIDDEL\" names no "
       "VerticalAlignment; did you mean VERTICALALIGNMENT_MIDDLE?"},
      {"TextParams", R"({"fields":{"text":null}})",
       "line 2: field text: expected a string, or {\"hex\": \"...\"} with two hex digits a byte, "
       "got null"},
      {"PageNumberSettings",
       R"({"fields":{"font":"x"},"noncanonical":[{"field":"font_size","byte":2}]})",
       "line 2: field noncanonical: field font_size is absent, and its presence byte is 00"},
      {"PageNumberSettings",
       R"({"fields":{"font":"x"},"noncanonical":[{"field":"font","byte":2},)"
       R"({"field":"font","byte":3}]})",
       "line 2: field noncanonical: field font is given twice, and which of the two bytes was "
       "meant cannot be told"},
      {"PageNumberSettings", R"({"type":"Box"})",
       "line 2: field type: expected \"PageNumberSettings\", got a string \"Box\""},
      {"PageNumberSettings", R"({"damage":"input ends","offset":3})",
       "line 2: field damage: a value's object holds type, number, offset, size, fields, "
       "noncanonical and suspect, nothing else: damage is no value"},
      {"PageNumberSettings", R"({"fields":{"font":"x"},"suspect":1})",
       "line 2: field suspect: expected a string, as decode writes it, got the whole number 1"},
      {"VerticalAlignment", R"({"value":2147483648})",
       "line 2: field value: 2147483648 is out of range: a 32-bit value lies from -2147483648 "
       "to 2147483647"},
      {"VerticalAlignment", R"([1])", "line 2: expected an object, got an array"},
      {"Box", R"({"fields":{"min_x":1e999}})",
       "line 2: not JSON: number overflow parsing '1e999'"},
      {"Box", std::string(40, '[') + std::string(40, ']'),
       "line 2: not JSON: nested deeper than 16 levels"},
      {"Box", R"({"fields":)",
       "line 2: not JSON: at column 11: syntax error while parsing value - unexpected end of input; expected "
       "'[', '{', or a literal"},
      // What a line builds is bounded, and so is what it passes over: the root, fields and
      // the array are three values, and its 254 numbers one too many.
      {"Box", R"({"fields":{"min_x":[)" + zeros(254) + "]}}",
       "line 2: holds more than 256 JSON values, far more than a line of any value has"},
      {"Box", R"({"number":)" + std::string(16, '[') + std::string(16, ']') + "}",
       "line 2: not JSON: nested deeper than 16 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string first = c.type == "VerticalAlignment" ? R"({"value":1})" : "{}";
    const Encoded encoded = encodeJson(c.type, first + "\n" + c.line + "\n{}\n");
    ASSERT_TRUE(encoded.error);
    EXPECT_EQ(*encoded.error, c.message);
    const Bytes expected =
        c.type == "VerticalAlignment" ? wireForm(mk::VERTICALALIGNMENT_MIDDLE) : [&] {
          Bytes bytes;
          catalog::visitTypeNamed(
              c.type, [&](auto tag) { bytes = wireForm(typename decltype(tag)::type()); });
          return bytes;
        }();
    EXPECT_EQ(encoded.bytes, expected);
  }
}

}  // namespace
