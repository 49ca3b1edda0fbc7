// Command-line text turned into values for encode: numbers in range or refused, enumerator
// names through the library's FromString (whose report of a name that is none makes an error
// here), and records built field by field from what was given.

#include "tool_errors.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
using markora_tool::UsageError;

// The message of the UsageError that call throws, or nothing.
template <typename Call>
std::optional<std::string> usageError(Call call) {
  // Only UsageError is caught; any other exception leaves the helper and fails the test that
  // called it.
  try {
    call();
  } catch (const UsageError& error) {
    // Copied into a string, because the text behind what() need not outlive the caught exception.
    return std::string(error.what());
  }
  // An empty optional equals no message, so a call that wrongly succeeds fails the comparison in
  // the caller.
  return std::nullopt;
}

TEST(ValueArguments, TakesSigned32BitNumbersAndRefusesTheRestSayingWhy) {
  EXPECT_EQ(markora_tool::parseInt32("--font-size", "12"), 12);
  // One leading plus is taken, but '+-1' below is refused: the plus may not stand before a second
  // sign.
  EXPECT_EQ(markora_tool::parseInt32("--font-size", "+7"), 7);
  EXPECT_EQ(markora_tool::parseInt32("--font-size", "-2147483648"), INT_MIN);
  EXPECT_EQ(markora_tool::parseInt32("--font-size", "2147483647"), INT_MAX);
  // Two kinds of refusal: text that is not wholly a number is quoted back, while a well-formed
  // number too large or too small is told the limits. -99999999999999999999 would not fit 64 bits
  // either and still has to get the range message.
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"12x", "--font-size: '12x' is not a whole number"},
      {"", "--font-size: '' is not a whole number"},
      {" 1", "--font-size: ' 1' is not a whole number"},
      {"+-1", "--font-size: '+-1' is not a whole number"},
      {"1.5", "--font-size: '1.5' is not a whole number"},
      {"0x10", "--font-size: '0x10' is not a whole number"},
      {"2147483648",
       "--font-size: 2147483648 is out of range: a 32-bit value lies from -2147483648 to "
       "2147483647"},
      {"-99999999999999999999",
       "--font-size: -99999999999999999999 is out of range: a 32-bit value lies from "
       "-2147483648 to 2147483647"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(usageError([&] { markora_tool::parseInt32("--font-size", c.text); }), c.message);
  }
}

TEST(ValueArguments, TakesDoublesWithoutALocaleAndRefusesTheRest) {
  EXPECT_EQ(markora_tool::parseDouble("--min-x", "0.125"), 0.125);
  EXPECT_EQ(markora_tool::parseDouble("--min-x", "+1e3"), 1000.0);
  // Checked by its sign bit, since -0.0 == 0.0 holds and an equality check would pass with the
  // sign lost.
  EXPECT_TRUE(std::signbit(markora_tool::parseDouble("--min-x", "-0")));
  EXPECT_TRUE(std::isinf(markora_tool::parseDouble("--min-x", "-inf")));
  // A NaN is unequal even to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(markora_tool::parseDouble("--min-x", "nan")));
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"abc", "--min-x: 'abc' is not a number"},
      {"", "--min-x: '' is not a number"},
      {"1,5", "--min-x: '1,5' is not a number"},
      {"+-1", "--min-x: '+-1' is not a number"},
      {"1e999", "--min-x: '1e999' is out of the range of a double"},
  };
  // '1e999' is well formed but overflows, and has to be refused rather than turned into infinity,
  // which is taken only when spelled out as above.
  for (const auto& c : refused) {
    EXPECT_EQ(usageError([&] { markora_tool::parseDouble("--min-x", c.text); }), c.message);
  }
}

