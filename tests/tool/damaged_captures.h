// Captures as a program sends them, damaged as transports damage them, with the truth of
// where each value the damage left whole lies: the input of the recovery figures.
#ifndef MARKORA_TESTS_TOOL_DAMAGED_CAPTURES_H
#define MARKORA_TESTS_TOOL_DAMAGED_CAPTURES_H

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <markora/markora.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <type_traits>
#include <algorithm>
#include <string>
#include <vector>

namespace markora_tool_test {

// A whole value of the damaged capture: where it lies and how long it is.
struct TrueValue {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  bool operator==(const TrueValue& other) const {
    return offset == other.offset && size == other.size;
  }
};

struct DamagedCapture {
  std::string type;
  markora_catalog::Bytes bytes;
  std::vector<TrueValue> whole;  // in offset order
};

class CaptureGenerator {
 public:
  explicit CaptureGenerator(std::uint32_t seed) : random_(seed) {}

  // Records of the kind a program sends: texts of words, fonts from a short list, boxes of
  // round numbers, optionals present and absent.
  velt::iface::markora::TextParams textParams() {
    namespace mk = velt::iface::markora;
    return mk::TextParams(words(1, 8), box(), static_cast<mk::VerticalAlignment>(pick(3)),
                          static_cast<mk::HorizontalAlignment>(pick(3)), font(),
                          static_cast<int>(6 + 2 * pick(10)));
  }

  velt::iface::markora::PageNumberSettings pageNumberSettings() {
    namespace mk = velt::iface::markora;
    static const char* const kPrefixes[] = {"", "Page ", "p. ", "Seite ", "- "};
    static const char* const kSuffixes[] = {"", " of 12", " -", " / 300"};
    std::optional<std::string> font_name;
    if (pick(2) == 0) {
      font_name = font();
    }
    std::optional<int> size;
    if (pick(2) == 0) {
      size = static_cast<int>(8 + pick(8));
    }
    return mk::PageNumberSettings(static_cast<int>(pick(500)),
                                  static_cast<mk::PageNumberLocation>(pick(6)),
                                  kPrefixes[pick(5)], kSuffixes[pick(4)], font_name, size);
  }

  // count values of T, then one to three damages: bytes inserted before a value, bytes
  // deleted inside one, or a value cut short where the next one begins.
  template <typename T>
  DamagedCapture capture(std::size_t count) {
    std::vector<markora_catalog::Bytes> values;
    for (std::size_t i = 0; i < count; ++i) {
      if constexpr (std::is_same_v<T, velt::iface::markora::TextParams>) {
        values.push_back(markora_catalog::wireForm(textParams()));
      } else {
        values.push_back(markora_catalog::wireForm(pageNumberSettings()));
      }
    }
    // Damages at least four values apart, none at the first value.
    std::vector<std::size_t> at;
    const std::size_t damages = 1 + pick(3);
    for (std::size_t d = 0; d < damages && count > 8; ++d) {
      const std::size_t index = 1 + pick(count - 2);
      bool near = false;
      for (const std::size_t other : at) {
        near = near || (index + 4 > other && other + 4 > index);
      }
      if (!near) {
        at.push_back(index);
      }
    }
    std::vector<bool> damaged(count, false);
    std::vector<markora_catalog::Bytes> before(count);  // bytes inserted before each value
    for (const std::size_t index : at) {
      markora_catalog::Bytes& value = values[index];
      switch (pick(3)) {
        case 0:  // inserted bytes: the value itself stays whole
          for (std::size_t n = 1 + pick(8); n > 0; --n) {
            before[index].push_back(pick(4) == 0 ? 0xFF : static_cast<unsigned char>(pick(256)));
          }
          break;
        case 1: {  // bytes deleted from inside the value
          const std::size_t from = pick(value.size() - 1);
          const std::size_t n = std::min<std::size_t>(1 + pick(8), value.size() - from - 1);
          value.erase(value.begin() + static_cast<std::ptrdiff_t>(from),
                      value.begin() + static_cast<std::ptrdiff_t>(from + n + 1));
          damaged[index] = true;
          break;
        }
        default:  // cut short: the next value begins where this one's bytes stop
          value.resize(1 + pick(value.size() - 1));
          damaged[index] = true;
          break;
      }
    }
    DamagedCapture result;
    result.type = std::string(markora_catalog::nameOf<T>());
    for (std::size_t i = 0; i < count; ++i) {
      result.bytes.insert(result.bytes.end(), before[i].begin(), before[i].end());
      if (!damaged[i]) {
        result.whole.push_back({result.bytes.size(), values[i].size()});
      }
      result.bytes.insert(result.bytes.end(), values[i].begin(), values[i].end());
    }
    return result;
  }

  // A set of captures of both records, 20 to 1,000 values each.
  std::vector<DamagedCapture> captures(std::size_t how_many) {
    std::vector<DamagedCapture> all;
    for (std::size_t i = 0; i < how_many; ++i) {
      const std::size_t count = 20 + pick(981);
      if (i % 2 == 0) {
        all.push_back(capture<velt::iface::markora::TextParams>(count));
      } else {
        all.push_back(capture<velt::iface::markora::PageNumberSettings>(count));
      }
    }
    return all;
  }

 private:
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  std::string words(std::size_t least, std::size_t most) {
    static const char* const kWords[] = {
        "the",    "quarterly", "report",  "total", "Invoice", "page",        "draft",
        "Name:",  "2024",      "summary", "of",    "and",     "Ørsted",      "Straße",
        "résumé", "item",      "price",   "12.50", "notes",   "Confidential"};
    std::string text;
    for (std::size_t n = least + pick(most - least + 1); n > 0; --n) {
      text += text.empty() ? "" : " ";
      text += kWords[pick(sizeof kWords / sizeof *kWords)];
    }
    return text;
  }

  std::string font() {
    static const char* const kFonts[] = {
        "Arial", "Times New Roman", "Courier", "Helvetica", "Serif", "Sans", "Mono", ""};
    return kFonts[pick(8)];
  }

  velt::iface::markora::Box box() {
    const double x = 10.0 * static_cast<double>(pick(60));
    const double y = 10.0 * static_cast<double>(pick(80));
    return velt::iface::markora::Box(x, y, x + 0.5 * static_cast<double>(pick(400)),
                                     y + 12.0 * static_cast<double>(1 + pick(5)));
  }

  std::mt19937 random_;
};

}  // namespace markora_tool_test

#endif  // MARKORA_TESTS_TOOL_DAMAGED_CAPTURES_H
