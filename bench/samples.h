// The values every benchmark works on, the same for markora and for protobuf: the catalog's
// typical box and page-number settings, and its typical text parameters around a 12-byte
// text (held inside the string) and a 200-byte one (on the heap).
#ifndef MARKORA_BENCH_SAMPLES_H
#define MARKORA_BENCH_SAMPLES_H

#include <markora/markora.h>
#include <markora_catalog/samples.h>

#include <cstddef>
#include <string>
#include <utility>

namespace markora_bench {

namespace markora = velt::iface::markora;

inline constexpr std::size_t kShortTextSize = 12;
inline constexpr std::size_t kLongTextSize = 200;

// A text of the given size, of printable bytes.
inline std::string makeText(std::size_t size) {
  static constexpr char pattern[] = "The quick brown fox jumps over the lazy dog. ";
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    text[i] = pattern[i % (sizeof pattern - 1)];
  }
  return text;
}

inline markora::Box makeBox() { return markora_catalog::typicalOf<markora::Box>(); }

inline markora::TextParams makeTextParams(std::string text) {
  return markora_catalog::typicalTextParams(std::move(text));
}

inline markora::PageNumberSettings makePageNumberSettings() {
  return markora_catalog::typicalOf<markora::PageNumberSettings>();
}

}  // namespace markora_bench

#endif  // MARKORA_BENCH_SAMPLES_H
