// Exhausted memory at every allocation point of every operation that allocates: the records'
// construction, copies and getters, the text forms, the parsers' reports, the marshallers and
// MakeInterfaceBrokers. Each point is made to fail once (support/allocation_sweep.h); what a
// caller gets is std::bad_alloc, or where a report absorbs the failure no exception, and in
// either case nothing leaked, nothing half done: a record not created, an assignment's target
// as it was, a text whole or not returned at all, a stream after whole fields.
//
// Strings are longer than the small-string buffer, and one record's text longer than the
// first buffer of a string stream, so that no allocation hides.

#include <markora/markora.h>
#include <tarnex/tarnex.h>

#include <markora_catalog/wire.h>

#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "support/allocation_sweep.h"
#include "support/catalog_types.h"
#include "support/log_capture.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <functional>
#include <ios>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;

using markora_test::Absorption;
using markora_test::FailureOutcome;
using markora_test::ReportCount;
using markora_test::sweepAllocationFailures;
using markora_test::sweepAllocationFailuresOn;

using markora_catalog::Bytes;
using markora_catalog::Stream;

std::string longText(const std::string& what, std::size_t length) {
  std::string text = what;
  text.resize(length, '.');
  return text;
}

// Where each field of a wire form ends, from the fields' sizes in wire order; 0 is the end of
// nothing written.
std::vector<std::size_t> fieldEnds(const std::vector<std::size_t>& sizes) {
  std::vector<std::size_t> ends = {0};
  std::partial_sum(sizes.begin(), sizes.end(), std::back_inserter(ends));
  return ends;
}

bool isFieldEnd(const std::vector<std::size_t>& ends, std::size_t offset) {
  return std::find(ends.begin(), ends.end(), offset) != ends.end();
}

// ---- The records ----

// A getter that allocates, telling whether it returned its field whole.
template <typename Record, typename Fields>
struct Getter {
  const char* name;
  std::function<bool(const Record&, const Fields&)> returns_whole;
};

// Per record type: its fields as plain values (the sample's, by default), the value
// constructor given copies of them, another value to be assigned over, the sample's whole
// text, the sizes of its wire fields down to the primitive ones, and its getters that
// allocate.

template <typename R>
struct RecordFaults {
  static_assert(sizeof(R) == 0, "a record of the catalog without its RecordFaults here");
};

template <>
struct RecordFaults<mk::Box> : markora_test::FactsOf<mk::Box> {
  struct Fields {
    double min_x = 10;
    double min_y = 20.5;
    double max_x = 200;
    double max_y = 0.125;
  };
  static Record construct(const Fields& f) { return Record(f.min_x, f.min_y, f.max_x, f.max_y); }
  static Record other() { return Record(-1, -2, -3, -4); }
  static std::string text(const Fields&) {
    return "Box; min_x=10; min_y=20.5; max_x=200; max_y=0.125";
  }
  static std::vector<std::size_t> wireFieldSizes(const Fields&) { return {8, 8, 8, 8}; }
  // The four getters return doubles.
  static std::vector<Getter<Record, Fields>> getters() { return {}; }
};

