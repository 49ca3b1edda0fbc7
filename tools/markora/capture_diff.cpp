#include "capture_diff.h"

#include "capture_reader.h"
#include "capture_type.h"
#include "json_mapping.h"
#include "text_display.h"
#include "wire_walk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <utility>

namespace markora_tool {
namespace {

// The first region whose bytes differ, by its index in both walks; the values' bytes differ.
std::size_t firstDifferingRegion(const CaptureItem& a, const CaptureItem& b) {
  const std::vector<Region>& x = a.walk->regions;
  const std::vector<Region>& y = b.walk->regions;
  const std::size_t count = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (x[i].item != y[i].item || x[i].length != y[i].length ||
        !std::equal(a.bytes + x[i].offset, a.bytes + x[i].offset + x[i].length,
                    b.bytes + y[i].offset)) {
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

bool isValue(const CaptureItem* item) {
  return item != nullptr && item->kind == CaptureItem::Kind::value;
}

}  // namespace

bool diffCaptures(const std::string& type, const Capture& a, const Capture& b, std::ostream& out,
                  std::uint64_t max_length) {
  const CaptureType& compared = captureType(type);
  ReadOptions options;
  options.max_length = max_length;
  CaptureReader reader_a(compared, a.input, options);
  CaptureReader reader_b(compared, b.input, options);
  const WireLayout& layout = reader_a.layout();
  bool differ = false;
  for (std::uint64_t number = 1;; ++number) {
    const CaptureItem* x = reader_a.next();
    const CaptureItem* y = reader_b.next();
    if ((x != nullptr && !isValue(x)) || (y != nullptr && !isValue(y))) {
      // Damage is told as decode tells it.
      for (const auto& [capture, item] : {std::pair<const Capture&, const CaptureItem*>(a, x),
                                          std::pair<const Capture&, const CaptureItem*>(b, y)}) {
        if (item != nullptr && !isValue(item)) {
          out << capture.name << ": " << item->damage.message << '\n';
        }
      }
      return true;
    }
    if (x == nullptr && y == nullptr) {
      return differ;
    }
    if (x == nullptr || y == nullptr) {
      const Capture& longer = x != nullptr ? a : b;
      const Capture& shorter = x != nullptr ? b : a;
      const CaptureItem& first = x != nullptr ? *x : *y;
      out << shorter.name << " ends after " << number - 1 << (number == 2 ? " value" : " values")
          << "; " << longer.name << " has more from #" << number << " at offset " << first.offset
          << " on\n";
      return true;
    }
    if (x->size == y->size && std::equal(x->bytes, x->bytes + x->size, y->bytes)) {
      continue;
    }
    differ = true;
    const std::size_t region = firstDifferingRegion(*x, *y);
    out << compared.name << " #" << number << " differs";
    const std::vector<Region>& regions_a = x->walk->regions;
    const std::vector<Region>& regions_b = y->walk->regions;
    if (region < regions_a.size() && region < regions_b.size()) {
      out << " in " << layout[regions_a[region].item].path << ": offset "
          << x->offset + regions_a[region].offset << " in " << a.name << ", offset "
          << y->offset + regions_b[region].offset << " in " << b.name;
    }
    const std::string text_a = x->value->text();
    const std::string text_b = y->value->text();
    out << '\n' << "  " << a.name << ": ";
    writeEscaped(out, text_a);
    out << '\n' << "  " << b.name << ": ";
    writeEscaped(out, text_b);
    out << '\n';
    if (text_a == text_b && region < regions_a.size() && region < regions_b.size()) {
      const Region& in_a = regions_a[region];
      const Region& in_b = regions_b[region];
      out << sameTextDifference(layout[in_a.item], x->bytes + in_a.offset,
                                static_cast<std::size_t>(in_a.length), y->bytes + in_b.offset,
                                static_cast<std::size_t>(in_b.length), a.name, b.name);
    }
  }
}

}  // namespace markora_tool
