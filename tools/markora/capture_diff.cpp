#include "capture_diff.h"

#include "decoder.h"
#include "json_mapping.h"
#include "type_dispatch.h"
#include "wire_walk.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <utility>

namespace markora_tool {
namespace {

// A capture's next value, or the damage where there is none.
struct Item {
  bool value = false;  // false at damage or at the end
  std::string damage;  // what is wrong, where the value is damaged
  std::uint64_t offset = 0;
  std::size_t size = 0;  // of the value, its bytes the first held
};

// Reads a capture value by value, the bytes of the last value read held until the next.
class CaptureReader {
 public:
  CaptureReader(ByteSource& input, const WireLayout& layout, std::uint64_t max_length)
      : input_(input), layout_(layout), max_length_(max_length) {}

  // The next value; an item without value or damage at the end of the capture.
  Item next() {
    input_.drop(last_size_);
    last_size_ = 0;
    Item item;
    item.offset = input_.base();
    if (!detail::walkNext(input_, 0, layout_, max_length_, walk_)) {
      return item;
    }
    const Region& bad = walk_.regions.empty() ? Region{} : walk_.regions[walk_.bad];
    const std::string& field = layout_[bad.item].path;
    const std::string where = " at offset " + std::to_string(item.offset + bad.offset) + " ";
    const auto left = static_cast<std::size_t>(input_.size() - bad.offset);
    switch (walk_.status) {
      case RegionStatus::bad_length:
        item.damage = "corrupt length prefix: field " + field + where +
                      regionMessage(bad, left, max_length_);
        return item;
      case RegionStatus::truncated:
        item.damage = "input ends after " + std::to_string(input_.size()) + " of at least " +
                      std::to_string(walk_.at_least) + " bytes of value #" +
                      std::to_string(number_ + 1) + " (offset " + std::to_string(item.offset) +
                      "), in field " + field;
        return item;
      default:
        break;
    }
    item.value = true;
    item.size = static_cast<std::size_t>(walk_.consumed);
    last_size_ = item.size;
    ++number_;
    return item;
  }

  const unsigned char* bytes() const { return input_.data(); }
  const Walk& walk() const { return walk_; }

  // The library's Decode of the value last read, held to the walk.
  template <typename T>
  T value() {
    return detail::decodeWhole<T>(input_.data(), last_size_, stream_, context_, number_);
  }

