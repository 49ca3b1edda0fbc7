// The catalog's type lists as GoogleTest type lists, and typed test cases named after the
// catalog's name of their type: a type the catalog gains enters every typed test.
#ifndef MARKORA_TEST_CATALOG_TYPES_H
#define MARKORA_TEST_CATALOG_TYPES_H

#include <markora_catalog/types.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace markora_test {

using AllTypes = markora_catalog::AllTypes::As<testing::Types>;
using Records = markora_catalog::Records::As<testing::Types>;
using Enumerations = markora_catalog::Enumerations::As<testing::Types>;

// The names of a TYPED_TEST_SUITE's cases: Box, TextParams, ...
struct CatalogName {
  template <typename T>
  static std::string GetName(int /*index*/) {
    return std::string(markora_catalog::nameOf<T>());
  }
};

// What a test file knows of one type beyond the catalog derives from this: a test's Facts<T>
// is declared for every T and specialised for each type, so a type the catalog gains and a
// test does not know fails to compile there.
template <typename T>
struct FactsOf {
  using Record = T;
  using Marshaller = typename markora_catalog::Describe<T>::Marshaller;
  static constexpr std::string_view kName = markora_catalog::nameOf<T>();
};

namespace detail {
template <template <typename> class Facts, typename List>
struct FactsOfEach;
template <template <typename> class Facts, typename... Rs>
struct FactsOfEach<Facts, markora_catalog::TypeList<Rs...>> {
  using type = testing::Types<Facts<Rs>...>;
};
}  // namespace detail

// testing::Types<Facts<Box>, Facts<TextParams>, ...>: a typed test over a test's facts of every
// record of the catalog.
template <template <typename> class Facts>
using FactsOfEveryRecord = typename detail::FactsOfEach<Facts, markora_catalog::Records>::type;

// The names of a TYPED_TEST_SUITE's cases over facts: the name of their record.
struct FactsName {
  template <typename Facts>
  static std::string GetName(int /*index*/) {
    return std::string(Facts::kName);
  }
};

}  // namespace markora_test

#endif  // MARKORA_TEST_CATALOG_TYPES_H
