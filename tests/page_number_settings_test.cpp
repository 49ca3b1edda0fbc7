// PageNumberSettings: its fields, the presence of its optional font and font size, its order
// (absent before present, strings as unsigned bytes), and the report of reading an absent
// optional.

#include <markora/page_number_settings.h>

#include <gtest/gtest.h>

#include "support/comparison.h"
#include "support/log_capture.h"

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
using mk::PageNumberSettings;
using markora_test::expectRelation;
using markora_test::LogCapture;
using markora_test::LogRecord;
using markora_test::Relation;
using namespace std::string_literals;

// Builds records through constructors and setters, then reads them back through plain getters,
// presence queries and getters that take a fallback. Whole records are compared with
// expectRelation, which the ordering test runs over a table sorted by hand. The last three tests
// put a LogCapture in place before they read anything, because they count the reports that arrive
// while it is alive and match them against one shared helper. No records are shared: each test
// makes its own.
constexpr mk::PageNumberLocation kTopLeft = mk::PAGENUMBERLOCATION_TOP_LEFT;

// Turns a raw integer such as 77 or -1 into a location, so tests can store and order values
// without naming an enumerator.
mk::PageNumberLocation location(int value) { return static_cast<mk::PageNumberLocation>(value); }

// ---- Fields ----

TEST(PageNumberSettingsTest, DefaultHoldsDefaultsAndNoOptionals) {
  const PageNumberSettings settings;
  EXPECT_EQ(settings.getStartingNumber(), 0);
  EXPECT_EQ(settings.getLocation(), kTopLeft);
  EXPECT_EQ(settings.getPrefix(), "");
  EXPECT_EQ(settings.getSuffix(), "");
  EXPECT_FALSE(settings.hasFont());
  EXPECT_FALSE(settings.hasFontSize());
  // The fallbacks differ from the empty string and 0 that plain getters yield for an absent value,
  // so a pass proves the fallback itself was returned.
  EXPECT_EQ(settings.getOrDefaultFont("fallback"), "fallback");
  EXPECT_EQ(settings.getOrDefaultFontSize(42), 42);
  expectRelation(settings, PageNumberSettings(), Relation::kEqual);
}

TEST(PageNumberSettingsTest, ValueConstructorStoresEveryFieldUnchanged) {
  // The s suffix keeps the embedded zero: "Page\0 "s holds six characters, while the same literal
  // read as a C string would end after four.
  const PageNumberSettings settings(-3, location(77), "Page\0 "s, std::string(40, 's'), "Mono",
                                    -14);
  EXPECT_EQ(settings.getStartingNumber(), -3);
  EXPECT_EQ(settings.getLocation(), location(77));
  EXPECT_EQ(settings.getPrefix(), "Page\0 "s);
  EXPECT_EQ(settings.getSuffix(), std::string(40, 's'));
  // These stop the test if a value is absent; otherwise the getters below would add reports and a
  // misleading empty value to the failure.
  ASSERT_TRUE(settings.hasFont());
  ASSERT_TRUE(settings.hasFontSize());
  EXPECT_EQ(settings.getFont(), "Mono");
  EXPECT_EQ(settings.getFontSize(), -14);
}

TEST(PageNumberSettingsTest, ValueConstructorWithAbsentFontAndSizeZero) {
  // The two optionals are given in different states: nullopt leaves the font absent, while 0 is a
  // stored font size.
  const PageNumberSettings settings(1, kTopLeft, "", "", std::nullopt, 0);
  EXPECT_FALSE(settings.hasFont());
  ASSERT_TRUE(settings.hasFontSize());
  EXPECT_EQ(settings.getFontSize(), 0);
  // Presence decides, not the value: the stored 0 is returned and 42 is ignored.
  EXPECT_EQ(settings.getOrDefaultFontSize(42), 0);
}

TEST(PageNumberSettingsTest, SettersStoreValuesUnchanged) {
  PageNumberSettings settings;
  settings.setStartingNumber(INT_MIN);
  settings.setLocation(location(-1));
  // Two bytes, 0xff and then zero, so a setter that stopped at the zero byte or altered high bytes
  // would be caught.
  settings.setPrefix("\xff\0"s);
  settings.setSuffix(std::string(40, 'x'));
  settings.setFont("Serif");
  settings.setFontSize(-7);
  EXPECT_EQ(settings.getStartingNumber(), INT_MIN);
  EXPECT_EQ(settings.getLocation(), location(-1));
  EXPECT_EQ(settings.getPrefix(), "\xff\0"s);
  EXPECT_EQ(settings.getSuffix(), std::string(40, 'x'));
  EXPECT_EQ(settings.getFont(), "Serif");
  EXPECT_EQ(settings.getFontSize(), -7);
  // Setters and the value constructor must lead to equal records, presence of the optionals
  // included.
  EXPECT_EQ(settings, PageNumberSettings(INT_MIN, location(-1), "\xff\0"s, std::string(40, 'x'),
                                         "Serif", -7));
}

// ---- Presence ----