template <>
struct RecordFaults<mk::TextParams> : markora_test::FactsOf<mk::TextParams> {
  struct Fields {
    std::string text = longText("a text longer than a string stream's first buffer", 600);
    mk::Box text_box = mk::Box(1, 2, 3, 4);
    std::string font = longText("a font longer than the small-string buffer", 48);
  };
  static Record construct(const Fields& f) {
    return Record(f.text, f.text_box, mk::VERTICALALIGNMENT_BOTTOM,
                  mk::HORIZONTALALIGNMENT_RIGHT, f.font, 12);
  }
  static Record other() {
    return Record(longText("another text", 40), mk::Box(5, 6, 7, 8), mk::VERTICALALIGNMENT_TOP,
                  mk::HORIZONTALALIGNMENT_CENTER, longText("another font", 40), -3);
  }
  static std::string text(const Fields& f) {
    return "TextParams; text=" + f.text +
           "; text_box=Box; min_x=1; min_y=2; max_x=3; max_y=4; "
           "vertical_alignment=VERTICALALIGNMENT_BOTTOM; "
           "horizontal_alignment=HORIZONTALALIGNMENT_RIGHT; font=" +
           f.font + "; font_size=12";
  }
  static std::vector<std::size_t> wireFieldSizes(const Fields& f) {
    return {4 + f.text.size(), 8, 8, 8, 8, 4, 4, 4 + f.font.size(), 4};
  }
  static std::vector<Getter<Record, Fields>> getters() {
    return {{"getText", [](const Record& r, const Fields& f) { return r.getText() == f.text; }},
            {"getTextBox",
             [](const Record& r, const Fields& f) { return r.getTextBox() == f.text_box; }},
            {"getFont", [](const Record& r, const Fields& f) { return r.getFont() == f.font; }}};
  }
};

template <>
struct RecordFaults<mk::PageNumberSettings> : markora_test::FactsOf<mk::PageNumberSettings> {
  struct Fields {
    std::string prefix = longText("a prefix longer than the small-string buffer", 48);
    std::string suffix = longText("a suffix longer than the small-string buffer", 48);
    std::optional<std::string> font = longText("a font longer than the small-string buffer", 48);
  };
  static Record construct(const Fields& f) {
    return Record(-7, mk::PAGENUMBERLOCATION_BOTTOM_CENTER, f.prefix, f.suffix, f.font, 11);
  }
  static Record other() {
    return Record(1, mk::PAGENUMBERLOCATION_TOP_LEFT, longText("another prefix", 40), "",
                  std::nullopt, std::nullopt);
  }
  static std::string text(const Fields& f) {
    return "PageNumberSettings; starting_number=-7; location=PAGENUMBERLOCATION_BOTTOM_CENTER; "
           "prefix=" +
           f.prefix + "; suffix=" + f.suffix + "; font=" + *f.font + "; font_size=11";
  }
  static std::vector<std::size_t> wireFieldSizes(const Fields& f) {
    return {4, 4, 4 + f.prefix.size(), 4 + f.suffix.size(), 1, 4 + f.font->size(), 1, 4};
  }
  static std::vector<Getter<Record, Fields>> getters() {
    return {{"getPrefix",
             [](const Record& r, const Fields& f) { return r.getPrefix() == f.prefix; }},
            {"getSuffix",
             [](const Record& r, const Fields& f) { return r.getSuffix() == f.suffix; }},
            {"getFont", [](const Record& r, const Fields& f) { return r.getFont() == *f.font; }},
            {"getOrDefaultFont", [](const Record& r, const Fields& f) {
               return r.getOrDefaultFont(f.prefix) == *f.font;
             }}};
  }
};

template <typename Traits>
class RecordAllocationFailure : public testing::Test {
 protected:
  void SetUp() override { MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE(); }

  static std::string nameOf(const std::string& operation) {
    return std::string(Traits::kName) + " " + operation;
  }

  const typename Traits::Fields fields_{};
  const typename Traits::Record record_ = Traits::construct(fields_);
  const std::shared_ptr<tx::ConnectionHandler> handler_ =
      std::make_shared<tx::ConnectionHandler>();
  const std::shared_ptr<mk::InterfaceBrokers> brokers_ = mk::MakeInterfaceBrokers();
};

TYPED_TEST_SUITE(RecordAllocationFailure, markora_test::FactsOfEveryRecord<RecordFaults>,
                 markora_test::FactsName);

// ---- Construction and copies ----

