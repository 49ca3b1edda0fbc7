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
  // Values whose damage left them whole at their own offset and size, which no reader can
  // tell from whole ones: a value printed there counts neither way.
  std::vector<TrueValue> unseen;
};

// What a transport does to one value.
enum class ValueDamage {
  inserted,        // bytes before it; the value itself stays whole
  deleted,         // bytes taken from inside it
  cut,             // its end lost, the next value beginning where its bytes stop
  overwritten,     // bytes inside it changed, its size kept
  prefix_smaller,  // a string's length prefix one less
  prefix_larger,   // a string's length prefix larger, within the default --max-length
};

// The captures of the recovery figures, each a set of both records.
enum class CaptureSet {
  short_exchange,  // 2 to 8 values, one damaged by 1 to 4 bytes inserted, deleted, overwritten
  long_capture,    // 20 to 1,000 values, one to three damaged at least four values apart
  every_third,     // 200 values, every third damaged: inserted, deleted, cut, a prefix changed
  every_second,    // the same, every second value
  length_prefix,   // as long_capture, each damage a length prefix smaller by one or larger
  two_types,       // a capture of one type, then one of the other, read as the second
};

class CaptureGenerator {
 public:
  explicit CaptureGenerator(std::uint32_t seed) : random_(seed) {}

