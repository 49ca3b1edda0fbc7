// The catalog's type lists as GoogleTest type lists, and typed test cases named after the
// catalog's name of their type: a type the catalog gains enters every typed test.
#ifndef MARKORA_TEST_CATALOG_TYPES_H
#define MARKORA_TEST_CATALOG_TYPES_H

#include <markora_catalog/types.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace markora_test

#endif  // MARKORA_TEST_CATALOG_TYPES_H