// A failed constructor creates nothing: the balance shows any implementation object or string
// it made on the way.
TYPED_TEST(RecordAllocationFailure, ConstructionCreatesNothing) {
  using Record = typename TypeParam::Record;
  sweepAllocationFailures(this->nameOf("default construction"), Absorption::kNever, [] {
    const Record record;
    static_cast<void>(record);
  });
  sweepAllocationFailures(this->nameOf("value construction"), Absorption::kNever, [&] {
    const Record record = TypeParam::construct(this->fields_);
    EXPECT_EQ(record, this->record_);
  });
  sweepAllocationFailures(this->nameOf("copy construction"), Absorption::kNever, [&] {
    const Record copy(this->record_);
    EXPECT_EQ(copy, this->record_);
  });
}

TYPED_TEST(RecordAllocationFailure, FailedCopyAssignmentKeepsTheFormerContents) {
  using Record = typename TypeParam::Record;
  const Record former = TypeParam::other();
  sweepAllocationFailuresOn(
      this->nameOf("copy assignment"), Absorption::kNever, [] { return TypeParam::other(); },
      [&](Record& target) {
        target = this->record_;
        EXPECT_EQ(target, this->record_);
      },
      [&](const Record& target, FailureOutcome) { EXPECT_EQ(target, former); });
}

TYPED_TEST(RecordAllocationFailure, GettersReturnTheWholeFieldAndLeaveTheRecord) {
  using Record = typename TypeParam::Record;
  const Record saved = this->record_;
  for (const auto& getter : TypeParam::getters()) {
    sweepAllocationFailures(
        this->nameOf(getter.name), Absorption::kNever,
        [&] { EXPECT_TRUE(getter.returns_whole(this->record_, this->fields_)); },
        [&](FailureOutcome) { EXPECT_EQ(this->record_, saved); });
  }
}

// ---- Text ----

// A failed growth of a text stream must reach the caller, never pass for a whole text: the
// Box's text cut after its fifteenth character is the one its first buffer held.
TYPED_TEST(RecordAllocationFailure, TextIsWholeOrNotReturned) {
  const std::string whole = TypeParam::text(this->fields_);
  sweepAllocationFailures(this->nameOf("toString"), Absorption::kNever,
                          [&] { EXPECT_EQ(this->record_.toString(), whole); });
  sweepAllocationFailures(this->nameOf("ToString"), Absorption::kNever,
                          [&] { EXPECT_EQ(mk::ToString(this->record_), whole); });
  // The caller's stream keeps a failure of its own growth in its state unless it asks for
  // exceptions, as with every inserter; this one asks, so that every failure shows.
  sweepAllocationFailures(this->nameOf("operator<<"), Absorption::kNever, [&] {
    std::ostringstream out;
    out.exceptions(std::ios_base::badbit);
    out << this->record_;
    EXPECT_EQ(out.str(), whole);
    EXPECT_EQ(out.exceptions(), std::ios_base::badbit);
  });
}

// ---- Wire ----

TYPED_TEST(RecordAllocationFailure, SizeOfThrowsOnlyBadAlloc) {
  const std::vector<std::size_t> ends = fieldEnds(TypeParam::wireFieldSizes(this->fields_));
  sweepAllocationFailures(this->nameOf("SizeOf"), Absorption::kNever, [&] {
    EXPECT_EQ(static_cast<std::size_t>(TypeParam::Marshaller::SizeOf(this->record_)),
              ends.back());
  });
}

// Each field is written whole or not at all, so a failed Encode leaves the fields before the
// failure and nothing of the one it failed in.
TYPED_TEST(RecordAllocationFailure, FailedEncodeLeavesOnlyWholeFields) {
  const std::vector<std::size_t> ends = fieldEnds(TypeParam::wireFieldSizes(this->fields_));
  const Bytes whole = markora_catalog::wireForm(this->record_);
  ASSERT_EQ(whole.size(), ends.back());
  sweepAllocationFailuresOn(
      this->nameOf("Encode"), Absorption::kNever,
      [] { return std::make_shared<tx::ByteStream>(); },
      [&](const Stream& stream) {
        TypeParam::Marshaller::Encode(stream, this->record_, this->handler_, this->brokers_);
        EXPECT_EQ(stream->Bytes(), whole);
      },
      [&](const Stream& stream, FailureOutcome) {
        const Bytes& left = stream->Bytes();
        EXPECT_TRUE(isFieldEnd(ends, left.size())) << left.size() << " bytes left";
        EXPECT_TRUE(std::equal(left.begin(), left.end(), whole.begin()));
      });
}

