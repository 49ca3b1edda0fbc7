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
#include <vector>

namespace markora_catalog {

template <typename T>
struct Sample {
  std::string name;  // a word or two with dashes, fit for a file or test name
  T value;
};

template <typename T>
std::vector<Sample<T>> samplesOf();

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
      {"binary-text",
       mk::TextParams(std::string("nul\0inside\xff", 11), mk::Box(-1, -2, -3, -4),
                      mk::VERTICALALIGNMENT_BOTTOM, mk::HORIZONTALALIGNMENT_CENTER, "Mono",
                      INT_MAX)},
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
      {"size-only", mk::PageNumberSettings(-1, mk::PAGENUMBERLOCATION_TOP_CENTER, "", "",
                                           std::nullopt, 14)},
      {"font-only", mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_BOTTOM_LEFT, "p", "s",
                                           "Mono", std::nullopt)},
      {"empty-font", mk::PageNumberSettings(INT_MIN, static_cast<mk::PageNumberLocation>(99), "",
                                            "", std::string(), 0)},
      {"large", mk::PageNumberSettings(INT_MAX, static_cast<mk::PageNumberLocation>(-5),
                                       std::string("\0\0", 2), "\xff", std::string(300, 'f'),
                                       -1)},
  };
}

// Every enumerator, then values that name none: the one after the last, -1, 99 and the
// extremes of int.
template <typename E>
std::vector<Sample<E>> enumerationSamples() {
  std::vector<Sample<E>> samples;
  for (const auto& enumerator : enumeratorsOf<E>()) {
    samples.push_back({std::string(enumerator.name), enumerator.value});
  }
  for (const int raw : {enumeratorCount<E>(), -1, 99, INT_MIN, INT_MAX}) {
    samples.push_back({"value-" + std::to_string(raw), static_cast<E>(raw)});
  }
  return samples;
}

template <>
inline std::vector<Sample<mk::BitmapColorType>> samplesOf() {
  return enumerationSamples<mk::BitmapColorType>();
}
template <>
inline std::vector<Sample<mk::HorizontalAlignment>> samplesOf() {
  return enumerationSamples<mk::HorizontalAlignment>();
}
template <>
inline std::vector<Sample<mk::VerticalAlignment>> samplesOf() {
  return enumerationSamples<mk::VerticalAlignment>();
}
template <>
inline std::vector<Sample<mk::PageNumberLocation>> samplesOf() {
  return enumerationSamples<mk::PageNumberLocation>();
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

}  // namespace markora_catalog

#endif  // MARKORA_CATALOG_SAMPLES_H
