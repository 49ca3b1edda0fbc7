// Text rendering: the ToString members of the primitive types, of the brokers
// pointer and of the records; the records' toString() and operator<<; and that neither the
// host's global locale nor the C library's numeric locale ever reaches the library's text.

#include <markora/box.h>
#include <markora/enumerations.h>
#include <markora/interface_brokers.h>
#include <markora/page_number_settings.h>
#include <markora/text.h>
#include <markora/text_params.h>

#include <markora_catalog/samples.h>
#include <markora_catalog/types.h>

#include <gtest/gtest.h>

#include "support/c_library_locale.h"
#include "support/catalog_types.h"
#include "support/case_name.h"
#include "support/log_capture.h"

#include <climits>
#include <cmath>
#include <iomanip>
#include <ios>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
using markora_test::LogCapture;
using velt::iface::markora::Box;
using velt::iface::markora::HorizontalAlignment;
using velt::iface::markora::InterfaceBrokers;
using velt::iface::markora::MakeInterfaceBrokers;
using velt::iface::markora::PageNumberLocation;
using velt::iface::markora::PageNumberSettings;
using velt::iface::markora::TextParams;
using velt::iface::markora::ToString;
using velt::iface::markora::VerticalAlignment;
namespace mk = velt::iface::markora;

// ---- Compile-time shape ----

template <typename T>
constexpr bool kHasToString =
    std::is_same_v<decltype(ToString<T>(std::declval<const T&>())), std::string>;
// The return type must be exactly std::string: a ToString giving a reference or a const char*
// stops the build here, as does a type with no matching ToString.
static_assert(kHasToString<unsigned char>);
static_assert(kHasToString<int>);
static_assert(kHasToString<long long>);
static_assert(kHasToString<double>);
static_assert(kHasToString<bool>);
static_assert(kHasToString<std::string>);
static_assert(kHasToString<std::shared_ptr<InterfaceBrokers>>);
static_assert(kHasToString<Box>);
static_assert(kHasToString<PageNumberSettings>);
static_assert(kHasToString<TextParams>);

// toString() must be callable on a const record and return a string by value, and operator<< must
// return std::ostream& itself, so that insertions can be chained.
template <typename T>
constexpr bool kRecordText =
    std::is_same_v<decltype(std::declval<const T&>().toString()), std::string>&& std::is_same_v<
        decltype(std::declval<std::ostream&>() << std::declval<const T&>()), std::ostream&>;
static_assert(kRecordText<Box>);
static_assert(kRecordText<PageNumberSettings>);
static_assert(kRecordText<TextParams>);

// ---- Shared values ----

Box exampleBox() { return Box(10, 20.5, 200, 0.125); }
// The four numbers are exact in binary and need no more than six digits, so the text holds them
// without rounding.
const char kExampleBoxText[] = "Box; min_x=10; min_y=20.5; max_x=200; max_y=0.125";

// The font is present and the font size absent, so this one text shows both renderings of an
// optional. Tests that need a size set it themselves.
PageNumberSettings exampleSettings() {
  return PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Page ", "", "Arial"s,
                            std::nullopt);
}
const char kExampleSettingsText[] =
    "PageNumberSettings; starting_number=3; location=PAGENUMBERLOCATION_TOP_RIGHT; "
    "prefix=Page ; suffix=; font=Arial; font_size='none'";
// The example without its font and font-size pieces.
const char kExampleSettingsHead[] =
    "PageNumberSettings; starting_number=3; location=PAGENUMBERLOCATION_TOP_RIGHT; "
    "prefix=Page ; suffix=";

// The box's text carries the same "; " separators as the record around it, so the expected text
// below runs on flat, with no mark where the box ends.
TextParams exampleTextParams() {
  return TextParams("Hello", Box(0, 0, 100, 20), mk::VERTICALALIGNMENT_MIDDLE,
                    mk::HORIZONTALALIGNMENT_CENTER, "Arial", 12);
}
const char kExampleTextParamsText[] =
    "TextParams; text=Hello; text_box=Box; min_x=0; min_y=0; max_x=100; max_y=20; "
    "vertical_alignment=VERTICALALIGNMENT_MIDDLE; horizontal_alignment=HORIZONTALALIGNMENT_CENTER; "
    "font=Arial; font_size=12";

template <typename T>
std::string viaDefaultStream(const T& value) {
  // A new stream has default flags and takes the global locale of the moment it is constructed, so
  // this shows what a host gets without any setup of its own.
  std::ostringstream out;
  out << value;
  return out.str();
}

// ---- Worked examples ----

// Each record's worked example, a record of the catalog without one fails to compile: its
// toString, ToString and operator<< all give the literal text, and nothing is reported.
template <typename R>
struct WorkedExample {
  // The condition depends on R, so it fails only when this primary template is instantiated, that
  // is, for a record with no specialisation. A plain false could be rejected even if nothing used
  // the template.
  static_assert(sizeof(R) == 0, "a record of the catalog without its WorkedExample here");
};

// FactsOf supplies kName, which FactsName reads for the test's name; value() and kText are what
// the typed test below compares. A specialisation for a new record needs all three.
template <>
struct WorkedExample<Box> : markora_test::FactsOf<Box> {
  static Box value() { return exampleBox(); }
  static constexpr const char* kText = kExampleBoxText;
};

template <>
struct WorkedExample<TextParams> : markora_test::FactsOf<TextParams> {
  static TextParams value() { return exampleTextParams(); }
  static constexpr const char* kText = kExampleTextParamsText;
};

template <>
struct WorkedExample<PageNumberSettings> : markora_test::FactsOf<PageNumberSettings> {
  static PageNumberSettings value() { return exampleSettings(); }
  static constexpr const char* kText = kExampleSettingsText;
};