TEST(PageNumberSettingsTest, EmptyFontAndSizeZeroArePresent) {
  PageNumberSettings with_font;
  with_font.setFont("");
  ASSERT_TRUE(with_font.hasFont());
  EXPECT_EQ(with_font.getFont(), "");
  EXPECT_EQ(with_font.getOrDefaultFont("fallback"), "");
  // Both records would read their font as an empty string, yet they are not equal: the absent one
  // sorts first.
  expectRelation(PageNumberSettings(), with_font, Relation::kLess);

  PageNumberSettings with_size;
  with_size.setFontSize(0);
  ASSERT_TRUE(with_size.hasFontSize());
  EXPECT_EQ(with_size.getFontSize(), 0);
  EXPECT_EQ(with_size.getOrDefaultFontSize(42), 0);
  expectRelation(PageNumberSettings(), with_size, Relation::kLess);
}

TEST(PageNumberSettingsTest, SetThenClearEqualsTheRecordBefore) {
  // The second base has non-default values in its other fields, so a clear that reset more than
  // its own optional would break the equality below.
  const PageNumberSettings bases[] = {PageNumberSettings(),
                                      PageNumberSettings(5, mk::PAGENUMBERLOCATION_TOP_RIGHT,
                                                         "p", "s", std::nullopt, std::nullopt)};
  for (const PageNumberSettings& base : bases) {
    SCOPED_TRACE(testing::Message() << base);
    PageNumberSettings font = base;
    font.setFont(std::string(40, 'f'));
    font.clearFont();
    EXPECT_FALSE(font.hasFont());
    // Equality with the base shows that the cleared 40-character font no longer takes part in
    // comparison.
    expectRelation(font, base, Relation::kEqual);

    PageNumberSettings size = base;
    size.setFontSize(12);
    size.clearFontSize();
    EXPECT_FALSE(size.hasFontSize());
    expectRelation(size, base, Relation::kEqual);
  }
}

TEST(PageNumberSettingsTest, ClearOnAbsentChangesNothing) {
  PageNumberSettings settings(2, mk::PAGENUMBERLOCATION_BOTTOM_LEFT, "a", "b", std::nullopt,
                              std::nullopt);
  const PageNumberSettings before = settings;
  settings.clearFont();
  settings.clearFontSize();
  // Repeats the first clear, now after both optionals have been cleared once already.
  settings.clearFont();
  EXPECT_FALSE(settings.hasFont());
  EXPECT_FALSE(settings.hasFontSize());
  expectRelation(settings, before, Relation::kEqual);
}

TEST(PageNumberSettingsTest, SecondSetWins) {
  PageNumberSettings settings;
  settings.setFont("first");
  settings.setFont("second");
  settings.setFontSize(10);
  settings.setFontSize(20);
  EXPECT_EQ(settings.getFont(), "second");
  EXPECT_EQ(settings.getFontSize(), 20);
  settings.setFont(std::string(40, 'L'));  // a long string into a present font
  // Replaces 40 characters with 50, so the new text must take over completely, with no L left.
  settings.setFont(std::string(50, 'M'));
  EXPECT_EQ(settings.getFont(), std::string(50, 'M'));
}

// ---- Order ----

// Strictly ascending, so every pair's order is given by the positions: exactly one of a < b,
// a == b and b < a holds, and <=, >, >= agree with them.
TEST(PageNumberSettingsTest, AscendingSequenceOrdersEveryPairByPosition) {
  const std::optional<std::string> no_font;
  const std::optional<int> no_size;
  // A new row must be strictly greater than the one above it and less than the one below. Fields
  // decide in the order starting number, location, prefix, suffix, font, font size, and a later
  // field counts only when all earlier ones are equal. So prefix "a" with suffix "\xff" comes
  // before prefix "a\x80" with an empty suffix. Suffix "\x7f" stands before "\x80" because bytes
  // compare as 127 and 128; as signed chars, the second would be -128 and sort first.
  const std::vector<PageNumberSettings> ascending = {
      {INT_MIN, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, "\xff", "\xff", "\xff", INT_MAX},
      // -1 before 0 whatever the later fields hold.
      {-1, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, "zz", "zz", "zz", 99},
      {0, location(-1), "zz", "zz", "zz", 99},
      {0, kTopLeft, "", "", no_font, no_size},
      // An absent value before every present one.
      {0, kTopLeft, "", "", no_font, INT_MIN},
      {0, kTopLeft, "", "", no_font, -1},
      {0, kTopLeft, "", "", no_font, 0},
      {0, kTopLeft, "", "", "", no_size},
      {0, kTopLeft, "", "", "", 0},
      // Fonts as unsigned bytes.
      {0, kTopLeft, "", "", "B", no_size},
      {0, kTopLeft, "", "", "a", no_size},
      {0, kTopLeft, "", "", "\x80", no_size},
      // Suffixes, deciding before the font; a zero byte is an ordinary byte.
      {0, kTopLeft, "", "\0"s, no_font, no_size},
      {0, kTopLeft, "", "\x01", no_font, no_size},
      {0, kTopLeft, "", "a", no_font, no_size},
      {0, kTopLeft, "", "a\0"s, no_font, no_size},
      {0, kTopLeft, "", "a\0b"s, no_font, no_size},
      {0, kTopLeft, "", "ab", no_font, no_size},
      {0, kTopLeft, "", "\x7f", no_font, no_size},
      {0, kTopLeft, "", "\x80", no_font, no_size},
      {0, kTopLeft, "", "\xff", no_font, no_size},
      // Prefixes, deciding before the suffix.
      {0, kTopLeft, "\0"s, "", no_font, no_size},
      {0, kTopLeft, "B", "\xff", no_font, no_size},
      {0, kTopLeft, "a", "\xff", no_font, no_size},
      {0, kTopLeft, "a\x80", "", no_font, no_size},
      {0, kTopLeft, "\xe9", "", no_font, no_size},
      // Locations, deciding before the prefix.
      {0, mk::PAGENUMBERLOCATION_TOP_CENTER, "", "", no_font, no_size},
      {0, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, "", "", no_font, no_size},
      {0, location(6), "", "", no_font, no_size},
      {1, kTopLeft, "", "", no_font, no_size},
      {INT_MAX, location(-1), "", "", no_font, no_size},
  };
  // Compares all pairs in both directions, not just neighbours, and each record with itself when i
  // equals j.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      expectRelation(ascending[i], ascending[j], markora_test::relationByPosition(i, j));
    }
  }
}