// A failed Decode returns nothing, and has consumed the fields it read before the failure:
// the stream stands after whole fields, never inside one.
TYPED_TEST(RecordAllocationFailure, FailedDecodeLeavesTheStreamAfterWholeFields) {
  using Record = typename TypeParam::Record;
  const std::vector<std::size_t> ends = fieldEnds(TypeParam::wireFieldSizes(this->fields_));
  const Bytes whole = markora_catalog::wireForm(this->record_);
  sweepAllocationFailuresOn(
      this->nameOf("Decode"), Absorption::kNever,
      [&] { return std::make_shared<tx::ByteStream>(whole); },
      [&](const Stream& stream) {
        const Record decoded =
            TypeParam::Marshaller::Decode(stream, this->handler_, this->brokers_);
        EXPECT_EQ(decoded, this->record_);
        EXPECT_EQ(stream->Remaining(), 0u);
      },
      [&](const Stream& stream, FailureOutcome) {
        const std::size_t consumed = whole.size() - stream->Remaining();
        EXPECT_TRUE(isFieldEnd(ends, consumed)) << consumed << " bytes consumed";
      });
}

// ---- PageNumberSettings: the optionals ----

class PageNumberSettingsAllocationFailure : public testing::Test {
 protected:
  void SetUp() override { MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE(); }

  const ReportCount reports_;
  const std::string font_ = longText("a font longer than the small-string buffer", 48);
};

// The argument is the one copy: the font is then made from it without allocating.
TEST_F(PageNumberSettingsAllocationFailure, FailedSetFontOnAnAbsentFontLeavesItAbsent) {
  sweepAllocationFailuresOn(
      "PageNumberSettings setFont on an absent font", Absorption::kNever,
      [] { return mk::PageNumberSettings(); },
      [&](mk::PageNumberSettings& settings) {
        settings.setFont(font_);
        EXPECT_TRUE(settings.hasFont());
      },
      [](const mk::PageNumberSettings& settings, FailureOutcome) {
        EXPECT_FALSE(settings.hasFont());
        EXPECT_EQ(settings, mk::PageNumberSettings());
      });
}

// Reading an absent optional makes a report; a failure inside the log costs the report its
// contents, never the getter's result.
TEST_F(PageNumberSettingsAllocationFailure, ReadingAnAbsentOptionalReportsAndYieldsEmpty) {
  const mk::PageNumberSettings absent;
  const auto expectReported = [&](long before, const char* function) {
    EXPECT_EQ(reports_.reports(), before + 1);
    EXPECT_TRUE(reports_.lastCameFrom(function, "MARKORA"));
  };
  const auto absorbed = [&](FailureOutcome outcome) {
    EXPECT_EQ(outcome, FailureOutcome::kAbsorbed);
    EXPECT_EQ(absent, mk::PageNumberSettings());
  };
  sweepAllocationFailures(
      "PageNumberSettings getFont of an absent font", Absorption::kIntoReport,
      [&] {
        const long before = reports_.reports();
        EXPECT_EQ(absent.getFont(), "");
        expectReported(before, "velt::iface::markora::PageNumberSettings::getFont");
      },
      absorbed);
  sweepAllocationFailures(
      "PageNumberSettings getFontSize of an absent font size", Absorption::kIntoReport,
      [&] {
        const long before = reports_.reports();
        EXPECT_EQ(absent.getFontSize(), 0);
        expectReported(before, "velt::iface::markora::PageNumberSettings::getFontSize");
      },
      absorbed);
  sweepAllocationFailures("PageNumberSettings getOrDefaultFont of an absent font",
                          Absorption::kNever,
                          [&] { EXPECT_EQ(absent.getOrDefaultFont(font_), font_); });
}

