// The special members that the three records share: deep copies, moves that hand the very
// implementation object over, and empty (moved-from) records. Identity and emptiness are not
// visible through the API; allocation counts show them, and an empty record is only ever
// copied, assigned to or destroyed. What construction and copy assignment leave when memory
// runs out is in allocation_failure_test.cpp.

#include <markora/markora.h>

#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "support/catalog_types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
using mk::Box;
using mk::PageNumberSettings;
using mk::TextParams;
using markora_test::AllocationCounter;

// The allocations that f makes on this thread.
template <typename F>
long allocationsOf(F&& f) {
  const AllocationCounter counter;
  std::forward<F>(f)();
  return counter.count();
}

// Per record type: a sample that differs from the default in every field, a change of one
// field, and how many implementation objects a copy of the sample allocates. The samples'
// strings are short enough for the small-string buffer, so only implementation objects count.
// ascending() lists records in strict order, each after the one before through a late field,
// with strings beyond the small-string buffer, so a comparison that copied a field would show.
const std::string kLongText(64, 'x');

template <typename R>
struct RecordFacts {
  static_assert(sizeof(R) == 0, "a record of the catalog without its RecordFacts here");
};

template <>
struct RecordFacts<Box> : markora_test::FactsOf<Box> {
  static constexpr long kImplObjects = 1;
  static Record sample() { return Box(1.5, -2.0, 3.25, 4.0); }
  static void change(Record& record) { record.setMaxY(40.0); }
  static std::vector<Record> ascending() {
    return {Box(1, 2, 3, 4), Box(1, 2, 3, 5), Box(1, 2, 4, 0)};
  }
};

template <>
struct RecordFacts<TextParams> : markora_test::FactsOf<TextParams> {
  static constexpr long kImplObjects = 2;  // the TextParamsImpl and the BoxImpl of its box
  static Record sample() {
    return TextParams("hello", Box(1, 2, 3, 4), mk::VERTICALALIGNMENT_BOTTOM,
                      mk::HORIZONTALALIGNMENT_RIGHT, "Serif", 12);
  }
  // Changes the nested box, so a shallow copy of it would show.
  static void change(Record& record) {
    Box box = record.getTextBox();
    box.setMinX(-100.0);
    record.setTextBox(std::move(box));
  }
  static std::vector<Record> ascending() {
    const auto make = [](Box box, std::string font, int size) {
      return TextParams(kLongText, std::move(box), mk::VERTICALALIGNMENT_MIDDLE,
                        mk::HORIZONTALALIGNMENT_CENTER, std::move(font), size);
    };
    return {make(Box(0, 2, 3, 4), kLongText, 5), make(Box(1, 2, 3, 4), kLongText, 5),
            make(Box(1, 2, 3, 4), kLongText, 6), make(Box(1, 2, 3, 4), kLongText + "y", 0)};
  }
};

template <>
struct RecordFacts<PageNumberSettings> : markora_test::FactsOf<PageNumberSettings> {
  static constexpr long kImplObjects = 1;
  static Record sample() {
    return PageNumberSettings(7, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, "p.", "/9", "Sans", 11);
  }
  static void change(Record& record) { record.clearFont(); }
  static std::vector<Record> ascending() {
    const auto make = [](std::optional<std::string> font, std::optional<int> size) {
      return PageNumberSettings(1, mk::PAGENUMBERLOCATION_TOP_LEFT, kLongText, kLongText,
                                std::move(font), size);
    };
    return {make(std::nullopt, 10), make(kLongText, 10), make(kLongText, 11),
            make(kLongText + "y", std::nullopt)};
  }
};

template <typename Traits>
typename Traits::Record changedSample() {
  typename Traits::Record record = Traits::sample();
  Traits::change(record);
  return record;
}

template <typename Traits>
class RecordSpecialMembers : public testing::Test {};

TYPED_TEST_SUITE(RecordSpecialMembers, markora_test::FactsOfEveryRecord<RecordFacts>,
                 markora_test::FactsName);

// ---- Shape ----

template <typename Record, typename Impl>
constexpr bool kValueShape =
    std::is_nothrow_move_constructible_v<Record>&& std::is_nothrow_move_assignable_v<Record>&&
        std::is_nothrow_destructible_v<Record> &&
    sizeof(Record) == sizeof(mk::ImplHandle<Impl>);
