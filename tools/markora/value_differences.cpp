/*
 * Tells how two values differ by comparing their wire bytes, not their decoded contents.
 * differingFields pairs the annotated fields by name, so it can report fields that one side lacks,
 * while firstDifferingRegion pairs the walks' regions by position and stops at the first mismatch.
 * sameTextDifference then words one such item for the report, in a form chosen by the item's kind
 * and bytes.
 */
#include "value_differences.h"

#include "json_mapping.h"
#include "text_display.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

namespace markora_tool {

std::vector<FieldDifference> PairAnnotator::differingFields(const WireLayout& layout,
                                                            const CaptureItem& a,
                                                            const CaptureItem& b) {
  // A value's bytes are held whole, so their count fits in memory's sizes.
  const Annotation& x = a_.annotate(*a.walk, layout, a.bytes, static_cast<std::size_t>(a.size));
  // b has an annotator of its own, so that x, held by reference, is still intact while y is made.
  const Annotation& y = b_.annotate(*b.walk, layout, b.bytes, static_cast<std::size_t>(b.size));
  std::vector<FieldDifference> differences;
  // Matched by name because an absent optional field shifts the index of the fields after it.
  const auto find = [](const Annotation& in, const std::string& name) -> const WireField* {
    for (const WireField& field : in.fields) {
      if (field.name == name) {
        return &field;
      }
    }
    return nullptr;
  };
  for (const WireField& field : x.fields) {
    const WireField* other = find(y, field.name);
    // The sizes are compared first: std::equal is given no end for b's bytes, so it relies on both
    // runs being equally long.
    if (other == nullptr || other->size != field.size ||
        !std::equal(a.bytes + field.offset, a.bytes + field.offset + field.size,
                    b.bytes + other->offset)) {
      differences.push_back({&field, other});
    }
  }
  for (const WireField& field : y.fields) {
    if (find(x, field.name) == nullptr) {
      differences.push_back({nullptr, &field});
    }
  }
  return differences;
}

// Position is enough to pair regions: where an optional is present in one value only, the presence
// bytes 00 and 01 already differ at the same index, before later items fall out of step. When no
// shared region differs, the result is the shorter walk's size, which is no valid index there.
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

std::string sameTextDifference(const WireItem& item, const unsigned char* a, std::size_t size_a,
                               const unsigned char* b, std::size_t size_b,
                               const std::string& name_a, const std::string& name_b) {
  // Both sizes must be 8, since realOf copies a whole double from each side.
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
        // The shortest form tells 0 from -0, and at 24 characters at most it fits in digits.
        if (real) {
          char digits[32];
          const std::to_chars_result end =
              std::to_chars(digits, digits + sizeof digits, realOf(bytes));
          shown += " (" + std::string(digits, end.ptr) + ")";
        }
        return shown;
      };
  if (item.kind == catalog::WireKind::optional) {
    // Cuts the label after the last space: "font presence" gives "font".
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

}  // namespace markora_tool