  // Records of the kind a program sends: texts of words, fonts from a short list, boxes of
  // round numbers, optionals present and absent.
  velt::iface::markora::TextParams textParams() {
    namespace mk = velt::iface::markora;
    // Each pick in turn: the order in which a call's arguments are made is the compiler's.
    std::string text = words(1, 8);
    const mk::Box where = box();
    const auto vertical = static_cast<mk::VerticalAlignment>(pick(3));
    const auto horizontal = static_cast<mk::HorizontalAlignment>(pick(3));
    std::string font_name = font();
    const auto size = static_cast<int>(6 + 2 * pick(10));
    return mk::TextParams(text, where, vertical, horizontal, font_name, size);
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
    const auto number = static_cast<int>(pick(500));
    const auto location = static_cast<mk::PageNumberLocation>(pick(6));
    const char* const prefix = kPrefixes[pick(5)];
    const char* const suffix = kSuffixes[pick(4)];
    return mk::PageNumberSettings(number, location, prefix, suffix, font_name, size);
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

  // The captures of a set, how_many of them, the two records in turn.
  std::vector<DamagedCapture> captures(CaptureSet set, std::size_t how_many) {
    static constexpr ValueDamage kShort[] = {ValueDamage::inserted, ValueDamage::deleted,
                                             ValueDamage::overwritten};
    static constexpr ValueDamage kMixed[] = {ValueDamage::inserted, ValueDamage::deleted,
                                             ValueDamage::cut, ValueDamage::prefix_smaller,
                                             ValueDamage::prefix_larger};
    static constexpr ValueDamage kPrefix[] = {ValueDamage::prefix_smaller,
                                              ValueDamage::prefix_larger};
    std::vector<DamagedCapture> all;
    for (std::size_t i = 0; i < how_many; ++i) {
      const bool text = i % 2 == 0;
      std::vector<Damaged> values;
      switch (set) {
        case CaptureSet::long_capture:
          all.push_back(text
                            ? capture<velt::iface::markora::TextParams>(20 + pick(981))
                            : capture<velt::iface::markora::PageNumberSettings>(20 + pick(981)));
          continue;
        case CaptureSet::short_exchange: {
          values = fresh(text, 2 + pick(7));
          const std::size_t index = pick(values.size());
          damage(values[index], kShort[pick(3)], 4);
          break;
        }
        case CaptureSet::every_third:
        case CaptureSet::every_second: {
          const std::size_t every = set == CaptureSet::every_third ? 3 : 2;
          values = fresh(text, 200);
          for (std::size_t v = 1; v < values.size(); v += every) {
            damage(values[v], kMixed[pick(5)], 8);
          }
          break;
        }
        case CaptureSet::length_prefix: {
          values = fresh(text, 20 + pick(981));
          for (std::size_t v = 1 + pick(8); v < values.size(); v += 4 + pick(200)) {
            damage(values[v], kPrefix[pick(2)], 8);
          }
          break;
        }
        case CaptureSet::two_types: {
          // The other type's values come first or last; only the type read's are whole.
          std::vector<Damaged> other = fresh(!text, 10 + pick(91));
          for (Damaged& value : other) {
            value.state = Damaged::lost;
          }
          values = fresh(text, 20 + pick(181));
          values.insert(pick(2) == 0 ? values.begin() : values.end(), other.begin(),
                        other.end());
          break;
        }
      }
      all.push_back(assemble(text, values));
    }
    return all;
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
  // One value's wire form, the bytes inserted before it, and what damage left of it.
  struct Damaged {
    markora_catalog::Bytes before;
    markora_catalog::Bytes value;
    bool text = false;  // a TextParams, or a PageNumberSettings
    enum { whole, unseen, lost } state = whole;
  };

  std::vector<Damaged> fresh(bool text, std::size_t count) {
    std::vector<Damaged> values(count);
    for (Damaged& each : values) {
      each.text = text;
      each.value = text ? markora_catalog::wireForm(textParams())
                        : markora_catalog::wireForm(pageNumberSettings());
    }
    return values;
  }

  DamagedCapture assemble(bool text, const std::vector<Damaged>& values) {
    DamagedCapture result;
    result.type = text ? "TextParams" : "PageNumberSettings";
    for (const Damaged& each : values) {
      result.bytes.insert(result.bytes.end(), each.before.begin(), each.before.end());
      const TrueValue at{result.bytes.size(), each.value.size()};
      if (each.state == Damaged::whole) {
        result.whole.push_back(at);
      } else if (each.state == Damaged::unseen) {
        result.unseen.push_back(at);
      }
      result.bytes.insert(result.bytes.end(), each.value.begin(), each.value.end());
    }
    return result;
  }

  // The offsets of two of a value's string length prefixes: a TextParams' text and font, a
  // PageNumberSettings' prefix (after two ints) and suffix.
  static std::vector<std::size_t> prefixesOf(const markora_catalog::Bytes& value, bool text) {
    const std::size_t first = text ? 0 : 8;
    const std::size_t after =
        first + 4 + markora_catalog::loadLittleEndian32(value.data() + first);
    // A TextParams' font after its box of four doubles and two enumerations.
    return {first, text ? after + 40 : after};
  }

  // n bytes (1 to most) of damage of kind to value.
  void damage(Damaged& value, ValueDamage kind, std::size_t most) {
    markora_catalog::Bytes& bytes = value.value;
    const std::size_t n = 1 + pick(most);
    switch (kind) {
      case ValueDamage::inserted:
        for (std::size_t k = n; k > 0; --k) {
          value.before.push_back(pick(4) == 0 ? 0xFF : static_cast<unsigned char>(pick(256)));
        }
        return;
      case ValueDamage::deleted: {
        const std::size_t from = pick(bytes.size() - 1);
        const std::size_t count = std::min(n, bytes.size() - from - 1);
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                    bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
        value.state = Damaged::lost;
        return;
      }
      case ValueDamage::cut:
        bytes.resize(1 + pick(bytes.size() - 1));
        value.state = Damaged::lost;
        return;
      case ValueDamage::overwritten: {
        const std::size_t from = pick(bytes.size());
        for (std::size_t k = from; k < std::min(bytes.size(), from + n); ++k) {
          bytes[k] = static_cast<unsigned char>(pick(256));
        }
        value.state = Damaged::unseen;
        return;
      }
      case ValueDamage::prefix_smaller:
      case ValueDamage::prefix_larger: {
        const std::vector<std::size_t> prefixes = prefixesOf(bytes, value.text);
        const std::size_t at = prefixes[pick(prefixes.size())];
        std::uint32_t says = markora_catalog::loadLittleEndian32(bytes.data() + at);
        if (kind == ValueDamage::prefix_smaller) {
          says = says == 0 ? 1 : says - 1;  // an empty string's can only grow
        } else {
          says += 1 + static_cast<std::uint32_t>(pick(1 << 16));
        }
        for (int k = 0; k < 4; ++k) {
          bytes[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(says >> (8 * k));
        }
        value.state = Damaged::lost;
        return;
      }
    }
  }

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
    const double width = 0.5 * static_cast<double>(pick(400));
    const double height = 12.0 * static_cast<double>(1 + pick(5));
    return velt::iface::markora::Box(x, y, x + width, y + height);
  }

  std::mt19937 random_;
};

}  // namespace markora_tool_test

#endif  // MARKORA_TESTS_TOOL_DAMAGED_CAPTURES_H