static_assert(kValueShape<Box, mk::BoxImpl>);
static_assert(kValueShape<TextParams, mk::TextParamsImpl>);
static_assert(kValueShape<PageNumberSettings, mk::PageNumberSettingsImpl>);

// ---- Allocations of construction and copy ----

TYPED_TEST(RecordSpecialMembers, DefaultConstructionAllocatesItsImplObjects) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  using Record = typename TypeParam::Record;
  std::optional<Record> record;
  EXPECT_EQ(allocationsOf([&] { record.emplace(); }), TypeParam::kImplObjects);
}

TYPED_TEST(RecordSpecialMembers, CopyAllocatesItsImplObjects) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  using Record = typename TypeParam::Record;
  const Record source = TypeParam::sample();
  std::optional<Record> copy;
  EXPECT_EQ(allocationsOf([&] { copy.emplace(source); }), TypeParam::kImplObjects);
  Record target;
  EXPECT_EQ(allocationsOf([&] { target = source; }), TypeParam::kImplObjects);
  EXPECT_EQ(*copy, source);
  EXPECT_EQ(target, source);
}

// ---- Copies are deep ----

TYPED_TEST(RecordSpecialMembers, CopiesAreIndependentBothWays) {
  using Record = typename TypeParam::Record;
  const Record sample = TypeParam::sample();
  const Record changed = changedSample<TypeParam>();
  ASSERT_NE(sample, changed);

  Record source = sample;
  Record constructed(source);
  Record assigned;
  assigned = source;
  TypeParam::change(constructed);
  TypeParam::change(assigned);
  EXPECT_EQ(source, sample);
  EXPECT_EQ(constructed, changed);
  EXPECT_EQ(assigned, changed);

  Record original = sample;
  Record copy(original);
  TypeParam::change(original);
  EXPECT_EQ(copy, sample);
  EXPECT_EQ(original, changed);
}

// ---- Moves hand the object over ----

TYPED_TEST(RecordSpecialMembers, MoveConstructionHandsOverAndAllocatesNothing) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  using Record = typename TypeParam::Record;
  Record source = TypeParam::sample();
  std::optional<Record> moved;
  EXPECT_EQ(allocationsOf([&] { moved.emplace(std::move(source)); }), 0);
  EXPECT_EQ(*moved, TypeParam::sample());
  std::optional<Record> copy_of_source;
  EXPECT_EQ(allocationsOf([&] { copy_of_source.emplace(source); }), 0);  // source is empty
}

TYPED_TEST(RecordSpecialMembers, MoveAssignedTargetHoldsTheVeryObject) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  using Record = typename TypeParam::Record;
  Record source = TypeParam::sample();
  Record target = changedSample<TypeParam>();
  EXPECT_EQ(allocationsOf([&] { target = std::move(source); }), 0);
  EXPECT_EQ(target, TypeParam::sample());
  std::optional<Record> copy_of_source;
  EXPECT_EQ(allocationsOf([&] { copy_of_source.emplace(source); }), 0);  // source is empty
}

// ---- Empty records ----

TYPED_TEST(RecordSpecialMembers, CopyOfMovedFromIsEmptyAndAllocatesNothing) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  using Record = typename TypeParam::Record;
  Record source = TypeParam::sample();
  const Record moved(std::move(source));
  std::optional<Record> copy;
  EXPECT_EQ(allocationsOf([&] { copy.emplace(source); }), 0);
  std::optional<Record> copy_of_copy;
  EXPECT_EQ(allocationsOf([&] { copy_of_copy.emplace(*copy); }), 0);
  Record assigned = TypeParam::sample();
  EXPECT_EQ(allocationsOf([&] { assigned = *copy; }), 0);
  std::optional<Record> copy_of_assigned;
  EXPECT_EQ(allocationsOf([&] { copy_of_assigned.emplace(assigned); }), 0);
}