template <typename Example>
class RecordWorkedExample : public testing::Test {};
// The type list expands to WorkedExample<R> for each record R of the catalog, so TypeParam in the
// test is the example and not the record itself.
TYPED_TEST_SUITE(RecordWorkedExample, markora_test::FactsOfEveryRecord<WorkedExample>,
                 markora_test::FactsName);

TYPED_TEST(RecordWorkedExample, RendersItsText) {
  // Made before the first record, so that a report from constructing the value is caught as well
  // as one from rendering it.
  LogCapture log;
  EXPECT_EQ(TypeParam::value().toString(), TypeParam::kText);
  EXPECT_EQ(ToString(TypeParam::value()), TypeParam::kText);
  EXPECT_EQ(viaDefaultStream(TypeParam::value()), TypeParam::kText);
  // GoogleTest evaluates the streamed message only when the expectation fails. The list then has
  // at least one report, so front() is never called on an empty vector.
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

// The font and font-size pieces after the example's head, for every state of the two
// optionals. An absent one is 'none', a present empty one is empty, and a present font whose
// text is 'none' is indistinguishable from an absent one.
struct SettingsTailCase {
  // Serves as the test's name as well as its printed form, so it must be unique in the table and
  // made of letters, digits and underscores.
  const char* name;
  std::optional<std::string> font;
  std::optional<int> font_size;
  // Starts with "; " because it is appended directly to kExampleSettingsHead.
  const char* tail;
};

// Without this, GoogleTest would print the struct as raw bytes, pointers included, which differ
// from run to run.
void PrintTo(const SettingsTailCase& c, std::ostream* out) { *out << c.name; }

// Presence decides the rendering, not the value: a size of 0 gives font_size=0 and an empty font
// gives font= with nothing after it. Neither and PresentQuotedNoneFont expect the same tail
// although their states differ.
const SettingsTailCase kSettingsTails[] = {
    {"FontOnly", "Arial"s, std::nullopt, "; font=Arial; font_size='none'"},
    {"Neither", std::nullopt, std::nullopt, "; font='none'; font_size='none'"},
    {"Size12Only", std::nullopt, 12, "; font='none'; font_size=12"},
    {"FontAndSize", "Arial"s, 12, "; font=Arial; font_size=12"},
    {"PresentEmptyFont", ""s, std::nullopt, "; font=; font_size='none'"},
    {"PresentEmptyFontAndSizeZero", ""s, 0, "; font=; font_size=0"},
    {"PresentQuotedNoneFont", "'none'"s, std::nullopt, "; font='none'; font_size='none'"},
};

class SettingsTailTest : public testing::TestWithParam<SettingsTailCase> {};

TEST_P(SettingsTailTest, ValueConstructedRendersThePieces) {
  const SettingsTailCase& c = GetParam();
  LogCapture log;
  const PageNumberSettings settings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Page ", "", c.font,
                                    c.font_size);
  // The tail is made a std::string first because two character arrays cannot be joined with +.
  EXPECT_EQ(settings.toString(), kExampleSettingsHead + std::string(c.tail));
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

// Reached through setters and clears from both optionals present: a cleared value leaves no
// trace in the text.
TEST_P(SettingsTailTest, SetAndClearedRendersThePieces) {
  const SettingsTailCase& c = GetParam();
  LogCapture log;
  PageNumberSettings settings = exampleSettings();
  // exampleSettings() has a font but no size. Setting 9 makes both present, so each clear below
  // has a value to remove. For Size12Only the font "Arial" is cleared and the 9 replaced by 12;
  // neither old value may show in the text.
  settings.setFontSize(9);
  if (c.font) {
    settings.setFont(*c.font);
  } else {
    settings.clearFont();
  }
  if (c.font_size) {
    settings.setFontSize(*c.font_size);
  } else {
    settings.clearFontSize();
  }
  EXPECT_EQ(settings.toString(), kExampleSettingsHead + std::string(c.tail));
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

// The names come out as States/SettingsTailTest.SetAndClearedRendersThePieces/Size12Only, with the
// case's own name in place of an index.
INSTANTIATE_TEST_SUITE_P(States, SettingsTailTest, testing::ValuesIn(kSettingsTails),
                         [](const testing::TestParamInfo<SettingsTailCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// The two records differ in their defaults: font and font_size are optional in PageNumberSettings
// and start as 'none', while in TextParams they are plain values and start as an empty string and
// 0.
TEST(RecordText, DefaultRecords) {
  LogCapture log;
  EXPECT_EQ(Box().toString(), "Box; min_x=0; min_y=0; max_x=0; max_y=0");
  EXPECT_EQ(PageNumberSettings().toString(),
            "PageNumberSettings; starting_number=0; location=PAGENUMBERLOCATION_TOP_LEFT; "
            "prefix=; suffix=; font='none'; font_size='none'");
  EXPECT_EQ(TextParams().toString(),
            "TextParams; text=; text_box=Box; min_x=0; min_y=0; max_x=0; max_y=0; "
            "vertical_alignment=VERTICALALIGNMENT_TOP; "
            "horizontal_alignment=HORIZONTALALIGNMENT_LEFT; font=; font_size=0");
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

// ---- Renderings of values inside the records ----

TEST(RecordText, BoxFieldsInDeclarationOrder) {
  // Four different values show a swapped pair of fields; the two lines after it put a negative
  // number in the first and the last field.
  EXPECT_EQ(Box(1, 2, 3, 4).toString(), "Box; min_x=1; min_y=2; max_x=3; max_y=4");
  EXPECT_EQ(Box(-1.5, 0, 0, 0).toString(), "Box; min_x=-1.5; min_y=0; max_x=0; max_y=0");
  EXPECT_EQ(Box(0, 0, 0, -7).toString(), "Box; min_x=0; min_y=0; max_x=0; max_y=-7");
}

TEST(RecordText, BoxDoublesUseTheDefaultFloatRendering) {
  // Six significant digits are kept: 3.1415927 becomes 3.14159, and 1234567 has seven digits
  // before the point, so it turns to 1.23457e+06.
  EXPECT_EQ(Box(0.1, 3.1415927, 1234567.0, -0.0).toString(),
            "Box; min_x=0.1; min_y=3.14159; max_x=1.23457e+06; max_y=-0");
  // Both edges of the general format: the exponent form starts at 1e+06 and at 1e-05, while their
  // neighbours 100000 and 0.0001 are still written plainly.
  EXPECT_EQ(Box(1e+06, 100000, 0.0001, 1e-05).toString(),
            "Box; min_x=1e+06; min_y=100000; max_x=0.0001; max_y=1e-05");
}

TEST(RecordText, BoxSetThroughSettersRendersTheNewValues) {
  // Only the first and the last field are set; the two between them must keep their default 0.
  Box box;
  box.setMinX(5);
  box.setMaxY(6.5);
  EXPECT_EQ(box.toString(), "Box; min_x=5; min_y=0; max_x=0; max_y=6.5");
}

// The extremes of int take the most characters, eleven for INT_MIN with its sign, so a short
// buffer or a detour through double's six digits would show.
TEST(RecordText, PageNumberSettingsIntegersAreFullDecimal) {
  PageNumberSettings settings;
  settings.setStartingNumber(INT_MIN);
  settings.setFontSize(INT_MAX);
  EXPECT_EQ(settings.toString(),
            "PageNumberSettings; starting_number=-2147483648; "
            "location=PAGENUMBERLOCATION_TOP_LEFT; prefix=; suffix=; font='none'; "
            "font_size=2147483647");
}

TEST(RecordText, RenderingAbsentOptionalsMakesNoReport) {
  LogCapture log;
  const PageNumberSettings settings;
  // Both optionals must really be absent, or the three renderings below would never meet the case
  // under test. Each way to a text is taken once, and its result is dropped because only the log
  // matters.
  ASSERT_FALSE(settings.hasFont());
  ASSERT_FALSE(settings.hasFontSize());
  static_cast<void>(settings.toString());
  static_cast<void>(ToString(settings));
  static_cast<void>(viaDefaultStream(settings));
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

TEST(RecordText, OutOfRangeLocationRendersTheFallbackText) {
  // The enumerators run from 0 to 5, so 9 lies above them and the -1 below lies under them. The
  // constructor and the setter both take such a value, and the text then names the type without
  // giving the number.
  const PageNumberSettings settings(1, static_cast<PageNumberLocation>(9), "", "", std::nullopt,
                                    std::nullopt);
  EXPECT_EQ(settings.toString(),
            "PageNumberSettings; starting_number=1; location=unknown PageNumberLocation; "
            "prefix=; suffix=; font='none'; font_size='none'");
  PageNumberSettings negative;
  negative.setLocation(static_cast<PageNumberLocation>(-1));
  EXPECT_NE(negative.toString().find("; location=unknown PageNumberLocation; prefix="),
            std::string::npos);
}

TEST(RecordText, EveryLocationRendersItsName) {
  // The index is the enumerator's numeric value, so the order here is part of what is checked. A
  // new location needs its name in this array and a larger bound in the loop.
  const char* const names[] = {
      "PAGENUMBERLOCATION_TOP_LEFT",      "PAGENUMBERLOCATION_TOP_CENTER",
      "PAGENUMBERLOCATION_TOP_RIGHT",     "PAGENUMBERLOCATION_BOTTOM_LEFT",
      "PAGENUMBERLOCATION_BOTTOM_CENTER", "PAGENUMBERLOCATION_BOTTOM_RIGHT"};
  for (int i = 0; i < 6; ++i) {
    PageNumberSettings settings;
    settings.setLocation(static_cast<PageNumberLocation>(i));
    EXPECT_EQ(settings.toString(), "PageNumberSettings; starting_number=0; location="s +
                                       names[i] +
                                       "; prefix=; suffix=; font='none'; font_size='none'");
  }
}

// Each fallback names its own enumeration, so a field rendered with the other field's function
// would show up in the text.
TEST(RecordText, OutOfRangeAlignmentsRenderTheFallbackTexts) {
  TextParams params = exampleTextParams();
  params.setVerticalAlignment(static_cast<VerticalAlignment>(3));
  params.setHorizontalAlignment(static_cast<HorizontalAlignment>(INT_MIN));
  EXPECT_EQ(params.toString(),
            "TextParams; text=Hello; text_box=Box; min_x=0; min_y=0; max_x=100; max_y=20; "
            "vertical_alignment=unknown VerticalAlignment; "
            "horizontal_alignment=unknown HorizontalAlignment; font=Arial; font_size=12");
}

TEST(RecordText, TextParamsAlignmentsAreEachInTheirOwnPiece) {
  // Numbers that differ between the two fields, so that swapped fields show.
  TextParams params;
  // The searched text includes the separators and the start of the font piece, so it also fixes
  // the order of the two alignments and that nothing stands between them.
  params.setVerticalAlignment(mk::VERTICALALIGNMENT_TOP);
  params.setHorizontalAlignment(mk::HORIZONTALALIGNMENT_RIGHT);
  EXPECT_NE(params.toString().find("; vertical_alignment=VERTICALALIGNMENT_TOP; "
                                   "horizontal_alignment=HORIZONTALALIGNMENT_RIGHT; font="),
            std::string::npos)
      << params.toString();
  params.setVerticalAlignment(mk::VERTICALALIGNMENT_BOTTOM);
  params.setHorizontalAlignment(mk::HORIZONTALALIGNMENT_LEFT);
  EXPECT_NE(params.toString().find("; vertical_alignment=VERTICALALIGNMENT_BOTTOM; "
                                   "horizontal_alignment=HORIZONTALALIGNMENT_LEFT; font="),
            std::string::npos)
      << params.toString();
}

// All fields but text and font are replaced after construction, so the text must follow the
// current values. The box's piece has to equal the box's own text in full, and a negative font
// size is written as it is.
TEST(RecordText, TextParamsNestsTheWholeBoxText) {
  TextParams params = exampleTextParams();
  params.setTextBox(exampleBox());
  params.setFontSize(-3);
  params.setVerticalAlignment(mk::VERTICALALIGNMENT_BOTTOM);
  params.setHorizontalAlignment(mk::HORIZONTALALIGNMENT_RIGHT);
  EXPECT_EQ(params.toString(),
            "TextParams; text=Hello; text_box="s + kExampleBoxText +
                "; vertical_alignment=VERTICALALIGNMENT_BOTTOM; "
                "horizontal_alignment=HORIZONTALALIGNMENT_RIGHT; font=Arial; font_size=-3");
}

// ---- Strings are written unescaped, zero bytes included ----

TEST(RecordText, PageNumberSettingsStringsAreUnescaped) {
  // The s suffix keeps the bytes after the zero; as a plain C string this prefix would end at "a;
  // b=c".
  const std::string prefix = "a; b=c\0d"s;
  const std::string suffix = "\0"s;
  const std::string font = "x;=\0y\n"s;
  // Eight bytes, with the zero byte and the d after it counted. This confirms that the input
  // really holds what the test is about.
  ASSERT_EQ(prefix.size(), 8u);
  const PageNumberSettings settings(7, mk::PAGENUMBERLOCATION_BOTTOM_LEFT, prefix, suffix, font,
                                    std::nullopt);
  const std::string expected =
      "PageNumberSettings; starting_number=7; location=PAGENUMBERLOCATION_BOTTOM_LEFT; prefix="s +
      prefix + "; suffix=" + suffix + "; font=" + font + "; font_size='none'";
  EXPECT_EQ(settings.toString(), expected);
  // A difference in size points at once to a text cut at a zero byte, which is hard to see in two
  // printed strings.
  EXPECT_EQ(settings.toString().size(), expected.size());
  EXPECT_EQ(ToString(settings), expected);
}

TEST(RecordText, TextParamsStringsAreUnescaped) {
  // The text imitates a field separator and a key of the record itself. It is still written as it
  // stands, so a record's text cannot be split back into its fields with certainty.
  const std::string text = "Hi; text_box=\0Box; \"q\" 'r'\\"s;
  const std::string font = "A=B; C\0"s;
  const TextParams params(text, Box(), mk::VERTICALALIGNMENT_TOP, mk::HORIZONTALALIGNMENT_LEFT,
                          font, 0);
  const std::string expected =
      "TextParams; text="s + text +
      "; text_box=Box; min_x=0; min_y=0; max_x=0; max_y=0; "
      "vertical_alignment=VERTICALALIGNMENT_TOP; horizontal_alignment=HORIZONTALALIGNMENT_LEFT; "
      "font=" +
      font + "; font_size=0";
  EXPECT_EQ(params.toString(), expected);
  EXPECT_EQ(params.toString().size(), expected.size());
  EXPECT_EQ(ToString(params), expected);
  EXPECT_EQ(viaDefaultStream(params), expected);
}

// Every length of the strings around the points where a text reaches its stream in pieces, with
// NaNs after and between them: each text is the whole of its pieces in their order, whatever
// the lengths before it.
TEST(RecordText, StringsOfEveryLengthKeepEveryPieceInItsPlace) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Lengths go up by one from 0 to 600 and then by 97: 697, 794, 891, 988 and 1085. The next,
  // 1182, is past the bound and ends the loop.
  for (std::size_t length = 0; length <= 1100; length += length < 600 ? 1 : 97) {
    const std::string text(length, 't');
    // A third of the length, so the two strings reach any given size in different rounds: at
    // length 600 the font has 200 characters.
    const std::string font(length / 3, 'f');
    // How a NaN and its sign are spelt depends on the platform, so the expected text takes the
    // box's piece from the box's own toString() and not from a literal.
    const TextParams params(text, Box(nan, 1.5, -nan, 2), mk::VERTICALALIGNMENT_BOTTOM,
                            mk::HORIZONTALALIGNMENT_RIGHT, font, 9);
    EXPECT_EQ(params.toString(), "TextParams; text=" + text +
                                     "; text_box=" + params.getTextBox().toString() +
                                     "; vertical_alignment=VERTICALALIGNMENT_BOTTOM; "
                                     "horizontal_alignment=HORIZONTALALIGNMENT_RIGHT; font=" +
                                     font + "; font_size=9")
        << "text of " << length << " bytes";

    // Odd lengths have a font size and even ones have none, so both endings follow strings of many
    // lengths. The long string is used twice, as prefix and as font, with the shorter one between.
    const PageNumberSettings settings(-4, mk::PAGENUMBERLOCATION_TOP_CENTER, text, font, text,
                                      length % 2 ? std::optional<int>(77) : std::nullopt);
    EXPECT_EQ(settings.toString(),
              "PageNumberSettings; starting_number=-4; location=PAGENUMBERLOCATION_TOP_CENTER; "
              "prefix=" +
                  text + "; suffix=" + font + "; font=" + text +
                  (length % 2 ? "; font_size=77" : "; font_size='none'"))
        << "strings of " << length << " bytes";
  }
  // The loop trusts the box's own text; here that text is checked piece by piece against ToString
  // of the same NaNs.
  EXPECT_EQ(
      Box(nan, 1.5, -nan, 2).toString(),
      "Box; min_x=" + ToString(nan) + "; min_y=1.5; max_x=" + ToString(-nan) + "; max_y=2");
}

TEST(RecordText, EmptySuffixIsFollowedAtOnceByTheFontPiece) {
  // An empty value still has its key and leaves no doubled separator.
  const std::string text = exampleSettings().toString();
  EXPECT_NE(text.find("; suffix=; font=Arial"), std::string::npos) << text;
}

// ---- The records' operator<< on a caller's stream ----

TEST(RecordStream, ReturnsTheSameStream) {
  std::ostringstream out;
  // Comparing addresses shows that the very stream passed in comes back, not merely one with the
  // same contents.
  EXPECT_EQ(&(out << exampleBox()), &out);
  EXPECT_EQ(&(out << exampleSettings()), &out);
  EXPECT_EQ(&(out << exampleTextParams()), &out);
  // The three texts follow each other directly: a record ends without a separator or a newline.
  EXPECT_EQ(out.str(),
            kExampleBoxText + std::string(kExampleSettingsText) + kExampleTextParamsText);
}

TEST(RecordStream, CallerNumericSettingsDoNotReachTheNumbers) {
  // The values are chosen to change if a setting leaks in: precision 10 would show 3.1415927,
  // hexadecimal would turn 255 into FF, and octal would turn 1000 into 1750.
  const Box box(3.1415927, 20.5, 1234567.0, 0.125);
  PageNumberSettings settings = exampleSettings();
  settings.setStartingNumber(255);
  settings.setFontSize(1000);
  TextParams params = exampleTextParams();
  params.setTextBox(box);
  params.setFontSize(-31);

  // The unary + turns each captureless lambda into a plain function pointer. The lambdas would
  // otherwise have different types, and auto could not deduce one list from them.
  const auto format_variants = {
      +[](std::ostream& out) { out.precision(10); },
      +[](std::ostream& out) { out << std::hex << std::showbase << std::uppercase; },
      +[](std::ostream& out) { out << std::scientific; },
      +[](std::ostream& out) { out << std::fixed << std::setprecision(2); },
      +[](std::ostream& out) { out << std::showpos << std::showpoint << std::boolalpha; },
      +[](std::ostream& out) { out << std::oct << std::setfill('0') << std::internal; },
  };
  int variant = 0;
  for (const auto set_up : format_variants) {
    // Each record gets a new stream in each round, so settings never pile up from one variant to
    // the next and a width or flag used by one insertion cannot hide a problem in another.
    std::ostringstream out_box;
    set_up(out_box);
    out_box << box;
    EXPECT_EQ(out_box.str(), box.toString()) << variant;
    // The literal is needed beside the comparison with toString(), which would also pass if both
    // texts were wrong in the same way.
    EXPECT_EQ(out_box.str(), "Box; min_x=3.14159; min_y=20.5; max_x=1.23457e+06; max_y=0.125")
        << variant;

    std::ostringstream out_settings;
    set_up(out_settings);
    out_settings << settings;
    EXPECT_EQ(out_settings.str(), settings.toString()) << variant;
    EXPECT_EQ(out_settings.str(),
              "PageNumberSettings; starting_number=255; location=PAGENUMBERLOCATION_TOP_RIGHT; "
              "prefix=Page ; suffix=; font=Arial; font_size=1000")
        << variant;

    std::ostringstream out_params;
    set_up(out_params);
    out_params << params;
    EXPECT_EQ(out_params.str(), params.toString()) << variant;
    EXPECT_NE(out_params.str().find("; font_size=-31"), std::string::npos) << variant;
    ++variant;
  }
}

TEST(RecordStream, CallerNumericSettingsStayOnTheStream) {
  std::ostringstream out;
  out << std::hex;
  out.precision(10);
  out << exampleBox();
  // The other half of the rule: the caller's precision and base are left as they were. The 255
  // inserted afterwards comes out as ff, while the box before it is still in decimal.
  EXPECT_EQ(out.precision(), 10);
  EXPECT_TRUE(out.flags() & std::ios_base::hex);
  out << " " << 255;
  EXPECT_EQ(out.str(), kExampleBoxText + " ff"s);
}

TEST(RecordStream, WidthPadsTheWholeTextOnceBeforeByDefault) {
  const std::string text = kExampleBoxText;
  // The subtraction below is unsigned and would wrap around for a text longer than 80. The box's
  // text has 49 characters, so 31 spaces are expected.
  ASSERT_LT(text.size(), 80u);
  std::ostringstream out;
  out.width(80);
  out << exampleBox();
  EXPECT_EQ(out.str(), std::string(80 - text.size(), ' ') + text);
  // The width is used up by one insertion, as it is for a string. If it applied to the first piece
  // only, the padding would be of another length.
  EXPECT_EQ(out.width(), 0);
  out << exampleBox();  // the width is spent: no padding the second time
  EXPECT_EQ(out.str(), std::string(80 - text.size(), ' ') + text + text);
}

TEST(RecordStream, WidthWithLeftAdjustmentPadsAfter) {
  const std::string text = kExampleBoxText;
  std::ostringstream out;
  // The adjustment and the fill character persist on a stream, but the width does not. The 49
  // characters are followed by 31 stars.
  out << std::left << std::setfill('*') << std::setw(80) << exampleBox();
  EXPECT_EQ(out.str(), text + std::string(80 - text.size(), '*'));
  EXPECT_EQ(out.width(), 0);
}

TEST(RecordStream, WidthPadsEveryRecordTypeAsOneString) {
  const std::string settings_text = kExampleSettingsText;
  const std::string params_text = kExampleTextParamsText;
  {
    // Five more than the text, so exactly five fill characters are due, all in front. Padding
    // applied to a single piece would give another number or place.
    const auto width = static_cast<std::streamsize>(settings_text.size() + 5);
    std::ostringstream out;
    out << std::setfill('#');
    out.width(width);
    out << exampleSettings();
    EXPECT_EQ(out.str(), "#####" + settings_text);
    EXPECT_EQ(out.width(), 0);
  }
  {
    const auto width = static_cast<std::streamsize>(params_text.size() + 3);
    std::ostringstream out;
    out << std::left;
    out.width(width);
    out << exampleTextParams();
    EXPECT_EQ(out.str(), params_text + "   ");
    EXPECT_EQ(out.width(), 0);
  }
  {
    // Width below the text's length: nothing is cut.
    std::ostringstream out;
    out << std::setw(80) << exampleTextParams();
    // If the text ever became shorter than the width it would be padded, and this block would no
    // longer show what a width too small does.
    ASSERT_GT(params_text.size(), 80u);
    EXPECT_EQ(out.str(), params_text);
    EXPECT_EQ(out.width(), 0);
  }
}

TEST(RecordStream, FailedStreamReceivesNothing) {
  std::ostringstream out;
  out << "x";
  // With failbit set, an output operation's sentry reports failure and nothing is written. The
  // buffer can still be read through str(), so the "x" from before shows that it was left alone.
  out.setstate(std::ios_base::failbit);
  out << exampleBox() << exampleSettings() << exampleTextParams();
  EXPECT_EQ(out.str(), "x");
  EXPECT_TRUE(out.fail());
}

TEST(RecordStream, ToStringOfRecordEqualsToStringMember) {
  for (const Box& box : {Box(), exampleBox(), Box(-0.0, 1e-05, 1e+06, 3.1415927)}) {
    EXPECT_EQ(ToString(box), box.toString());
  }
  PageNumberSettings settings = exampleSettings();
  EXPECT_EQ(ToString(settings), settings.toString());
  // The example has no font size, so the comparison is made once with the piece as 'none' and once
  // with a number.
  settings.setFontSize(4);
  EXPECT_EQ(ToString(settings), settings.toString());
  const TextParams params = exampleTextParams();
  EXPECT_EQ(ToString(params), params.toString());
  EXPECT_EQ(ToString(TextParams()), TextParams().toString());
}

// ---- ToString of the primitive types ----

struct DoubleCase {
  // The number on the left goes through ToString and must give the text on the right, which also
  // provides the case's name.
  double value;
  const char* text;
};

// PrintedName builds the test's name from this output. "-0" becomes minus_0, and "1.23457e+06"
// becomes 1_23457e_06, since a sign after a letter is not spelt out. Two texts in the table must
// not end up with the same name.
void PrintTo(const DoubleCase& double_case, std::ostream* out) { *out << double_case.text; }

class DoubleRenderingTest : public testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleRenderingTest, ToStringUsesPrecisionSixGeneralFormat) {
  EXPECT_EQ(ToString(GetParam().value), GetParam().text);
}

// Six significant digits with trailing zeros dropped: 123456.7 rounds to 123457, and 10.0 is just
// 10. Leading zeros do not count towards the six, so 0.00012345678 keeps 123457 after them.
const DoubleCase kDoubleCases[] = {
    {0.1, "0.1"},
    {3.1415927, "3.14159"},
    {1234567.0, "1.23457e+06"},
    {1e+06, "1e+06"},
    {100000.0, "100000"},
    {999999.0, "999999"},
    {0.0001, "0.0001"},
    {1e-05, "1e-05"},
    {-0.0, "-0"},
    {0.0, "0"},
    {10.0, "10"},
    {20.5, "20.5"},
    {0.125, "0.125"},
    {-2.5, "-2.5"},
    {1.0 / 3.0, "0.333333"},
    {123456.7, "123457"},
    {1e+100, "1e+100"},
    {-1.5e-300, "-1.5e-300"},
    {2.0, "2"},
    {0.00012345678, "0.000123457"},
};

INSTANTIATE_TEST_SUITE_P(Table, DoubleRenderingTest, testing::ValuesIn(kDoubleCases),
                         markora_test::PrintedName());

TEST(PrimitiveText, NegativeZeroKeepsItsSign) {
  // -0.0 == 0.0 is true, so only the sign bit can show that the input really is a negative zero.
  ASSERT_TRUE(std::signbit(-0.0));
  EXPECT_EQ(ToString(-0.0), "-0");
}

TEST(PrimitiveText, UnsignedCharIsTheByteItself) {
  // The type is given explicitly because a literal 0 is an int and would be rendered as a number.
  // The result is checked by size and byte, since a C string literal would end at the zero.
  const std::string zero = ToString<unsigned char>(0);
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0], '\0');
  EXPECT_EQ(ToString<unsigned char>(65), "A");
  EXPECT_EQ(ToString<unsigned char>('0'), "0");
  const std::string high = ToString<unsigned char>(255);
  ASSERT_EQ(high.size(), 1u);
  // A char may be signed, in which case the byte 255 reads as -1; the cast makes the comparison
  // hold either way.
  EXPECT_EQ(static_cast<unsigned char>(high[0]), 255);
  const std::string newline = ToString<unsigned char>('\n');
  EXPECT_EQ(newline, "\n");
}

TEST(PrimitiveText, Int) {
  EXPECT_EQ(ToString<int>(-42), "-42");
  EXPECT_EQ(ToString<int>(0), "0");
  EXPECT_EQ(ToString<int>(42), "42");
  EXPECT_EQ(ToString<int>(1234567), "1234567");
  // INT_MIN has no positive counterpart in int, so a rendering that negated first and wrote digits
  // afterwards would fail here.
  EXPECT_EQ(ToString<int>(INT_MIN), "-2147483648");
  EXPECT_EQ(ToString<int>(INT_MAX), "2147483647");
}

TEST(PrimitiveText, LongLong) {
  EXPECT_EQ(ToString<long long>(LLONG_MIN), "-9223372036854775808");
  EXPECT_EQ(ToString<long long>(LLONG_MAX), "9223372036854775807");
  EXPECT_EQ(ToString<long long>(-1), "-1");
  EXPECT_EQ(ToString<long long>(0), "0");
  // This is 2 to the 32nd, so a value narrowed to 32 bits on its way would come out as 0.
  EXPECT_EQ(ToString<long long>(4294967296LL), "4294967296");
}

// A bool is written as a digit, not as the words true and false.
TEST(PrimitiveText, Bool) {
  EXPECT_EQ(ToString<bool>(true), "1");
  EXPECT_EQ(ToString<bool>(false), "0");
}

TEST(PrimitiveText, StringIsReturnedWithAllItsBytes) {
  const std::string text = "a\0b; c=d\n"s;
  // Nine bytes, the zero byte and the newline included, which confirms that the literal was not
  // cut short.
  ASSERT_EQ(text.size(), 9u);
  EXPECT_EQ(ToString<std::string>(text), text);
  EXPECT_EQ(ToString<std::string>(text).size(), 9u);
  EXPECT_EQ(ToString<std::string>(""), "");
  const std::string zeros(3, '\0');
  EXPECT_EQ(ToString<std::string>(zeros), zeros);
  // Long enough to show any fixed limit on the length of a string below 100000 bytes.
  const std::string big(100000, 'z');
  EXPECT_EQ(ToString<std::string>(big), big);
}

// ---- ToString of the brokers pointer ----

std::string classicPointerText(const void* pointer) {
  std::ostringstream out;
  // A new stream takes the global locale, which GlobalLocaleTest replaces. The expected text must
  // not follow that change, or both sides could be altered alike.
  out.imbue(std::locale::classic());
  out << pointer;
  return out.str();
}

TEST(BrokersText, GivesTheHeldAddressAsAnUntypedPointer) {
  const std::shared_ptr<InterfaceBrokers> brokers = MakeInterfaceBrokers();
  ASSERT_NE(brokers, nullptr);
  const std::string text = ToString(brokers);
  // The spelling of a pointer is left to the implementation, so the expected text comes from a
  // stream and not from a literal. The cast to const void* selects the overload that writes an
  // address.
  EXPECT_EQ(text, classicPointerText(static_cast<const void*>(brokers.get())));
  EXPECT_FALSE(text.empty());
}

TEST(BrokersText, ACopyGivesTheSameText) {
  const std::shared_ptr<InterfaceBrokers> brokers = MakeInterfaceBrokers();
  const std::shared_ptr<InterfaceBrokers> copy = brokers;  // a second owner, same object
  EXPECT_EQ(ToString(copy), ToString(brokers));
  EXPECT_EQ(ToString(copy), classicPointerText(static_cast<const void*>(brokers.get())));
}

TEST(BrokersText, DistinctObjectsGiveDistinctTexts) {
  const std::shared_ptr<InterfaceBrokers> first = MakeInterfaceBrokers();
  const std::shared_ptr<InterfaceBrokers> second = MakeInterfaceBrokers();
  // Both objects are alive here, so their addresses must differ; if the first were released before
  // the second was made, its address could be used again.
  ASSERT_NE(first.get(), second.get());
  EXPECT_NE(ToString(first), ToString(second));
}

TEST(BrokersText, EmptyPointerGivesTheNullPointerText) {
  const std::shared_ptr<InterfaceBrokers> empty;
  // The text for null also varies between implementations, so it is produced in the same way as
  // for a real address.
  EXPECT_EQ(ToString(empty), classicPointerText(static_cast<const void*>(nullptr)));
}

// ---- The host's global locale does not reach the text ----

class GroupingCommaFacet : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return ','; }
  // The byte value 3, not the digit: each character is a group's size as a number, and the last
  // one repeats. 1234567 is therefore grouped as 1,234,567.
  std::string do_grouping() const override { return "\3"; }
  char do_decimal_point() const override { return ','; }
};

