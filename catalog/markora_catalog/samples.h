// Representative values of every type, each with a name: defaults, small and large values,
// NaN and -0 where a double is, absent and present-empty optionals, enumerations that name no
// enumerator. Tests, fuzz seeds and benchmarks start from these; a consumer adds the few
// values only it needs beside them.
#ifndef MARKORA_CATALOG_SAMPLES_H
#define MARKORA_CATALOG_SAMPLES_H

#include <markora_catalog/types.h>

#include <markora/markora.h>

#include <cfloat>
#include <climits>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace markora_catalog {

template <typename T>
struct Sample {
  std::string name;  // a word or two with dashes, fit for a file or test name
  T value;
};

// Every enumerator, then values that name none: the one after the last, -1, 99 and the
// extremes of int. Each record has its own below.
template <typename T>
std::vector<Sample<T>> samplesOf() {
  static_assert(is_enumeration<T>, "every record has samples of its own");
  std::vector<Sample<T>> samples;
  if constexpr (is_enumeration<T>) {
    for (const auto& enumerator : enumeratorsOf<T>()) {
      samples.push_back({std::string(enumerator.name), enumerator.value});
    }
    for (const int raw : {enumeratorCount<T>(), -1, 99, INT_MIN, INT_MAX}) {
      samples.push_back({"value-" + std::to_string(raw), static_cast<T>(raw)});
    }
  }
  return samples;
}

template <>
inline std::vector<Sample<mk::Box>> samplesOf() {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {
      {"default", mk::Box()},
      {"one-two-three-four", mk::Box(1, 2, 3, 4)},
      {"min-above-max", mk::Box(5, 6, -1, -2)},
      {"extremes", mk::Box(-0.0, inf, -inf, DBL_MAX)},
      {"tiny", mk::Box(std::numeric_limits<double>::denorm_min(), -DBL_MIN, 1e300, -1e-300)},
      {"quiet-nan", mk::Box(nan, -nan, 0, 1)},
  };
}

template <>
inline std::vector<Sample<mk::TextParams>> samplesOf() {
  return {
      {"default", mk::TextParams()},
      {"hello", mk::TextParams("Hello, world", mk::Box(1, 2, 3, 4), mk::VERTICALALIGNMENT_MIDDLE,
                               mk::HORIZONTALALIGNMENT_RIGHT, "Serif", 12)},
      {"unnamed-alignments",
       mk::TextParams("", mk::Box(4, 3, 2, 1), static_cast<mk::VerticalAlignment>(-1),
                      static_cast<mk::HorizontalAlignment>(7), "", INT_MIN)},
      {"binary-text", mk::TextParams(std::string("nul\0inside\xff", 11), mk::Box(-1, -2, -3, -4),
                                     mk::VERTICALALIGNMENT_BOTTOM,
                                     mk::HORIZONTALALIGNMENT_CENTER, "Mono", INT_MAX)},
      {"large", mk::TextParams(std::string(1000, 'x'), mk::Box(), mk::VERTICALALIGNMENT_TOP,
                               mk::HORIZONTALALIGNMENT_LEFT, std::string(200, 'f'), 1)},
  };
}

// Every combination of present and absent optionals, a present empty font among them.
template <>
inline std::vector<Sample<mk::PageNumberSettings>> samplesOf() {
  return {
      {"default", mk::PageNumberSettings()},
      {"full", mk::PageNumberSettings(7, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, "Page ", " of 9",
                                      "Sans", 10)},
      {"size-only",
       mk::PageNumberSettings(-1, mk::PAGENUMBERLOCATION_TOP_CENTER, "", "", std::nullopt, 14)},
      {"font-only", mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_BOTTOM_LEFT, "p", "s",
                                           "Mono", std::nullopt)},
      {"empty-font", mk::PageNumberSettings(INT_MIN, static_cast<mk::PageNumberLocation>(99), "",
                                            "", std::string(), 0)},
      {"large",
       mk::PageNumberSettings(INT_MAX, static_cast<mk::PageNumberLocation>(-5),
                              std::string("\0\0", 2), "\xff", std::string(300, 'f'), -1)},
  };
}

// The values alone, for a loop over them.
template <typename T>
std::vector<T> sampleValues() {
  std::vector<T> values;
  for (auto& sample : samplesOf<T>()) {
    values.push_back(std::move(sample.value));
  }
  return values;
}

// A value as programs exchange it, what benchmarks time: every field set, optionals present,
// strings within the small-string buffer.
template <typename T>
T typicalOf();

template <>
inline mk::Box typicalOf() {
  return mk::Box(10, 20.5, 200, 0.125);
}

// Text parameters around the caller's text, every other field as typicalOf's.
inline mk::TextParams typicalTextParams(std::string text) {
  return mk::TextParams(std::move(text), mk::Box(0, 0, 100, 20), mk::VERTICALALIGNMENT_MIDDLE,
                        mk::HORIZONTALALIGNMENT_CENTER, "Arial", 12);
}

template <>
inline mk::TextParams typicalOf() {
  return typicalTextParams("The quick br");
}

template <>
inline mk::PageNumberSettings typicalOf() {
  return mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Page ", " of 10",
                                std::string("Arial"), 12);
}

}  // namespace markora_catalog

#endif  // MARKORA_CATALOG_SAMPLES_H