 private:
  HeldInput input_;
  const WireLayout& layout_;
  std::uint64_t max_length_;
  Walk walk_;
  catalog::WireContext context_;
  catalog::Stream stream_ = catalog::streamOf();
  std::size_t last_size_ = 0;
  std::uint64_t number_ = 0;  // values read
};

// The first region whose bytes differ, by its index in both walks; the values' bytes differ.
std::size_t firstDifferingRegion(const CaptureReader& a, const CaptureReader& b) {
  const std::vector<Region>& x = a.walk().regions;
  const std::vector<Region>& y = b.walk().regions;
  const std::size_t count = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (x[i].item != y[i].item || x[i].length != y[i].length ||
        !std::equal(a.bytes() + x[i].offset, a.bytes() + x[i].offset + x[i].length,
                    b.bytes() + y[i].offset)) {
      return i;
    }
  }
  return count;
}

// What differs where two values' text forms are the same, in the item whose bytes differ
// (size_a bytes at a, size_b at b): its presence byte, its NaN's bits (as the JSON form writes
// a NaN), or else its bytes, with a double's shortest form.
std::string sameTextDifference(const WireItem& item, const unsigned char* a, std::size_t size_a,
                               const unsigned char* b, std::size_t size_b,
                               const std::string& name_a, const std::string& name_b) {
  const bool real = item.kind == catalog::WireKind::real && size_a == 8 && size_b == 8;
  const auto realOf = [](const unsigned char* bytes) {
    double value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  };
  std::string what = "the bytes of " + item.path + " differ";
  std::function<std::string(const unsigned char*, std::size_t)> show =
      [&](const unsigned char* bytes, std::size_t size) {
        constexpr std::size_t kShownBytes = 32;
        std::string shown =
            hexBytes(bytes, std::min(size, kShownBytes)) + (size > kShownBytes ? " ..." : "");
        if (real) {
          char digits[32];
          const std::to_chars_result end =
              std::to_chars(digits, digits + sizeof digits, realOf(bytes));
          shown += " (" + std::string(digits, end.ptr) + ")";
        }
        return shown;
      };
  if (item.kind == catalog::WireKind::optional) {
    what = "the presence byte of " + item.path.substr(0, item.path.rfind(' ')) + " differs";
    show = [](const unsigned char* bytes, std::size_t size) { return hexBytes(bytes, size); };
  } else if (real && std::isnan(realOf(a)) && std::isnan(realOf(b))) {
    what = "the bits of the NaN in " + item.path + " differ";
    show = [&](const unsigned char* bytes, std::size_t) {
      std::string json;  // "nan:0x7FF8000000000001", between its quotes
      appendDoubleJson(json, realOf(bytes));
      return json.substr(1, json.size() - 2);
    };
  }
  return "  the text forms are the same; " + what + ": " + show(a, size_a) + " in " + name_a +
         ", " + show(b, size_b) + " in " + name_b + "\n";
}

template <typename T>
bool diffAll(const Capture& a, const Capture& b, std::ostream& out, std::uint64_t max_length) {
  const WireLayout& layout = layoutOf<T>();
  CaptureReader reader_a(a.input, layout, max_length);
  CaptureReader reader_b(b.input, layout, max_length);
  bool differ = false;
  for (std::uint64_t number = 1;; ++number) {
    const Item x = reader_a.next();
    const Item y = reader_b.next();
    if (!x.damage.empty() || !y.damage.empty()) {
      for (const auto& [capture, item] : {std::pair<const Capture&, const Item&>(a, x),
                                          std::pair<const Capture&, const Item&>(b, y)}) {
        if (!item.damage.empty()) {
          out << capture.name << ": damaged at offset " << item.offset << ": " << item.damage
              << '\n';
        }
      }
      return true;
    }
    if (!x.value && !y.value) {
      return differ;
    }
    if (!x.value || !y.value) {
      const Capture& longer = x.value ? a : b;
      const Capture& shorter = x.value ? b : a;
      const Item& first = x.value ? x : y;
      out << shorter.name << " ends after " << number - 1 << (number == 2 ? " value" : " values")
          << "; " << longer.name << " has more from #" << number << " at offset " << first.offset
          << " on\n";
      return true;
    }
    if (x.size == y.size &&
        std::equal(reader_a.bytes(), reader_a.bytes() + x.size, reader_b.bytes())) {
      continue;
    }
    differ = true;
    const T value_a = reader_a.value<T>();
    const T value_b = reader_b.value<T>();
    const std::size_t region = firstDifferingRegion(reader_a, reader_b);
    out << catalog::nameOf<T>() << " #" << number << " differs";
    const std::vector<Region>& regions_a = reader_a.walk().regions;
    const std::vector<Region>& regions_b = reader_b.walk().regions;
    if (region < regions_a.size() && region < regions_b.size()) {
      out << " in " << layout[regions_a[region].item].path << ": offset "
          << x.offset + regions_a[region].offset << " in " << a.name << ", offset "
          << y.offset + regions_b[region].offset << " in " << b.name;
    }
    const std::string text_a = mk::ToString(value_a);
    const std::string text_b = mk::ToString(value_b);
    out << '\n' << "  " << a.name << ": ";
    writeEscaped(out, text_a);
    out << '\n' << "  " << b.name << ": ";
    writeEscaped(out, text_b);
    out << '\n';
    if (text_a == text_b && region < regions_a.size() && region < regions_b.size()) {
      const Region& in_a = regions_a[region];
      const Region& in_b = regions_b[region];
      out << sameTextDifference(layout[in_a.item], reader_a.bytes() + in_a.offset,
                                static_cast<std::size_t>(in_a.length),
                                reader_b.bytes() + in_b.offset,
                                static_cast<std::size_t>(in_b.length), a.name, b.name);
    }
  }
}

}  // namespace

bool diffCaptures(const std::string& type, const Capture& a, const Capture& b, std::ostream& out,
                  std::uint64_t max_length) {
  bool differ = false;
  visitType(type, [&](auto tag) {
    differ = diffAll<typename decltype(tag)::type>(a, b, out, max_length);
  });
  return differ;
}

}  // namespace markora_tool