TEST(ValueArguments, TakesCountsFromZeroUp) {
  EXPECT_EQ(markora_tool::parseCount("--count", "0"), 0u);
  // The largest 64-bit count, 2^64 - 1. One more is refused below as out of range, and '-1' as no
  // count at all, so neither may wrap round to a valid value.
  EXPECT_EQ(markora_tool::parseCount("--count", "18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(usageError([] { markora_tool::parseCount("--count", "-1"); }),
            "--count: '-1' is not a count (0, 1, 2, ...)");
  EXPECT_EQ(usageError([] { markora_tool::parseCount("--count", "18446744073709551616"); }),
            "--count: 18446744073709551616 is out of range");
}

// Goes through the catalogue's own list, so an enumerator added there is tested without a change
// here.
template <typename E>
void expectEveryNameParses() {
  for (const auto& enumerator : markora_catalog::enumeratorsOf<E>()) {
    const std::string name(enumerator.name);
    EXPECT_EQ(markora_tool::parseEnumeration<E>("VALUE", name), enumerator.value) << name;
  }
}

TEST(ValueArguments, ParsesEveryEnumeratorNameAndAnyNumber) {
  // Declared before the first parse, so the check at the end covers every call in this test.
  markora_test::LogCapture log;
  expectEveryNameParses<mk::BitmapColorType>();
  expectEveryNameParses<mk::HorizontalAlignment>();
  expectEveryNameParses<mk::VerticalAlignment>();
  expectEveryNameParses<mk::PageNumberLocation>();
  // 17 is the value of no named location, yet a number is taken as it stands; only names are
  // checked against the enumerators.
  EXPECT_EQ(markora_tool::parseEnumeration<mk::PageNumberLocation>("--location", "17"),
            static_cast<mk::PageNumberLocation>(17));
  EXPECT_EQ(markora_tool::parseEnumeration<mk::PageNumberLocation>("--location", "-2147483648"),
            static_cast<mk::PageNumberLocation>(INT_MIN));
  EXPECT_TRUE(log.records().empty());
}

// A name that is none is the tool's error alone: it is checked against the enumerators the
// tool knows before the library is asked, whose report would read like a fatal fault. That
// holds for the fallback text and the name of 0 with a blank after it too.
TEST(ValueArguments, RefusesANameThatIsNoneWithoutTheLibrarysReport) {
  const std::string all =
      "give one of PAGENUMBERLOCATION_TOP_LEFT, PAGENUMBERLOCATION_TOP_CENTER, "
      "PAGENUMBERLOCATION_TOP_RIGHT, PAGENUMBERLOCATION_BOTTOM_LEFT, "
      "PAGENUMBERLOCATION_BOTTOM_CENTER, PAGENUMBERLOCATION_BOTTOM_RIGHT, or a 32-bit number";
  // A name near one is told which; any other, all of them.
  const std::string near = "did you mean PAGENUMBERLOCATION_TOP_LEFT?";
  // The advice depends on closeness: a trailing blank or the wrong case is near enough for one
  // suggestion, though never accepted as the name. '1x' is neither a number nor near a name, and
  // so gets the whole list, as does the empty text.
  for (const auto& [text, advice] :
       std::vector<std::pair<std::string, std::string>>{{"NOPE", all},
                                                        {"unknown PageNumberLocation", all},
                                                        {"PAGENUMBERLOCATION_TOP_LEFT ", near},
                                                        {"pagenumberlocation_top_left", near},
                                                        {"1x", all},
                                                        {"", all}}) {
    SCOPED_TRACE(text);
    // A new capture for each text, so that a stray record is charged to the text that caused it.
    markora_test::LogCapture log;
    // A lambda of C++17 cannot capture a structured binding.
    const std::string& name = text;
    EXPECT_EQ(usageError([&] {
                markora_tool::parseEnumeration<mk::PageNumberLocation>("--location", name);
              }),
              "--location: '" + text + "' names no PageNumberLocation; " + advice);
    EXPECT_EQ(log.records().size(), 0u);
  }
}

TEST(ValueArguments, NamesEachOptionAfterItsFieldLabel) {
  EXPECT_EQ(markora_tool::optionName("vertical_alignment"), "--vertical-alignment");
  std::vector<std::string> labels;
  // The labels are compared in order as well, so moving a field fails here just as renaming one
  // does.
  for (const auto& field : markora_tool::fieldOptionsOf<mk::PageNumberSettings>()) {
    labels.push_back(field.label);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"starting_number", "location", "prefix", "suffix",
                                              "font", "font_size"}));
}