// ---- Enumerations ----

// Per enumeration: its enumerator with the longest name, so the text is beyond the
// small-string buffer, and its fallback text.
template <typename E>
struct EnumFaults {
  static_assert(sizeof(E) == 0, "an enumeration of the catalog without its EnumFaults here");
};

template <>
struct EnumFaults<mk::BitmapColorType> : markora_test::FactsOf<mk::BitmapColorType> {
  static constexpr mk::BitmapColorType kLongest = mk::BITMAPCOLORTYPE_GRAYSCALE;
  static constexpr const char* kLongestName = "BITMAPCOLORTYPE_GRAYSCALE";
  static constexpr const char* kFallback = "unknown BitmapColorType";
};

template <>
struct EnumFaults<mk::HorizontalAlignment> : markora_test::FactsOf<mk::HorizontalAlignment> {
  static constexpr mk::HorizontalAlignment kLongest = mk::HORIZONTALALIGNMENT_CENTER;
  static constexpr const char* kLongestName = "HORIZONTALALIGNMENT_CENTER";
  static constexpr const char* kFallback = "unknown HorizontalAlignment";
};

template <>
struct EnumFaults<mk::VerticalAlignment> : markora_test::FactsOf<mk::VerticalAlignment> {
  static constexpr mk::VerticalAlignment kLongest = mk::VERTICALALIGNMENT_BOTTOM;
  static constexpr const char* kLongestName = "VERTICALALIGNMENT_BOTTOM";
  static constexpr const char* kFallback = "unknown VerticalAlignment";
};

template <>
struct EnumFaults<mk::PageNumberLocation> : markora_test::FactsOf<mk::PageNumberLocation> {
  static constexpr mk::PageNumberLocation kLongest = mk::PAGENUMBERLOCATION_BOTTOM_CENTER;
  static constexpr const char* kLongestName = "PAGENUMBERLOCATION_BOTTOM_CENTER";
  static constexpr const char* kFallback = "unknown PageNumberLocation";
};

// What operator>> works on: the stream, the value it stores into, and the reports made so far.
template <typename E>
struct ParseRun {
  std::istringstream in;
  E value;
  long reports_before;
};

template <typename E>
class EnumAllocationFailure : public testing::Test {
 protected:
  void SetUp() override { MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE(); }

  static std::string nameOf(const std::string& operation) {
    return std::string(EnumFaults<E>::kName) + " " + operation;
  }

  ParseRun<E> parse(const std::string& text) const {
    return ParseRun<E>{std::istringstream(text), static_cast<E>(-1), reports_.reports()};
  }

  const ReportCount reports_;
  const std::string not_a_name_ = "not a name of any enumeration, and a long text";
};

TYPED_TEST_SUITE(EnumAllocationFailure, markora_test::Enumerations, markora_test::CatalogName);

TYPED_TEST(EnumAllocationFailure, ToStringIsWholeOrNotReturned) {
  using Faults = EnumFaults<TypeParam>;
  sweepAllocationFailures(this->nameOf("ToString of an enumerator"), Absorption::kNever, [] {
    EXPECT_EQ(mk::ToString(Faults::kLongest), Faults::kLongestName);
  });
  sweepAllocationFailures(this->nameOf("ToString of a value outside"), Absorption::kNever, [] {
    EXPECT_EQ(mk::ToString(static_cast<TypeParam>(99)), Faults::kFallback);
  });
}

