#include "capture_diff.h"

#include "capture_reader.h"
#include "capture_type.h"
#include "text_display.h"
#include "wire_walk.h"

#include <algorithm>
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
    out << '\n' << "  " << a.name << ": ";
    writeEscaped(out, x->value->text());
    out << '\n' << "  " << b.name << ": ";
    writeEscaped(out, y->value->text());
    out << '\n';
  }
}

}  // namespace markora_tool