class GlobalLocaleTest : public testing::Test {
 protected:
  void SetUp() override {
    // The new locale owns the facet and deletes it once no locale uses it any more, so nothing
    // here frees it. The locale that was global before is kept for TearDown.
    previous_ = std::locale::global(std::locale(std::locale::classic(), new GroupingCommaFacet));
  }
  // GoogleTest runs this even after a failed assertion in the test, so later tests in the same
  // process do not inherit the comma.
  void TearDown() override { std::locale::global(previous_); }

  // What a fresh stream of the host writes under the installed locale.
  template <typename T>
  static std::string hostText(const T& value) {
    // Constructed after SetUp has run, so it carries the installed locale; a stream made earlier
    // would keep the old one.
    std::ostringstream out;
    out << value;
    return out.str();
  }

 private:
  std::locale previous_;
};

TEST_F(GlobalLocaleTest, TheLocaleIsInEffectForFreshStreams) {
  // Without this, the tests below would prove nothing.
  EXPECT_EQ(hostText(1234567), "1,234,567");
  EXPECT_EQ(hostText(0.125), "0,125");
}

TEST_F(GlobalLocaleTest, IntegersHaveNoGrouping) {
  EXPECT_EQ(ToString<int>(1234567), "1234567");
  EXPECT_EQ(ToString<int>(-1234567), "-1234567");
  // Nineteen digits, which grouping would break up with six separators.
  EXPECT_EQ(ToString<long long>(LLONG_MIN), "-9223372036854775808");
}