TYPED_TEST(EnumAllocationFailure, ParsingANameStoresItOrNothing) {
  using Faults = EnumFaults<TypeParam>;
  const std::string name = Faults::kLongestName;
  sweepAllocationFailures(this->nameOf("FromString of a name"), Absorption::kNever,
                          [&] { EXPECT_EQ(mk::FromString<TypeParam>(name), Faults::kLongest); });
  sweepAllocationFailuresOn(
      this->nameOf("operator>> of a name"), Absorption::kNever,
      [&] { return this->parse(name); },
      [](ParseRun<TypeParam>& parse) {
        parse.in >> parse.value;
        EXPECT_EQ(parse.value, Faults::kLongest);
      },
      [](const ParseRun<TypeParam>& parse, FailureOutcome) {
        EXPECT_EQ(parse.value, static_cast<TypeParam>(-1));
        EXPECT_TRUE(parse.in.good());
      });
  EXPECT_EQ(this->reports_.reports(), 0);
}

// A text that names nothing is reported, and gives 0 however the log fares.
TYPED_TEST(EnumAllocationFailure, ParsingATextThatNamesNothingReportsAndGivesZero) {
  const auto expectReported = [&](long before) {
    EXPECT_EQ(this->reports_.reports(), before + 1);
    EXPECT_TRUE(this->reports_.lastCameFrom("velt::iface::markora::FromString", "MARKORA"));
  };
  sweepAllocationFailures(
      this->nameOf("FromString of a text that names nothing"), Absorption::kIntoReport,
      [&] {
        const long before = this->reports_.reports();
        EXPECT_EQ(mk::FromString<TypeParam>(this->not_a_name_), static_cast<TypeParam>(0));
        expectReported(before);
      },
      [](FailureOutcome outcome) { EXPECT_EQ(outcome, FailureOutcome::kAbsorbed); });
  // Taking the stream's text may fail before anything is reported or stored.
  sweepAllocationFailuresOn(
      this->nameOf("operator>> of a text that names nothing"), Absorption::kIntoReport,
      [&] { return this->parse(this->not_a_name_); },
      [&](ParseRun<TypeParam>& parse) {
        parse.in >> parse.value;
        EXPECT_EQ(parse.value, static_cast<TypeParam>(0));
        expectReported(parse.reports_before);
      },
      [&](const ParseRun<TypeParam>& parse, FailureOutcome outcome) {
        EXPECT_TRUE(parse.in.good());
        if (outcome == FailureOutcome::kThrown) {
          EXPECT_EQ(parse.value, static_cast<TypeParam>(-1));
          EXPECT_EQ(this->reports_.reports(), parse.reports_before);
        }
      });
}

// ---- Primitive types and the brokers ----

TEST(PrimitiveAllocationFailure, ToStringIsWholeOrNotReturned) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  const std::string long_string = longText("a string longer than the small-string buffer", 48);
  const std::shared_ptr<mk::InterfaceBrokers> brokers = mk::MakeInterfaceBrokers();
  std::ostringstream address;
  address << static_cast<const void*>(brokers.get());
  const struct {
    const char* name;
    std::function<std::string()> render;
    std::string whole;
  } cases[] = {
      {"unsigned char", [] { return mk::ToString<unsigned char>('A'); }, "A"},
      {"int", [] { return mk::ToString<int>(INT_MIN); }, "-2147483648"},
      // The longest integer text, beyond the small-string buffer.
      {"long long", [] { return mk::ToString<long long>(LLONG_MIN); }, "-9223372036854775808"},
      {"double", [] { return mk::ToString<double>(-1.234567e-300); }, "-1.23457e-300"},
      {"bool", [] { return mk::ToString<bool>(true); }, "1"},
      {"std::string", [&] { return mk::ToString<std::string>(long_string); }, long_string},
      {"the brokers pointer", [&] { return mk::ToString(brokers); }, address.str()},
  };
  for (const auto& c : cases) {
    sweepAllocationFailures(std::string("ToString of ") + c.name, Absorption::kNever,
                            [&] { EXPECT_EQ(c.render(), c.whole); });
  }
}

TEST(MakeInterfaceBrokersAllocationFailure, ThrowsBadAllocAndLeavesNothing) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  sweepAllocationFailures("MakeInterfaceBrokers", Absorption::kNever,
                          [] { EXPECT_NE(mk::MakeInterfaceBrokers(), nullptr); });
}

}  // namespace