TEST(ValueArguments, BuildsRecordsFromTheFieldsGivenAndDefaultsForTheRest) {
  using Given = std::map<std::string, std::string>;
  // The keys are field labels with underscores, not option names with dashes; error messages use
  // the option form.
  EXPECT_EQ(markora_tool::valueFromFields<mk::Box>(
                Given{{"min_x", "-1.5"}, {"min_y", "2"}, {"max_x", "1e3"}, {"max_y", "0.125"}}),
            mk::Box(-1.5, 2, 1000, 0.125));
  EXPECT_EQ(markora_tool::valueFromFields<mk::Box>(Given{{"max_y", "4"}}), mk::Box(0, 0, 0, 4));
  // text_box is a record within the record, given as one argument of four numbers in the order
  // min_x, min_y, max_x, max_y. The 7 shows that an enumeration field takes a number without a
  // name too.
  EXPECT_EQ(markora_tool::valueFromFields<mk::TextParams>(
                Given{{"text", "Hello"},
                      {"text_box", "0,0,100,20"},
                      {"vertical_alignment", "VERTICALALIGNMENT_MIDDLE"},
                      {"horizontal_alignment", "7"},
                      {"font", "Arial"},
                      {"font_size", "12"}}),
            mk::TextParams("Hello", mk::Box(0, 0, 100, 20), mk::VERTICALALIGNMENT_MIDDLE,
                           static_cast<mk::HorizontalAlignment>(7), "Arial", 12));
  EXPECT_EQ(markora_tool::valueFromFields<mk::TextParams>(Given{}), mk::TextParams());

  // An optional field given as empty text is present and empty, while one not given is absent. So
  // font becomes std::string() and font_size std::nullopt, and the two must not be merged.
  const auto settings = markora_tool::valueFromFields<mk::PageNumberSettings>(
      Given{{"starting_number", "3"}, {"prefix", "Page "}, {"font", ""}});
  EXPECT_EQ(settings, mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_LEFT, "Page ", "",
                                             std::string(), std::nullopt));
  // Asked directly as well, so that the difference between an empty font and none does not rest on
  // the equality operator alone.
  EXPECT_TRUE(settings.hasFont());
  EXPECT_FALSE(settings.hasFontSize());
  EXPECT_EQ(markora_tool::valueFromFields<mk::PageNumberSettings>(Given{}),
            mk::PageNumberSettings());
}

TEST(ValueArguments, RefusesABoxThatIsNotFourNumbers) {
  using Given = std::map<std::string, std::string>;
  // Too few parts, too many, none and the wrong separator all get one message, which shows the
  // expected form and quotes the whole argument.
  for (const char* text : {"1,2,3", "1,2,3,4,5", "", "1;2;3;4"}) {
    EXPECT_EQ(usageError([&] {
                markora_tool::valueFromFields<mk::TextParams>(Given{{"text_box", text}});
              }),
              std::string("--text-box: expected MIN_X,MIN_Y,MAX_X,MAX_Y, four numbers separated "
                          "by commas, got '") +
                  text + "'");
  }
  // With four parts the shape is right, so the error names the one part that failed: 'x' is third,
  // hence max_x.
  EXPECT_EQ(usageError([] {
              markora_tool::valueFromFields<mk::TextParams>(Given{{"text_box", "1,2,x,4"}});
            }),
            "--text-box max_x: 'x' is not a number");
}

}  // namespace