TYPED_TEST(RecordSpecialMembers, AssigningToEmptyRecordsMakesThemUsable) {
  using Record = typename TypeParam::Record;
  const Record sample = TypeParam::sample();

  Record copy_target = TypeParam::sample();
  Record move_target = TypeParam::sample();
  const Record sink_a(std::move(copy_target));
  const Record sink_b(std::move(move_target));
  Record copy_of_empty(copy_target);

  copy_target = sample;
  move_target = Record(sample);
  copy_of_empty = Record(sample);
  EXPECT_EQ(copy_target, sample);
  EXPECT_EQ(move_target, sample);
  EXPECT_EQ(copy_of_empty, sample);

  TypeParam::change(copy_target);  // writable as well as readable
  EXPECT_EQ(copy_target, changedSample<TypeParam>());
  EXPECT_EQ(sample, TypeParam::sample());
}

TYPED_TEST(RecordSpecialMembers, CopyAssigningEmptyOntoHoldingLeavesTargetEmpty) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  using Record = typename TypeParam::Record;
  Record empty = TypeParam::sample();
  const Record sink(std::move(empty));
  Record target = TypeParam::sample();
  target = empty;
  std::optional<Record> copy;
  EXPECT_EQ(allocationsOf([&] { copy.emplace(target); }), 0);
  target = TypeParam::sample();
  EXPECT_EQ(target, TypeParam::sample());
}

// ---- Self-assignment ----

TYPED_TEST(RecordSpecialMembers, SelfCopyAssignmentLeavesItUnchangedAndAllocatesNothing) {
  using Record = typename TypeParam::Record;
  Record record = TypeParam::sample();
  const Record& alias = record;
  const long made = allocationsOf([&] { record = alias; });
  EXPECT_EQ(record, TypeParam::sample());
  if (markora_test::libraryAllocationsVisible()) {
    EXPECT_EQ(made, 0);
  }
}

TYPED_TEST(RecordSpecialMembers, SelfMoveAssignmentLeavesItUnchanged) {
  using Record = typename TypeParam::Record;
  Record record = TypeParam::sample();
  Record& alias = record;
  record = std::move(alias);
  EXPECT_EQ(record, TypeParam::sample());
  if (markora_test::libraryAllocationsVisible()) {
    std::optional<Record> copy;  // still holding: a copy makes new objects
    EXPECT_EQ(allocationsOf([&] { copy.emplace(record); }), TypeParam::kImplObjects);
  }
}

// ---- Comparison ----

// equals, lessThan and the six operators read the fields in place: no string or box is copied.
TYPED_TEST(RecordSpecialMembers, ComparisonsAllocateNothing) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  using Record = typename TypeParam::Record;
  const std::vector<Record> records = TypeParam::ascending();
  const std::vector<Record> copies = records;  // equal records that are other objects
  for (std::size_t i = 0; i < records.size(); ++i) {
    for (std::size_t j = 0; j < copies.size(); ++j) {
      SCOPED_TRACE(testing::Message() << "record " << i << " against " << j);
      const Record& a = records[i];
      const Record& b = copies[j];
      bool equal = false;
      bool less = false;
      bool greater = false;
      bool operators_agree = false;
      EXPECT_EQ(allocationsOf([&] {
                  equal = a.equals(b);
                  less = a.lessThan(b);
                  greater = b.lessThan(a);
                  operators_agree = (a == b) == equal && (a != b) != equal && (a < b) == less &&
                                    (a <= b) != greater && (a > b) == greater &&
                                    (a >= b) != less;
                }),
                0);
      EXPECT_EQ(equal, i == j);
      EXPECT_EQ(less, i < j);
      EXPECT_EQ(greater, i > j);
      EXPECT_TRUE(operators_agree);
    }
  }
}

// ---- Strings beyond the small-string buffer ----

TEST(PageNumberSettingsCopy, AllocatesItsObjectAndEachLongString) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  const std::string long_text(64, 'x');
  const PageNumberSettings all_long(1, mk::PAGENUMBERLOCATION_TOP_CENTER, long_text, long_text,
                                    long_text, 9);
  const PageNumberSettings no_font(1, mk::PAGENUMBERLOCATION_TOP_CENTER, long_text, long_text,
                                   std::nullopt, 9);
  std::optional<PageNumberSettings> copy;
  EXPECT_EQ(allocationsOf([&] { copy.emplace(all_long); }), 4);
  EXPECT_EQ(*copy, all_long);
  EXPECT_EQ(allocationsOf([&] { copy.emplace(no_font); }), 3);
  EXPECT_EQ(*copy, no_font);
}

}  // namespace