TEST_F(GlobalLocaleTest, DoublesHaveADecimalPoint) {
  EXPECT_EQ(ToString<double>(0.125), "0.125");
  EXPECT_EQ(ToString<double>(1234567.0), "1.23457e+06");
  // Six digits before the point are the most that the general format writes without an exponent,
  // so this is where grouping of a double would show, as 123,456.
  EXPECT_EQ(ToString<double>(123456.0), "123456");
}

// A locale's numpunct also holds the words for true and false, so a bool is checked along with the
// numbers. Enumerators are text and must pass through untouched.
TEST_F(GlobalLocaleTest, BoolAndEnumerationsAreUnchanged) {
  EXPECT_EQ(ToString<bool>(true), "1");
  EXPECT_EQ(ToString(mk::PAGENUMBERLOCATION_BOTTOM_RIGHT), "PAGENUMBERLOCATION_BOTTOM_RIGHT");
}

TEST_F(GlobalLocaleTest, BoxHasPlainDigits) {
  // Each field would look different under the installed locale: the first, second and last by a
  // decimal comma, and -1000 as -1,000.
  const Box box(1234567, 0.125, -1000, 20.5);
  EXPECT_EQ(box.toString(), "Box; min_x=1.23457e+06; min_y=0.125; max_x=-1000; max_y=20.5");
  EXPECT_EQ(ToString(box), box.toString());
  EXPECT_EQ(Box(123456, 0, 0, 0).toString(), "Box; min_x=123456; min_y=0; max_x=0; max_y=0");
}

