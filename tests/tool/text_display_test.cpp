// What the tool shows of outside text on a terminal: printable UTF-8 as it is, and as \xNN
// every byte that could move the cursor, reorder the line or start a control sequence.

#include "text_display.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace {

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
        EscapeCase{"printable UTF-8", "\xce\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 \xc2\xa0\xef\xbf\xbd",
                   "\xce\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 \xc2\xa0\xef\xbf\xbd"},
        EscapeCase{"C0 controls", std::string("a\nb\r\x1b[2J\t\0z", 11),
                   "a\\x0ab\\x0d\\x1b[2J\\x09\\x00z"},
        EscapeCase{"DEL and the backslash", "\x7f\\", "\\x7f\\\\"},
        EscapeCase{"C1 controls as code points", "\xc2\x80\xc2\x9b" "2J\xc2\x9f",
                   "\\xc2\\x80\\xc2\\x9b" "2J\\xc2\\x9f"},
        EscapeCase{"a raw C1 byte", "\x9b" "2J", "\\x9b" "2J"},
        EscapeCase{"bidirectional overrides and embeddings, U+202A to U+202E",
                   "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae",
                   "\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad\\xe2\\x80\\xae"},
        EscapeCase{"bidirectional isolates, U+2066 to U+2069",
                   "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
                   "\\xe2\\x81\\xa6\\xe2\\x81\\xa7\\xe2\\x81\\xa8\\xe2\\x81\\xa9"},
        EscapeCase{"neighbours of the bidirectional controls stay",
                   "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
                   "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        EscapeCase{"invalid UTF-8: a lone continuation, a cut sequence, bytes never used",
                   "\x80x\xc3(\xe4\xb8\xff\xfe\xc0\xc1", "\\x80x\\xc3(\\xe4\\xb8\\xff\\xfe\\xc0\\xc1"},
        EscapeCase{"invalid UTF-8: overlong forms, a surrogate, beyond U+10FFFF",
                   "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80",
                   "\\xc0\\xaf\\xe0\\x80\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},
        EscapeCase{"a sequence cut by the end of the text", "ok\xe4\xb8", "ok\\xe4\\xb8"}),
    [](const testing::TestParamInfo<EscapeCase>& param) {
      return "Case" + std::to_string(param.index);
    });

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

TEST(TextDisplay, ShowsBytesAsUpperCaseHexPairs) {
  const unsigned char bytes[] = {0x0a, 0x0d, 0x1a, 0xff};
  EXPECT_EQ(markora_tool::hexBytes(bytes, sizeof bytes), "0A 0D 1A FF");
  EXPECT_EQ(markora_tool::hexBytes(bytes, 0), "");
}

}  // namespace
