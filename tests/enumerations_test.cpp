// The four enumerations: their numbers and names, printing through operator<<
// and ToString, parsing through FromString and operator>>, and the fatal report of a text
// that names no enumerator.

#include <markora/enumerations.h>

#include <gtest/gtest.h>

#include "support/log_capture.h"

#include <climits>
#include <cstddef>
#include <iomanip>
#include <ios>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
using markora_test::LogCapture;
using markora_test::LogRecord;
using velt::iface::markora::BitmapColorType;
using velt::iface::markora::FromString;
using velt::iface::markora::HorizontalAlignment;
using velt::iface::markora::PageNumberLocation;
using velt::iface::markora::ToString;
using velt::iface::markora::VerticalAlignment;
namespace mk = velt::iface::markora;

// ---- Compile-time shape of the API ----

template <typename E>
constexpr bool kShapeHolds =
    std::is_enum_v<E>&& std::is_same_v<std::underlying_type_t<E>, int>&& std::is_same_v<
        decltype(std::declval<std::ostream&>() << std::declval<const E&>()), std::ostream&>&&
        std::is_same_v<decltype(std::declval<std::istringstream&>() >> std::declval<E&>()),
                       std::istream&>&&
            std::is_same_v<decltype(ToString<E>(std::declval<const E&>())), std::string>&&
                std::is_same_v<decltype(FromString<E>(std::declval<const std::string&>())), E>;

// Instantiating kShapeHolds for each type checks it at compile time, so a changed underlying type,
// or an operator or function whose return type differs, stops the build before a test can run.
static_assert(kShapeHolds<BitmapColorType>);
static_assert(kShapeHolds<HorizontalAlignment>);
static_assert(kShapeHolds<VerticalAlignment>);
static_assert(kShapeHolds<PageNumberLocation>);

// operator>> takes an input string stream only, not any input stream.
template <typename E, typename = void>
struct ExtractsFromIstream : std::false_type {};
// This specialisation is chosen when extracting an E from a plain std::istream& is well formed.
// Otherwise substitution fails without an error and the false_type above remains.
template <typename E>
struct ExtractsFromIstream<
    E, std::void_t<decltype(std::declval<std::istream&>() >> std::declval<E&>())>>
    : std::true_type {};

// An overload widened to std::istream would break these lines. The extraction tests further down
// rely on the narrower type, since they expect the parse to take the text held by the string
// stream's buffer, which a plain std::istream has no str() to hand out.
static_assert(!ExtractsFromIstream<BitmapColorType>::value);
static_assert(!ExtractsFromIstream<HorizontalAlignment>::value);
static_assert(!ExtractsFromIstream<VerticalAlignment>::value);
static_assert(!ExtractsFromIstream<PageNumberLocation>::value);

// ---- The four enumerations behind one set of type-erased operations ----

// Each operation works on the enumeration's value as an int, so that one parameterised test
// covers all four types.
struct EnumOps {
  // The spelling matters beyond labels: fallbackOf and expectOneParseReport build the expected
  // texts from it, and the test names include it, so it must also be made of characters GoogleTest
  // accepts in a name.
  const char* type;                                    // "HorizontalAlignment"
  // Enumerators are numbered from 0, so count - 1 is the last valid value and count itself is the
  // first one outside.
  int count;                                           // number of enumerators
  std::string (*print)(std::ostream& out, int value);  // operator<<, returns what it wrote
  // Returns the stream the operator returned, so that a test can compare its address with the
  // stream it passed in.
  std::ostream& (*insert)(std::ostream& out, int value);
  std::string (*to_string)(int value);
  int (*from_string)(const std::string& text);
  // operator>> into a value that held `before`; returns what it stored. Also checks that the
  // returned reference is the stream itself.
  int (*extract)(std::istringstream& in, int before, bool* returned_same_stream);
};

// Binds E into a table of plain function pointers. The lambdas must stay free of captures, or they
// would no longer convert to those pointers. The type pointer is stored as it is, so it has to
// outlive the EnumOps; the callers pass string literals.
template <typename E>
EnumOps makeOps(const char* type, int count) {
  EnumOps ops;
  ops.type = type;
  ops.count = count;
  ops.print = [](std::ostream& out, int value) {
    std::ostringstream probe;
    probe << static_cast<E>(value);
    out << static_cast<E>(value);
    return probe.str();
  };
  ops.insert = [](std::ostream& out, int value) -> std::ostream& {
    return out << static_cast<E>(value);
  };
  ops.to_string = [](int value) { return ToString<E>(static_cast<E>(value)); };
  // A string argument gives the compiler nothing to deduce E from, so the template argument has to
  // be written out.
  ops.from_string = [](const std::string& text) {
    return static_cast<int>(FromString<E>(text));
  };
  // Seeding value with before makes a missing store visible, because the caller then gets its own
  // starting number back.
  ops.extract = [](std::istringstream& in, int before, bool* same) {
    E value = static_cast<E>(before);
    std::istream& returned = in >> value;
    *same = &returned == &in;
    return static_cast<int>(value);
  };
  return ops;
}