TEST_F(GlobalLocaleTest, PageNumberSettingsHasPlainDigits) {
  // Both integers have seven digits, so grouping in either field would show.
  const PageNumberSettings settings(1234567, mk::PAGENUMBERLOCATION_TOP_LEFT, "", "",
                                    std::nullopt, 1000000);
  EXPECT_EQ(settings.toString(),
            "PageNumberSettings; starting_number=1234567; location=PAGENUMBERLOCATION_TOP_LEFT; "
            "prefix=; suffix=; font='none'; font_size=1000000");
  EXPECT_EQ(ToString(settings), settings.toString());
}

TEST_F(GlobalLocaleTest, TextParamsHasPlainDigits) {
  // The record has numbers at two levels: 0.5 and 1000 inside the nested box and 12345 outside it.
  // All must come out plain.
  const TextParams params("t", Box(0.5, 1000, 0, 0), mk::VERTICALALIGNMENT_TOP,
                          mk::HORIZONTALALIGNMENT_LEFT, "f", 12345);
  EXPECT_EQ(params.toString(),
            "TextParams; text=t; text_box=Box; min_x=0.5; min_y=1000; max_x=0; max_y=0; "
            "vertical_alignment=VERTICALALIGNMENT_TOP; "
            "horizontal_alignment=HORIZONTALALIGNMENT_LEFT; font=f; font_size=12345");
  EXPECT_EQ(ToString(params), params.toString());
}

