// What the tool shows of outside text on a terminal: printable UTF-8 as it is, and as \xNN
// every byte that could move the cursor, reorder the line or start a control sequence.

#include "text_display.h"

#include <markora/markora.h>

#include <gtest/gtest.h>

#include "support/case_name.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <cstddef>
#include <ostream>
#include <string>

namespace {

namespace mk = velt::iface::markora;

struct EscapeCase {
  const char* what;
  std::string text;
  std::string shown;
};

void PrintTo(const EscapeCase& escape_case, std::ostream* out) { *out << escape_case.what; }

class Escaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, ShowsPrintableUtf8AndEscapesEverythingElse) {
  EXPECT_EQ(markora_tool::escapeControls(GetParam().text), GetParam().shown);
}

// The lower-case digits are those of the log's own escaping, so one line of either reads alike.
INSTANTIATE_TEST_SUITE_P(
    TextDisplay, Escaping,
    testing::Values(
        EscapeCase{"printable ASCII", "Page 1 of 9 ~!", "Page 1 of 9 ~!"},
        EscapeCase{"printable UTF-8",
                   "\xce\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 \xc2\xa0\xef\xbf\xbd",
                   "\xce\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 \xc2\xa0\xef\xbf\xbd"},
        EscapeCase{"C0 controls", std::string("a\nb\r\x1b[2J\t\0z", 11),
                   "a\\x0ab\\x0d\\x1b[2J\\x09\\x00z"},
        EscapeCase{"DEL and the backslash", "\x7f\\", "\\x7f\\\\"},
        EscapeCase{"C1 controls as code points",
                   "\xc2\x80\xc2\x9b"
                   "2J\xc2\x9f",
                   "\\xc2\\x80\\xc2\\x9b"
                   "2J\\xc2\\x9f"},
        EscapeCase{"a raw C1 byte",
                   "\x9b"
                   "2J",
                   "\\x9b"
                   "2J"},
        EscapeCase{
            "bidirectional overrides and embeddings, U+202A to U+202E",
            "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae",
            "\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad\\xe2\\x80\\xae"},
        EscapeCase{"bidirectional isolates, U+2066 to U+2069",
                   "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
                   "\\xe2\\x81\\xa6\\xe2\\x81\\xa7\\xe2\\x81\\xa8\\xe2\\x81\\xa9"},
        EscapeCase{"neighbours of the bidirectional controls stay",
                   "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
                   "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        EscapeCase{"invalid UTF-8: a lone continuation, a cut sequence, bytes never used",
                   "\x80x\xc3(\xe4\xb8\xff\xfe\xc0\xc1",
                   "\\x80x\\xc3(\\xe4\\xb8\\xff\\xfe\\xc0\\xc1"},
        EscapeCase{"invalid UTF-8: overlong forms, a surrogate, beyond U+10FFFF",
                   "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80",
                   "\\xc0\\xaf\\xe0\\x80\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},
        EscapeCase{"a sequence cut by the end of the text", "ok\xe4\xb8", "ok\\xe4\\xb8"}),
    markora_test::PrintedName());

// Plain text goes by eight bytes at a time: every byte that is escaped, and every neighbour of
// those that is not, must be found at any place in a word and across the end of one.
TEST(TextDisplay, FindsEveryEscapeWhereverItStandsInALongText) {
  struct Piece {
    std::string text;
    std::string escaped;  // by escapeControls
    std::string quoted;   // inside quoted's quotes
  };
  const Piece pieces[] = {
      {std::string(1, '\0'), "\\x00", "\\x00"},
      {"\x1f", "\\x1f", "\\x1f"},
      {" ", " ", " "},
      {"~", "~", "~"},
      {"\x7f", "\\x7f", "\\x7f"},
      {"\\", "\\\\", "\\\\"},
      {"\"", "\"", "\\\""},
      {"[", "[", "["},
      {"]", "]", "]"},
      {"!", "!", "!"},
      {"#", "#", "#"},
      {"\x80", "\\x80", "\\x80"},
      {"\xc2\x9b", "\\xc2\\x9b", "\\xc2\\x9b"},
      {"\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},
      {"\xe2\x80\xae", "\\xe2\\x80\\xae", "\\xe2\\x80\\xae"},
  };
  constexpr std::size_t kLength = 24;
  for (const Piece& piece : pieces) {
    for (std::size_t at = 0; at + piece.text.size() <= kLength; ++at) {
      const std::string before(at, 'a');
      const std::string after(kLength - at - piece.text.size(), 'z');
      const std::string text = before + piece.text + after;
      EXPECT_EQ(markora_tool::escapeControls(text), before + piece.escaped + after)
          << "at " << at << ": " << piece.escaped;
      EXPECT_EQ(markora_tool::quoted(text), "\"" + before + piece.quoted + after + "\"")
          << "at " << at << ": " << piece.quoted;
    }
  }
}

TEST(TextDisplay, QuotesWithTheSameEscapesAndAQuoteEscaped) {
  EXPECT_EQ(markora_tool::quoted("say \"\xc2\x9b\" \\ \xce\xa9"),
            "\"say \\\"\\xc2\\x9b\\\" \\\\ \xce\xa9\"");
}

// LibraryText stands for mk::ToString in the annotated view: the same characters for every
// double (to_chars for the finite ones), int and enumeration.
TEST(LibraryText, WritesTheCharactersOfTheLibrarysToString) {
  markora_tool::LibraryText text;
  std::string all;  // many values into one string, as the view appends them
  std::string want;
  const auto expect = [&](const auto& value) {
    const std::string alone = mk::ToString(value);
    std::string shown = "x";
    text.append(shown, value);
    ASSERT_EQ(shown, "x" + alone) << alone;
    text.append(all, value);
    want += alone;
  };

  std::vector<double> doubles = {0.0,
                                 -0.0,
                                 1.0,
                                 -1.0,
                                 0.1,
                                 1.0 / 3,
                                 100,
                                 20.5,
                                 0.125,
                                 DBL_MAX,
                                 -DBL_MAX,
                                 DBL_MIN,
                                 DBL_TRUE_MIN,
                                 -DBL_TRUE_MIN,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};
  // Where %g switches between fixed and exponent form, and where rounding to six digits
  // carries into a seventh.
  for (int exponent = -310; exponent <= 310; ++exponent) {
    const double power = std::pow(10.0, exponent);
    for (const double scale : {1.0, 0.9999995, 0.99999949999, 9.999995, 9.99999499999}) {
      const double value = power * scale;
      doubles.insert(doubles.end(), {value, -value, std::nextafter(value, 0.0),
                                     std::nextafter(value, HUGE_VAL)});
    }
  }
  // NaNs of both signs and several payloads, and bit patterns of every kind.
  std::mt19937_64 random(20261225);
  std::vector<std::uint64_t> patterns = {
      0x7ff8000000000000u, 0xfff8000000000000u, 0x7ff0000000000001u, 0xfff0000000000001u,
      0x7fffffffffffffffu, 0xffffffffffffffffu, 0x7ff4000000000abcu, 0x000fffffffffffffu};
  for (int i = 0; i < 200000; ++i) {
    patterns.push_back(random());
  }
  for (const std::uint64_t pattern : patterns) {
    double value = 0;
    std::memcpy(&value, &pattern, sizeof value);
    doubles.push_back(value);
  }
  for (const double value : doubles) {
    expect(value);
  }
  for (const int value : {0, 1, -1, 12, INT_MAX, INT_MIN, INT_MIN + 1}) {
    expect(value);
  }
  for (const int raw : {0, 1, 2, 3, 5, -1, INT_MIN, INT_MAX}) {
    expect(static_cast<mk::VerticalAlignment>(raw));
    expect(static_cast<mk::HorizontalAlignment>(raw));
    expect(static_cast<mk::BitmapColorType>(raw));
    expect(static_cast<mk::PageNumberLocation>(raw));
  }
  EXPECT_EQ(all, want);
}

TEST(TextDisplay, ShowsBytesAsUpperCaseHexPairs) {
  const unsigned char bytes[] = {0x0a, 0x0d, 0x1a, 0xff};
  EXPECT_EQ(markora_tool::hexBytes(bytes, sizeof bytes), "0A 0D 1A FF");
  EXPECT_EQ(markora_tool::hexBytes(bytes, 0), "");
}

}  // namespace