// Each count feeds both makeOps and a static_assert on kEnumerators below, so the run-time tests
// and the table cannot disagree about how many enumerators a type has.
constexpr int kBitmapColorTypeCount = 3;
constexpr int kHorizontalAlignmentCount = 3;
constexpr int kVerticalAlignmentCount = 3;
constexpr int kPageNumberLocationCount = 6;

// makeOps is not constexpr, so the contents of these objects cannot be read in a static_assert.
// Their addresses are still constant expressions, because they have static storage, and that is
// all the constexpr table kEnumerators needs of them.
const EnumOps kBitmapColorType =
    makeOps<BitmapColorType>("BitmapColorType", kBitmapColorTypeCount);
const EnumOps kHorizontalAlignment =
    makeOps<HorizontalAlignment>("HorizontalAlignment", kHorizontalAlignmentCount);
const EnumOps kVerticalAlignment =
    makeOps<VerticalAlignment>("VerticalAlignment", kVerticalAlignmentCount);
const EnumOps kPageNumberLocation =
    makeOps<PageNumberLocation>("PageNumberLocation", kPageNumberLocationCount);

const EnumOps* const kAllTypes[] = {&kBitmapColorType, &kHorizontalAlignment,
                                    &kVerticalAlignment, &kPageNumberLocation};

// The text depends on the type and not on the value, so 100 and -1 both print as "unknown
// BitmapColorType" for that type.
std::string fallbackOf(const EnumOps& ops) { return "unknown "s + ops.type; }

// Turns a label into a valid GoogleTest parameter name.
std::string sanitize(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // The ranges are spelled out so that the result does not depend on the locale, and a char with
    // a negative value is simply replaced instead of being passed to a function such as isalnum.
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9');
    out += alnum ? c : '_';
  }
  // GoogleTest accepts no empty parameter name. Labels that differ in punctuation alone come out
  // equal here, such as "a b" and "a-b", and would then clash as duplicate test names.
  return out.empty() ? "empty" : out;
}

// ---- Every enumerator: number, name printed, name parsed ----

struct EnumeratorCase {
  const EnumOps* ops;
  int enumerator;  // the enumerator constant itself, converted to int
  int number;      // the number it must have
  // Written out by hand, not taken from ToString, so that the expected name is independent of the
  // function under test. It also becomes the name of the test instance.
  const char* name;
};

// The rows of one type must stay in number order, because nearMissCases picks names by position:
// row 0 as the fallback's own name and row 1 as a name whose match would be visible.
constexpr EnumeratorCase kEnumerators[] = {
    {&kBitmapColorType, mk::BITMAPCOLORTYPE_WHITE, 0, "BITMAPCOLORTYPE_WHITE"},
    {&kBitmapColorType, mk::BITMAPCOLORTYPE_GRAYSCALE, 1, "BITMAPCOLORTYPE_GRAYSCALE"},
    {&kBitmapColorType, mk::BITMAPCOLORTYPE_CMYK, 2, "BITMAPCOLORTYPE_CMYK"},
    {&kHorizontalAlignment, mk::HORIZONTALALIGNMENT_LEFT, 0, "HORIZONTALALIGNMENT_LEFT"},
    {&kHorizontalAlignment, mk::HORIZONTALALIGNMENT_CENTER, 1, "HORIZONTALALIGNMENT_CENTER"},
    {&kHorizontalAlignment, mk::HORIZONTALALIGNMENT_RIGHT, 2, "HORIZONTALALIGNMENT_RIGHT"},
    {&kVerticalAlignment, mk::VERTICALALIGNMENT_TOP, 0, "VERTICALALIGNMENT_TOP"},
    {&kVerticalAlignment, mk::VERTICALALIGNMENT_MIDDLE, 1, "VERTICALALIGNMENT_MIDDLE"},
    {&kVerticalAlignment, mk::VERTICALALIGNMENT_BOTTOM, 2, "VERTICALALIGNMENT_BOTTOM"},
    {&kPageNumberLocation, mk::PAGENUMBERLOCATION_TOP_LEFT, 0, "PAGENUMBERLOCATION_TOP_LEFT"},
    {&kPageNumberLocation, mk::PAGENUMBERLOCATION_TOP_CENTER, 1,
     "PAGENUMBERLOCATION_TOP_CENTER"},
    {&kPageNumberLocation, mk::PAGENUMBERLOCATION_TOP_RIGHT, 2, "PAGENUMBERLOCATION_TOP_RIGHT"},
    {&kPageNumberLocation, mk::PAGENUMBERLOCATION_BOTTOM_LEFT, 3,
     "PAGENUMBERLOCATION_BOTTOM_LEFT"},
    {&kPageNumberLocation, mk::PAGENUMBERLOCATION_BOTTOM_CENTER, 4,
     "PAGENUMBERLOCATION_BOTTOM_CENTER"},
    {&kPageNumberLocation, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, 5,
     "PAGENUMBERLOCATION_BOTTOM_RIGHT"},
};