TEST_F(GlobalLocaleTest, RecordInsertedIntoALocalisedStreamKeepsPlainDigits) {
  std::ostringstream out;  // carries the grouping locale
  // Here the caller's own stream holds the comma, which a plain double inserted into it would take
  // on. The record's text must not.
  out << Box(1234567, 0.125, 0, 0);
  EXPECT_EQ(out.str(), "Box; min_x=1.23457e+06; min_y=0.125; max_x=0; max_y=0");
}

TEST_F(GlobalLocaleTest, BrokersPointerMatchesTheClassicText) {
  const std::shared_ptr<InterfaceBrokers> brokers = MakeInterfaceBrokers();
  EXPECT_EQ(ToString(brokers), classicPointerText(static_cast<const void*>(brokers.get())));
  EXPECT_EQ(ToString(std::shared_ptr<InterfaceBrokers>()),
            classicPointerText(static_cast<const void*>(nullptr)));
}

// ---- The C library's numeric locale does not reach the text ----

// The text of every sample of every type, and of doubles that take a decimal point, each
// with what it is.
std::vector<std::pair<std::string, std::string>> sampleTexts() {
  std::vector<std::pair<std::string, std::string>> texts;
  // The lambda is called with a tag for each type of the catalog, and the tag carries the type as
  // a nested name. The types must come in the same order in each call, because the test compares
  // two results by position.
  markora_catalog::forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    const std::string type(markora_catalog::nameOf<T>());
    for (const auto& sample : markora_catalog::samplesOf<T>()) {
      // The label is for failure messages only; the second part is what gets compared.
      texts.emplace_back(type + " " + sample.name, ToString<T>(sample.value));
    }
    // Records have a second way to a text, through operator<<, so they add one more entry made by
    // inserting the typical record into a new stream.
    if constexpr (markora_catalog::is_record<T>) {
      std::ostringstream out;
      out << markora_catalog::typicalOf<T>();
      texts.emplace_back(type + " typical, inserted", out.str());
    }
  });
  for (const double value :
       {0.5, -0.125, 20.5, 1234567.0, 1e-7, -2.5e300, std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::infinity()}) {
    // The label goes through printf and so follows the C locale itself: "double 0.5" becomes
    // "double 0,5" under the comma. Only the second parts may be compared between two runs.
    texts.emplace_back("double " + markora_test::printfText(value), ToString<double>(value));
  }
  return texts;
}

