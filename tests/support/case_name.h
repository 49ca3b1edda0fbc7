// Names of parameterised cases from what they hold, the same in every build: a case's printed
// form (its PrintTo), with each run of characters that a GoogleTest name cannot hold made one
// '_', and the sign of a number spelt out.
#ifndef MARKORA_TEST_CASE_NAME_H
#define MARKORA_TEST_CASE_NAME_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace markora_test {

inline std::string caseName(const std::string& text) {
  const auto alphanumeric = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool sign = (c == '-' || c == '+') && i + 1 < text.size() && text[i + 1] >= '0' &&
                      text[i + 1] <= '9' && (i == 0 || !alphanumeric(text[i - 1]));
    if (alphanumeric(c)) {
      name += c;
    } else if (sign) {
      name += c == '-' ? "minus_" : "plus_";
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') {
    name.pop_back();
  }
  return name.empty() ? "empty" : name;
}

// For INSTANTIATE_TEST_SUITE_P's last argument.
struct PrintedName {
  template <typename Param>
  std::string operator()(const testing::TestParamInfo<Param>& info) const {
    return caseName(testing::PrintToString(info.param));
  }
};

}  // namespace markora_test

#endif  // MARKORA_TEST_CASE_NAME_H