// ---- Reading an absent optional ----

void expectOptionalReport(const LogRecord& record, const std::string& function) {
  SCOPED_TRACE(testing::Message() << record);
  EXPECT_EQ(record.severity, 1);
  EXPECT_EQ(record.code, 11504);
  // Format and message are the same text because it contains no conversions to fill in.
  EXPECT_EQ(record.format, "Optional not assigned");
  EXPECT_EQ(record.message, "Optional not assigned");
  EXPECT_EQ(record.file, "src/markorastructimpl.cpp");
  // Only a positive line is required, since the exact number would shift with edits to the
  // reporting source.
  EXPECT_GT(record.line, 0);
  EXPECT_EQ(record.function, function);
  EXPECT_EQ(record.component, "MARKORA");
}

// However the optionals came to be absent: never set, or set and then cleared, where a value
// that outlived its clear would come back.
TEST(PageNumberSettingsTest, ReadingAnAbsentOptionalReportsOnceEachAndYieldsEmpty) {
  const auto setThenCleared = [] {
    PageNumberSettings settings(4, kTopLeft, "p", "s", "constructed", 9);
    settings.setFont(std::string(40, 'F'));
    settings.setFontSize(17);
    settings.clearFont();
    settings.clearFontSize();
    return settings;
  };
  const struct {
    const char* how;
    PageNumberSettings settings;
  } cases[] = {
      {"never set", PageNumberSettings()},
      {"set, then cleared", setThenCleared()},
      {"set, cleared, then copied", PageNumberSettings(setThenCleared())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const LogCapture capture;
    const std::string font = c.settings.getFont();
    const int font_size = c.settings.getFontSize();
    EXPECT_EQ(font, "");
    EXPECT_EQ(font_size, 0);
    ASSERT_EQ(capture.records().size(), 2u);
    expectOptionalReport(capture.records()[0],
                         "velt::iface::markora::PageNumberSettings::getFont");
    expectOptionalReport(capture.records()[1],
                         "velt::iface::markora::PageNumberSettings::getFontSize");
  }
}

TEST(PageNumberSettingsTest, OnlyTheAbsentOptionalReports) {
  const PageNumberSettings font_only(0, kTopLeft, "", "", "Sans", std::nullopt);
  const LogCapture capture;
  // Reading the present font must leave the capture empty, so the single record found below can
  // only come from the font size.
  EXPECT_EQ(font_only.getFont(), "Sans");
  EXPECT_EQ(font_only.getFontSize(), 0);
  ASSERT_EQ(capture.records().size(), 1u);
  expectOptionalReport(capture.records()[0],
                       "velt::iface::markora::PageNumberSettings::getFontSize");
}

TEST(PageNumberSettingsTest, PresentValuesAndGetOrDefaultMakeNoReport) {
  // Holds the same empty string and 0 that absent values read as, so silence here shows that
  // reports depend on presence rather than on the value.
  const PageNumberSettings present(0, kTopLeft, "", "", "", 0);
  const PageNumberSettings absent;
  const LogCapture capture;
  EXPECT_EQ(present.getFont(), "");
  EXPECT_EQ(present.getFontSize(), 0);
  EXPECT_EQ(present.getOrDefaultFont("fallback"), "");
  EXPECT_EQ(present.getOrDefaultFontSize(42), 0);
  // A fallback getter handles absence without a report, unlike getFont and getFontSize on the same
  // kind of record.
  EXPECT_EQ(absent.getOrDefaultFont("fallback"), "fallback");
  EXPECT_EQ(absent.getOrDefaultFontSize(42), 42);
  EXPECT_TRUE(capture.records().empty());
}

}  // namespace
