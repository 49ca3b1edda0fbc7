// Checks all six comparison operators of a record against one expected relation.
#ifndef MARKORA_TESTS_SUPPORT_COMPARISON_H
#define MARKORA_TESTS_SUPPORT_COMPARISON_H

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

namespace markora_test {

// How a compares with b; unordered is a NaN deciding the comparison.
enum class Relation { kLess, kEqual, kGreater, kUnordered };

inline std::ostream& operator<<(std::ostream& out, Relation relation) {
  constexpr const char* kNames[] = {"less", "equal", "greater", "unordered"};
  return out << kNames[static_cast<int>(relation)];
}

inline Relation reversed(Relation relation) {
  switch (relation) {
    case Relation::kLess:
      return Relation::kGreater;
    case Relation::kGreater:
      return Relation::kLess;
    default:
      return relation;
  }
}

template <typename Record>
void expectRelation(const Record& a, const Record& b, Relation relation) {
  SCOPED_TRACE(testing::Message() << a << " is " << relation << " to " << b);
  const bool less = relation == Relation::kLess;
  const bool equal = relation == Relation::kEqual;
  const bool greater = relation == Relation::kGreater;
  EXPECT_EQ(a == b, equal);
  EXPECT_EQ(a != b, !equal);
  EXPECT_EQ(a < b, less);
  EXPECT_EQ(a <= b, !greater);
  EXPECT_EQ(a > b, greater);
  EXPECT_EQ(a >= b, !less);
}

// How the record at position i of an ascending sequence compares with the one at position j.
inline Relation relationByPosition(std::size_t i, std::size_t j) {
  return i < j ? Relation::kLess : i > j ? Relation::kGreater : Relation::kEqual;
}

// A row of a relation table: a is `relation` to b.
template <typename Record>
struct RelationRow {
  Record a;
  Record b;
  Relation relation;
};

// The row's relation from a to b, and its reverse from b to a.
template <typename Record>
void expectRelationBothWays(const RelationRow<Record>& row) {
  expectRelation(row.a, row.b, row.relation);
  expectRelation(row.b, row.a, reversed(row.relation));
}

}  // namespace markora_test

#endif  // MARKORA_TESTS_SUPPORT_COMPARISON_H