// The table itself: fifteen distinct names, and each type's rows numbered 0, 1, 2, ... in
// order, as many as the type has enumerators. A gap or a repeat here would hide a case.
constexpr bool sameText(const char* a, const char* b) {
  // The loop cannot run past a shorter b, since b's terminator differs from the character of a
  // beside it. For "AB" and "A" it stops after one step with 'B' against '\0', and the final
  // comparison gives false.
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Each row also meets itself in the inner loop, so a distinct name is seen exactly once and a
// repeated one at least twice.
constexpr bool namesAreDistinct() {
  for (const EnumeratorCase& a : kEnumerators) {
    int seen = 0;
    for (const EnumeratorCase& b : kEnumerators) {
      seen += sameText(a.name, b.name) ? 1 : 0;
    }
    if (seen != 1) {
      return false;
    }
  }
  return true;
}

// The short circuit matters: next advances on rows of the wanted type alone, so rows of other
// types may stand anywhere between them. Numbers 0, 1, 2 leave next at 3, which must equal count.
// With 0, 2 the second row fails at once, because 2 is not 1; with 0, 1 the loop passes but 2 is
// not 3.
constexpr bool rowsNumberedInOrder(const EnumOps* ops, int count) {
  int next = 0;
  for (const EnumeratorCase& c : kEnumerators) {
    if (c.ops == ops && c.number != next++) {
      return false;
    }
  }
  return next == count;
}

// The total is 3 + 3 + 3 + 6. A new enumerator needs a table row, a higher count for its type and
// a new total here.
static_assert(std::size(kEnumerators) == 15);
static_assert(namesAreDistinct());
static_assert(rowsNumberedInOrder(&kBitmapColorType, kBitmapColorTypeCount));
static_assert(rowsNumberedInOrder(&kHorizontalAlignment, kHorizontalAlignmentCount));
static_assert(rowsNumberedInOrder(&kVerticalAlignment, kVerticalAlignmentCount));
static_assert(rowsNumberedInOrder(&kPageNumberLocation, kPageNumberLocationCount));

class EnumeratorTest : public testing::TestWithParam<EnumeratorCase> {};

// Ties the real constant to the table, which lets the other tests work from number alone.
TEST_P(EnumeratorTest, IdentifierHasTheNumberOfTheTable) {
  EXPECT_EQ(GetParam().enumerator, GetParam().number);
}

TEST_P(EnumeratorTest, OperatorInsertWritesTheNameAndNothingElse) {
  const EnumeratorCase& c = GetParam();
  std::ostringstream out;
  std::ostream& returned = c.ops->insert(out, c.number);
  EXPECT_EQ(&returned, &out);
  EXPECT_EQ(out.str(), c.name);
  EXPECT_TRUE(out.good());
}

// Two insertions in a row between brackets would expose a blank or newline written before or after
// the name.
TEST_P(EnumeratorTest, OperatorInsertAppendsWithoutSeparator) {
  const EnumeratorCase& c = GetParam();
  std::ostringstream out;
  out << "[";
  c.ops->insert(out, c.number);
  c.ops->insert(out, c.number);
  out << "]";
  EXPECT_EQ(out.str(), "["s + c.name + c.name + "]");
}

TEST_P(EnumeratorTest, ToStringGivesTheName) {
  const EnumeratorCase& c = GetParam();
  EXPECT_EQ(c.ops->to_string(c.number), c.name);
}

// The capture has to exist before the first parse, or a report could be missed. The second parse
// takes its text from ToString, so printing and parsing are also checked against each other.
TEST_P(EnumeratorTest, FromStringOfTheNameGivesTheValueWithoutReport) {
  const EnumeratorCase& c = GetParam();
  LogCapture log;
  EXPECT_EQ(c.ops->from_string(c.name), c.number);
  EXPECT_EQ(c.ops->from_string(c.ops->to_string(c.number)), c.number);
  // The streamed message is evaluated when the expectation fails, which means that a record
  // exists, so front() is not called on an empty list.
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

TEST_P(EnumeratorTest, OperatorExtractOfTheNameGivesTheValueWithoutReport) {
  const EnumeratorCase& c = GetParam();
  LogCapture log;
  std::istringstream in(c.name);
  // Start from a value different from the expected one, so that a store is visible.
  const int before = c.number == 0 ? 1 : 0;
  bool same_stream = false;
  EXPECT_EQ(c.ops->extract(in, before, &same_stream), c.number);
  EXPECT_TRUE(same_stream);
  EXPECT_EQ(in.rdstate(), std::ios_base::goodbit);
  // A position still at 0 shows that the text was taken from the buffer without consuming any of
  // it.
  EXPECT_EQ(in.tellg(), std::streampos(0));
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

INSTANTIATE_TEST_SUITE_P(AllEnumerators, EnumeratorTest, testing::ValuesIn(kEnumerators),
                         [](const testing::TestParamInfo<EnumeratorCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// ---- Values outside the table: the fallback text ----

struct FallbackCase {
  const EnumOps* ops;
  int value;
};

// The same candidates serve all types, and the filter drops those that are real enumerators: 3
// lies outside the three-member types but is PAGENUMBERLOCATION_BOTTOM_LEFT. That leaves 9 cases
// for each of the three small types and 8 for PageNumberLocation, 35 in all.
std::vector<FallbackCase> fallbackCases() {
  std::vector<FallbackCase> cases;
  for (const EnumOps* ops : kAllTypes) {
    for (const int value : {3, 6, 7, 100, -1, -2, INT_MIN, INT_MIN + 1, INT_MAX}) {
      if (value < 0 || value >= ops->count) {
        cases.push_back({ops, value});
      }
    }
  }
  return cases;
}

class FallbackTest : public testing::TestWithParam<FallbackCase> {};

TEST_P(FallbackTest, OperatorInsertWritesTheFallbackText) {
  const FallbackCase& c = GetParam();
  std::ostringstream out;
  c.ops->insert(out, c.value);
  EXPECT_EQ(out.str(), fallbackOf(*c.ops));
  EXPECT_TRUE(out.good());
}

TEST_P(FallbackTest, ToStringGivesTheFallbackText) {
  const FallbackCase& c = GetParam();
  EXPECT_EQ(c.ops->to_string(c.value), fallbackOf(*c.ops));
}

// Printing and parsing differ here: a value without a name prints its fallback silently, while a
// text without an enumerator is reported.
TEST_P(FallbackTest, PrintingMakesNoReport) {
  const FallbackCase& c = GetParam();
  LogCapture log;
  std::ostringstream out;
  c.ops->insert(out, c.value);
  static_cast<void>(c.ops->to_string(c.value));
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, FallbackTest, testing::ValuesIn(fallbackCases()),
                         [](const testing::TestParamInfo<FallbackCase>& param_info) {
                           const int v = param_info.param.value;
                           // A minus sign is not allowed in a test name, so -1 becomes "minus1".
                           // The value is widened before it is negated because -INT_MIN does not
                           // fit in an int; it gives "minus2147483648".
                           return std::string(param_info.param.ops->type) + "_" +
                                  (v < 0 ? "minus" + std::to_string(-static_cast<long long>(v))
                                         : std::to_string(v));
                         });

// ---- operator<< through the C-string inserter: width, fill, adjustment, state ----

class EnumStreamFormatTest : public testing::TestWithParam<const EnumOps*> {};

TEST_P(EnumStreamFormatTest, WidthPadsBeforeByDefault) {
  const EnumOps& ops = *GetParam();
  // These four values take in the first and last enumerator and the nearest value outside on
  // either side, so padding is checked for names and for the fallback text alike.
  for (int value : {0, ops.count - 1, ops.count, -1}) {
    const std::string text = ops.to_string(value);
    // The subtraction below is unsigned, so a text longer than 40 characters would wrap round to a
    // huge padding length. The assertion ends the test before that.
    ASSERT_LT(text.size(), 40u);
    std::ostringstream out;
    out.width(40);
    ops.insert(out, value);
    EXPECT_EQ(out.str(), std::string(40 - text.size(), ' ') + text) << value;
    EXPECT_EQ(out.width(), 0) << value;
  }
}

TEST_P(EnumStreamFormatTest, LeftAdjustmentPadsAfterWithCustomFill) {
  const EnumOps& ops = *GetParam();
  for (int value : {0, ops.count - 1, ops.count, -1}) {
    const std::string text = ops.to_string(value);
    std::ostringstream out;
    out << std::left << std::setfill('.');
    out.width(40);
    ops.insert(out, value);
    EXPECT_EQ(out.str(), text + std::string(40 - text.size(), '.')) << value;
    EXPECT_EQ(out.width(), 0) << value;
  }
}

// Width is a minimum field size, not a limit, and it is reset to 0 even when no padding was
// needed.
TEST_P(EnumStreamFormatTest, WidthSmallerThanTheNameTruncatesNothing) {
  const EnumOps& ops = *GetParam();
  std::ostringstream out;
  out.width(3);
  ops.insert(out, 1);
  EXPECT_EQ(out.str(), ops.to_string(1));
  EXPECT_EQ(out.width(), 0);
}

TEST_P(EnumStreamFormatTest, WidthAppliesOnlyToTheFirstOfTwoInsertions) {
  const EnumOps& ops = *GetParam();
  const std::string first = ops.to_string(0);
  const std::string second = ops.to_string(1);
  std::ostringstream out;
  // Four more than the first name gives exactly four blanks. The first insertion resets the width
  // to 0, so the second name follows without padding; for HorizontalAlignment the width is 28
  // around a name of 24.
  out.width(static_cast<std::streamsize>(first.size() + 4));
  ops.insert(out, 0);
  ops.insert(out, 1);
  EXPECT_EQ(out.str(), "    " + first + second);
}

TEST_P(EnumStreamFormatTest, FailedStreamReceivesNothing) {
  const EnumOps& ops = *GetParam();
  for (const auto state : {std::ios_base::failbit, std::ios_base::badbit}) {
    std::ostringstream out;
    out << "x";
    out.setstate(state);
    std::ostream& returned = ops.insert(out, 0);
    ops.insert(out, -1);
    EXPECT_EQ(&returned, &out);
    EXPECT_EQ(out.str(), "x");
    // The flag is tested with & rather than for equality, which leaves room for a standard library
    // that adds failbit when something is written to a stream that is already bad.
    EXPECT_TRUE(out.rdstate() & state);
  }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, EnumStreamFormatTest, testing::ValuesIn(kAllTypes),
                         [](const testing::TestParamInfo<const EnumOps*>& param_info) {
                           return std::string(param_info.param->type);
                         });

// A width of 30 around the 24 characters of HORIZONTALALIGNMENT_LEFT: six fill characters,
// placed as the adjustment says; the width is spent, the fill stays.
struct PaddingCase {
  const char* name;
  void (*set_up)(std::ostream& out);
  const char* text;
};

const PaddingCase kWidth30Cases[] = {
    {"RightByDefault", [](std::ostream&) {}, "      HORIZONTALALIGNMENT_LEFT"},
    {"Left", [](std::ostream& out) { out << std::left; }, "HORIZONTALALIGNMENT_LEFT      "},
    {"CustomFill", [](std::ostream& out) { out.fill('*'); }, "******HORIZONTALALIGNMENT_LEFT"},
    // internal pads a number after its sign; a text has none, so it pads before.
    {"Internal", [](std::ostream& out) { out << std::internal; },
     "      HORIZONTALALIGNMENT_LEFT"},
};

TEST(EnumStreamFormat, Width30PadsTheNameOnceAsTheAdjustmentSays) {
  for (const PaddingCase& c : kWidth30Cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    c.set_up(out);
    // Read after set_up, so that the expected fill is '*' in the CustomFill case and a blank in
    // the others.
    const char fill = out.fill();
    // The width comes last because the next formatted text insertion uses it up.
    out.width(30);
    out << mk::HORIZONTALALIGNMENT_LEFT;
    EXPECT_EQ(out.str(), c.text);
    EXPECT_EQ(out.width(), 0);
    EXPECT_EQ(out.fill(), fill);
  }
}

// These enumerations convert to int implicitly, so without their own operator<< the values would
// still compile and print as numbers, here 0X5 and 0XFF under these flags.
TEST(EnumStreamFormat, NumericFlagsDoNotTurnTheNameIntoANumber) {
  std::ostringstream out;
  out << std::hex << std::showbase << std::uppercase << std::showpos;
  out << mk::PAGENUMBERLOCATION_BOTTOM_RIGHT << static_cast<PageNumberLocation>(255);
  EXPECT_EQ(out.str(), "PAGENUMBERLOCATION_BOTTOM_RIGHTunknown PageNumberLocation");
}

// ---- Texts that name no enumerator: one fatal report, then the value 0 ----

struct NearMissCase {
  const EnumOps* ops;
  std::string label;
  // A std::string and not a const char*, because several cases hold zero bytes at which a C string
  // would end.
  std::string text;
};

std::string lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

// Builds 26 cases for each type: 23 variations on its own names and 3 names borrowed from the
// other enumerations, 104 in all. The labels must stay distinct within a type, since type and
// label together form the test name.
std::vector<NearMissCase> nearMissCases() {
  std::vector<NearMissCase> cases;
  for (const EnumOps* ops : kAllTypes) {
    // A name of this type that is not its enumerator 0, so a wrong "match" would not be
    // hidden by the fallback 0; and the enumerator 0 itself.
    std::vector<std::string> names;
    for (const EnumeratorCase& c : kEnumerators) {
      if (c.ops == ops) {
        names.push_back(c.name);
      }
    }
    const std::string& name = names.at(1);
    const std::string& first = names.at(0);
    const auto add = [&](const std::string& label, const std::string& text) {
      cases.push_back({ops, label, text});
    };
    add("LowerCase", lowered(name));
    add("LowerCaseFirst", lowered(first));
    add("MixedCase", name.substr(0, 1) + lowered(name.substr(1)));
    add("LeadingBlank", " " + name);
    add("TrailingBlank", name + " ");
    add("LeadingTab", "\t" + name);
    add("TrailingNewline", name + "\n");
    add("TrailingCarriageReturnNewline", name + "\r\n");
    // Appending '\0' as a char keeps it in the string. A comparison that stopped at the first zero
    // byte would take this text for the valid name, as it would in the next case and in
    // ZeroByteThenAnotherName.
    add("ZeroByteThenMore", name + '\0' + "garbage");
    add("TrailingZeroByte", name + '\0');
    add("LeadingZeroByte", '\0' + name);
    add("FallbackText", fallbackOf(*ops));
    add("Empty", "");
    // Drops the last character, giving for example "BITMAPCOLORTYPE_GRAYSCAL", which a comparison
    // over the length of the text alone would accept.
    add("PrefixOfName", name.substr(0, name.size() - 1));
    // The + 1 keeps the underscore, as in "BITMAPCOLORTYPE_".
    add("TypePrefixOnly", name.substr(0, name.find('_') + 1));
    add("NameWithExtraChar", name + "X");
    add("TwoNames", first + name);
    add("TwoNamesWithBlank", first + " " + name);
    add("ZeroByteThenAnotherName", name + '\0' + first);
    // The digit of a real enumerator is still not a name, so the expected result is 0 and not 1.
    add("Number", "1");
    add("TypeName", ops->type);
    // The text must reach the report as an argument, not as part of the format; otherwise these
    // conversions would be expanded and the message would differ.
    add("PercentConversions", "%s%d%x");
    // The whole message is compared, so a report cut to a shorter buffer would fail here.
    add("LongText", std::string(2000, 'A') + name);
    // A name of another enumeration.
    for (const EnumeratorCase& c : kEnumerators) {
      // Each other type has exactly one row numbered 1. A match across types would therefore
      // return 1 and stand out from the fallback 0.
      if (c.ops != ops && c.number == 1) {
        add(std::string("OtherType") + c.ops->type, c.name);
      }
    }
  }
  return cases;
}

// The expected message ends where %s ends, at the first zero byte. Without one, find gives npos
// and substr returns the whole text; with a leading one the result is empty.
std::string beforeFirstZero(const std::string& text) { return text.substr(0, text.find('\0')); }

void expectOneParseReport(const LogCapture& log, const EnumOps& ops, const std::string& text) {
  // ASSERT_EQ leaves this helper when the count is wrong, so front() below is not reached with an
  // empty log. It does not end the calling test.
  ASSERT_EQ(log.records().size(), 1u);
  const LogRecord& r = log.records().front();
  const std::string format = "Value is not a "s + ops.type + ": %s";
  EXPECT_EQ(r.severity, 1);
  EXPECT_EQ(r.code, 11504);
  // The unexpanded format and the finished message are checked separately, which shows that the
  // text was passed through %s and not pasted into the format.
  EXPECT_EQ(r.format, format);
  EXPECT_EQ(r.message, "Value is not a "s + ops.type + ": " + beforeFirstZero(text));
  EXPECT_EQ(r.file, "src/markora_tostring.cpp");
  // The exact line is left open so that edits to the reporting source do not break this test.
  EXPECT_GT(r.line, 0);
  EXPECT_EQ(r.function, "velt::iface::markora::FromString");
  EXPECT_EQ(r.component, "MARKORA");
}

class NearMissTest : public testing::TestWithParam<NearMissCase> {};

TEST_P(NearMissTest, FromStringReportsOnceAndGivesZero) {
  const NearMissCase& c = GetParam();
  LogCapture log;
  EXPECT_EQ(c.ops->from_string(c.text), 0);
  expectOneParseReport(log, *c.ops, c.text);
}

TEST_P(NearMissTest, OperatorExtractReportsOnceStoresZeroAndLeavesTheStream) {
  const NearMissCase& c = GetParam();
  LogCapture log;
  std::istringstream in(c.text);
  bool same_stream = false;
  // Starts from 2, a valid value other than 0 in all four types, so the expected 0 must come from
  // a store.
  EXPECT_EQ(c.ops->extract(in, 2, &same_stream), 0);
  EXPECT_TRUE(same_stream);
  EXPECT_EQ(in.rdstate(), std::ios_base::goodbit);  // a bad name sets no fail flag
  EXPECT_EQ(in.tellg(), std::streampos(0));
  expectOneParseReport(log, *c.ops, c.text);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, NearMissTest, testing::ValuesIn(nearMissCases()),
                         [](const testing::TestParamInfo<NearMissCase>& param_info) {
                           return std::string(param_info.param.ops->type) + "_" +
                                  sanitize(param_info.param.label);
                         });

// The four failed parses must appear in call order, and the valid fifth one must add no record.
TEST(EnumerationParse, ReportsAreOnePerFailedParseAndAllFromTheSameFunction) {
  LogCapture log;
  EXPECT_EQ(FromString<BitmapColorType>("x"), mk::BITMAPCOLORTYPE_WHITE);
  EXPECT_EQ(FromString<HorizontalAlignment>("x"), mk::HORIZONTALALIGNMENT_LEFT);
  EXPECT_EQ(FromString<VerticalAlignment>("x"), mk::VERTICALALIGNMENT_TOP);
  EXPECT_EQ(FromString<PageNumberLocation>("x"), mk::PAGENUMBERLOCATION_TOP_LEFT);
  EXPECT_EQ(FromString<PageNumberLocation>("PAGENUMBERLOCATION_TOP_RIGHT"),
            mk::PAGENUMBERLOCATION_TOP_RIGHT);
  ASSERT_EQ(log.records().size(), 4u);
  EXPECT_EQ(log.records()[0].message, "Value is not a BitmapColorType: x");
  EXPECT_EQ(log.records()[1].message, "Value is not a HorizontalAlignment: x");
  EXPECT_EQ(log.records()[2].message, "Value is not a VerticalAlignment: x");
  EXPECT_EQ(log.records()[3].message, "Value is not a PageNumberLocation: x");
}

// ---- operator>>: the whole str(), position and state untouched ----

TEST(EnumerationExtract, StoresTheValueAndLeavesTheStreamUnreadAndGood) {
  LogCapture log;
  std::istringstream in("HORIZONTALALIGNMENT_CENTER");
  HorizontalAlignment value = mk::HORIZONTALALIGNMENT_RIGHT;
  std::istream& returned = in >> value;
  EXPECT_EQ(&returned, &in);
  EXPECT_EQ(value, mk::HORIZONTALALIGNMENT_CENTER);
  EXPECT_EQ(static_cast<int>(value), 1);
  EXPECT_EQ(in.tellg(), std::streampos(0));
  EXPECT_EQ(in.rdstate(), std::ios_base::goodbit);
  EXPECT_FALSE(in.eof());

  // Reset so that the second extraction has to store again. It succeeds because the first one
  // consumed nothing.
  value = mk::HORIZONTALALIGNMENT_RIGHT;
  in >> value;
  EXPECT_EQ(static_cast<int>(value), 1);
  EXPECT_EQ(in.tellg(), std::streampos(0));
  EXPECT_EQ(in.rdstate(), std::ios_base::goodbit);
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

TEST(EnumerationExtract, ParsesTheWholeTextAfterPartWasRead) {
  LogCapture log;
  std::istringstream in("HORIZONTALALIGNMENT_CENTER");
  char head[5] = {};
  // Consumes "HORIZ". What remains, "ONTALALIGNMENT_CENTER", is no name, so a successful parse
  // below proves that the whole buffer was used. head has no room for a terminator and must not be
  // used as a C string.
  in.read(head, 5);
  ASSERT_EQ(in.tellg(), std::streampos(5));
  HorizontalAlignment value = mk::HORIZONTALALIGNMENT_RIGHT;
  in >> value;
  EXPECT_EQ(value, mk::HORIZONTALALIGNMENT_CENTER);
  EXPECT_EQ(in.tellg(), std::streampos(5));
  EXPECT_EQ(in.rdstate(), std::ios_base::goodbit);
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

TEST(EnumerationExtract, ParsesTheWholeTextAfterAllWasReadAndKeepsEof) {
  LogCapture log;
  std::istringstream in("PAGENUMBERLOCATION_BOTTOM_CENTER");
  std::string word;
  in >> word;
  ASSERT_EQ(word, "PAGENUMBERLOCATION_BOTTOM_CENTER");
  // Extracting the word ran into the end of the text, which sets eofbit but not failbit.
  ASSERT_EQ(in.rdstate(), std::ios_base::eofbit);
  PageNumberLocation value = mk::PAGENUMBERLOCATION_TOP_LEFT;
  in >> value;
  EXPECT_EQ(value, mk::PAGENUMBERLOCATION_BOTTOM_CENTER);
  // The position is not checked here, because tellg on a stream with eofbit set fails and would
  // itself add failbit.
  EXPECT_EQ(in.rdstate(), std::ios_base::eofbit);
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

TEST(EnumerationExtract, ReadsTheBufferNotTheRemainingWord) {
  // After a first word was read, the rest of the stream would be a valid name, but the whole
  // text is compared.
  LogCapture log;
  std::istringstream in("X VERTICALALIGNMENT_BOTTOM");
  std::string word;
  in >> word;
  ASSERT_EQ(word, "X");
  // The position is 1, just after "X". The target starts at VERTICALALIGNMENT_MIDDLE so that the
  // stored fallback 0 can be told from no store.
  const std::streampos position = in.tellg();
  VerticalAlignment value = mk::VERTICALALIGNMENT_MIDDLE;
  in >> value;
  EXPECT_EQ(value, mk::VERTICALALIGNMENT_TOP);
  EXPECT_EQ(in.tellg(), position);
  EXPECT_EQ(in.rdstate(), std::ios_base::goodbit);
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].message,
            "Value is not a VerticalAlignment: X VERTICALALIGNMENT_BOTTOM");
}

TEST(EnumerationExtract, AStreamInFailedStateKeepsItsState) {
  LogCapture log;
  std::istringstream in("BITMAPCOLORTYPE_CMYK");
  in.setstate(std::ios_base::failbit);
  BitmapColorType value = mk::BITMAPCOLORTYPE_WHITE;
  in >> value;
  // An ordinary formatted extraction would do nothing on a failed stream. This one still stores
  // the value, and it does not clear the flag either.
  EXPECT_EQ(value, mk::BITMAPCOLORTYPE_CMYK);
  EXPECT_EQ(in.rdstate(), std::ios_base::failbit);
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

TEST(EnumerationExtract, StreamWithReplacedBufferTextParsesTheNewText) {
  LogCapture log;
  std::istringstream in("BITMAPCOLORTYPE_CMYK");
  BitmapColorType value = mk::BITMAPCOLORTYPE_WHITE;
  in >> value;
  EXPECT_EQ(value, mk::BITMAPCOLORTYPE_CMYK);
  // str() swaps the buffer's text, so the second extraction must look at the buffer afresh; a text
  // remembered from the first one would give BITMAPCOLORTYPE_CMYK again.
  in.str("BITMAPCOLORTYPE_GRAYSCALE");
  in >> value;
  EXPECT_EQ(value, mk::BITMAPCOLORTYPE_GRAYSCALE);
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

}  // namespace