// A host that sets a numeric locale of the C library, as setlocale(LC_ALL, "") does from the
// environment, changes no text: the texts are those of the C locale, character for character.
TEST(CLibraryLocaleText, ADecimalCommaChangesNoText) {
  // Taken before the comma is installed, since these texts are the reference for the second run.
  const std::vector<std::pair<std::string, std::string>> in_c_locale = sampleTexts();
  // A fixed anchor: without it, two runs that both wrote a comma would agree and the test would
  // pass.
  EXPECT_EQ(ToString<double>(0.5), "0.5");
  // Stays in effect to the end of the test, so the second set of texts is made under it. Its
  // destructor puts the former locale back, also when the test is skipped or an assertion ends it.
  const markora_test::CLibraryDecimalComma comma;
  // Without such a locale the second run would repeat the first and prove nothing, so the test is
  // skipped with the reason. GTEST_SKIP returns from the test at once.
  if (!comma.unavailable().empty()) {
    GTEST_SKIP() << comma.unavailable();
  }
  const std::vector<std::pair<std::string, std::string>> under_comma = sampleTexts();
  // An assertion that ends the test, because the loop below uses one index for both lists.
  ASSERT_EQ(under_comma.size(), in_c_locale.size());
  for (std::size_t i = 0; i < in_c_locale.size(); ++i) {
    // The label comes from the first run, so a failure names its double with a decimal point.
    EXPECT_EQ(under_comma[i].second, in_c_locale[i].second) << in_c_locale[i].first;
  }
}

}  // namespace
