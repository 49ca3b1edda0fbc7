// Box: its four coordinates, stored unchanged, and its IEEE 754 equality and lexicographic
// order through the six operators.

#include <markora/box.h>

#include <gtest/gtest.h>

#include "support/comparison.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
using mk::Box;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();  // quiet: survives x87

using markora_test::expectRelation;
using markora_test::Relation;
using markora_test::expectRelationBothWays;
using markora_test::RelationRow;

// The four coordinates in field order.
std::vector<double> fieldsOf(const Box& box) {
  // The order here must match the constructor's parameters and the setter table below, because the
  // tests use a position in this vector as the field's number.
  return {box.getMinX(), box.getMinY(), box.getMaxX(), box.getMaxY()};
}

TEST(BoxTest, DefaultIsPositiveZeroEverywhere) {
  const Box box;
  for (const double field : fieldsOf(box)) {
    EXPECT_EQ(field, 0.0);
    // Since -0.0 == 0.0, the comparison above would accept a negative zero; only the sign bit
    // tells the two apart.
    EXPECT_FALSE(std::signbit(field));
  }
}

TEST(BoxTest, ValueConstructorTakesFieldsInOrder) {
  // Four different values make any swap of two coordinates show up as a mismatch.
  EXPECT_EQ(fieldsOf(Box(1, 2, 3, 4)), (std::vector<double>{1, 2, 3, 4}));
}

TEST(BoxTest, EachSetterStoresItsValueUnchangedAndTouchesNoOtherField) {
  using Setter = void (Box::*)(double);
  // Entry i must set the coordinate that fieldsOf returns at index i, since one index picks both
  // the setter and the expected element.
  const Setter setters[] = {&Box::setMinX, &Box::setMinY, &Box::setMaxX, &Box::setMaxY};
  // None of these equals a starting coordinate of 1 to 4, so a setter that did nothing would fail
  // for each of them.
  const double values[] = {10.0,
                           -0.0,
                           kInf,
                           -kInf,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max()};
  for (std::size_t field = 0; field < 4; ++field) {
    for (const double value : values) {
      SCOPED_TRACE(testing::Message() << "field " << field << " set to " << value);
      // A fresh box for each value keeps an earlier store from hiding a later one that failed.
      Box box(1, 2, 3, 4);
      (box.*setters[field])(value);
      // With field 2 and value 10, the expected vector becomes {1, 2, 10, 4}, so a write to a
      // neighbouring field fails as well.
      std::vector<double> expected{1, 2, 3, 4};
      expected[field] = value;
      const std::vector<double> actual = fieldsOf(box);
      EXPECT_EQ(actual, expected);
      // Vector equality takes -0.0 and 0.0 as the same, so a lost sign needs its own check.
      EXPECT_EQ(std::signbit(actual[field]), std::signbit(value));
    }
    // NaN is kept out of the values above because it compares unequal to itself, so the vector
    // comparison would fail even after a correct store.
    Box box;
    (box.*setters[field])(kNaN);
    EXPECT_TRUE(std::isnan(fieldsOf(box)[field])) << "field " << field;
  }
}

// The box ends with minimums 10 and 20 above maximums of 5, which shows that the setters neither
// swap nor clamp.
TEST(BoxTest, MinimumAboveMaximumIsKept) {
  Box box(0, 0, 5, 5);
  box.setMinX(10);
  box.setMinY(20);
  EXPECT_EQ(fieldsOf(box), (std::vector<double>{10, 20, 5, 5}));
}

TEST(BoxTest, OperatorsFollowFieldOrderAndIeeeComparison) {
  // Each relation reads from the left box to the right one. In Box(1, 2, 9, 9) against Box(1, 3,
  // 0, 0), min_x ties and 2 < 3 decides, so the larger maximums on the left don't count.
  const RelationRow<Box> rows[] = {
      {Box(), Box(), Relation::kEqual},
      {Box(1, 2, 3, 4), Box(1, 2, 3, 4), Relation::kEqual},
      // The first unequal field decides, whatever the later ones hold.
      {Box(0, 5, 0, 0), Box(1, 0, 0, 0), Relation::kLess},
      {Box(1, 2, 9, 9), Box(1, 3, 0, 0), Relation::kLess},
      {Box(1, 2, 3, 9), Box(1, 2, 4, 0), Relation::kLess},
      {Box(1, 2, 3, 4), Box(1, 2, 3, 5), Relation::kLess},
      {Box(-1, 0, 0, 0), Box(0, -9, -9, -9), Relation::kLess},
      {Box(-kInf, 0, 0, 0), Box(std::numeric_limits<double>::lowest(), 0, 0, 0),
       Relation::kLess},
      {Box(kInf, 0, 0, 0), Box(std::numeric_limits<double>::max(), 0, 0, 0), Relation::kGreater},
      // Signed zeros are equal in every field.
      {Box(-0.0, 1, 2, 3), Box(0.0, 1, 2, 3), Relation::kEqual},
      {Box(1, 2, 3, -0.0), Box(1, 2, 3, 0.0), Relation::kEqual},
      {Box(-0.0, -0.0, -0.0, -0.0), Box(), Relation::kEqual},
      // A NaN in min_x stops the order there, though later fields would decide either way.
      {Box(kNaN, 0, 0, 0), Box(0, 1, 1, 1), Relation::kUnordered},
      {Box(kNaN, 1, 1, 1), Box(0, 0, 0, 0), Relation::kUnordered},
      {Box(kNaN, 0, 0, 0), Box(kNaN, 0, 0, 0), Relation::kUnordered},
      {Box(0, kNaN, 0, 0), Box(0, 0, 1, 1), Relation::kUnordered},
      {Box(0, 0, kNaN, 0), Box(0, 0, 0, 1), Relation::kUnordered},
      {Box(0, 0, 0, kNaN), Box(0, 0, 0, 0), Relation::kUnordered},
      // A NaN after the deciding field plays no part.
      {Box(0, 0, 0, kNaN), Box(1, 0, 0, 0), Relation::kLess},
      {Box(0, 2, kNaN, kNaN), Box(0, 1, kNaN, kNaN), Relation::kGreater},
  };
  for (const RelationRow<Box>& row : rows) {
    expectRelationBothWays(row);
  }
}

TEST(BoxTest, NaNInAnyFieldMakesABoxUnequalToItself) {
  for (std::size_t field = 0; field < 4; ++field) {
    SCOPED_TRACE(testing::Message() << "NaN in field " << field);
    std::vector<double> coordinates{1, 2, 3, 4};
    // The other coordinates tie with themselves, so the comparison gets as far as the NaN: field 2
    // gives {1, 2, NaN, 4}.
    coordinates[field] = kNaN;
    const Box box(coordinates[0], coordinates[1], coordinates[2], coordinates[3]);
    // Passing the same object on both sides would also expose an operator that took equal
    // addresses for equal values.
    expectRelation(box, box, Relation::kUnordered);
  }
}

}  // namespace
