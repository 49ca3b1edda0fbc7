// The values every benchmark works on, the same for markora and for protobuf: a box, text
// parameters with a 12-byte text (held inside the string) and with a 200-byte one (on the
// heap), and page-number settings with both optional fields present.
#ifndef MARKORA_BENCH_SAMPLES_H
#define MARKORA_BENCH_SAMPLES_H

#include <markora/markora.h>

#include <cstddef>
#include <string>

namespace markora_bench {

namespace markora = velt::iface::markora;

struct BoxFields {
  double min_x;
  double min_y;
  double max_x;
  double max_y;
};

inline constexpr BoxFields kBox{10.0, 20.5, 200.0, 0.125};
inline constexpr BoxFields kTextBox{0.0, 0.0, 100.0, 20.0};
inline constexpr std::size_t kShortTextSize = 12;
inline constexpr std::size_t kLongTextSize = 200;
inline constexpr const char* kFont = "Arial";
inline constexpr int kFontSize = 12;
inline constexpr int kStartingNumber = 3;
inline constexpr const char* kPrefix = "Page ";
inline constexpr const char* kSuffix = " of 10";

// A text of the given size, of printable bytes.
inline std::string makeText(std::size_t size) {
  static constexpr char pattern[] = "The quick brown fox jumps over the lazy dog. ";
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    text[i] = pattern[i % (sizeof pattern - 1)];
  }
  return text;
}

inline markora::Box makeBox(const BoxFields& fields) {
  return markora::Box(fields.min_x, fields.min_y, fields.max_x, fields.max_y);
}

inline markora::TextParams makeTextParams(std::string text) {
  return markora::TextParams(std::move(text), makeBox(kTextBox),
                             markora::VERTICALALIGNMENT_MIDDLE,
                             markora::HORIZONTALALIGNMENT_CENTER, kFont, kFontSize);
}

inline markora::PageNumberSettings makePageNumberSettings() {
  return markora::PageNumberSettings(kStartingNumber, markora::PAGENUMBERLOCATION_TOP_RIGHT,
                                     kPrefix, kSuffix, std::string(kFont), kFontSize);
}

}  // namespace markora_bench

#endif  // MARKORA_BENCH_SAMPLES_H
