/*
 * Compares two captures of one type in lockstep, taking the next value from each and matching
 * their wire bytes. Each capture has a reader that buffers input, walks one value field by field
 * to learn its extent, then decodes the same bytes with the library and holds both results to each
 * other. The comparison loop reports differing values and goes on, but stops at damage or where
 * either capture ends. The type's name, known only at run time, picks the template instance that
 * does all this.
 */
#include "capture_diff.h"

#include "annotated_decode.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <utility>

namespace markora_tool {
namespace {

// Serves twice: as the size of one read, and as the least number of finished bytes worth dropping
// from the buffer.
constexpr std::size_t kReadSize = 64 * 1024;

// A capture's next value, or the damage where there is none.
template <typename T>
struct Item {
  std::optional<T> value;  // nothing at damage or at the end
  std::string damage;      // what is wrong, where the value is damaged
  std::uint64_t offset = 0;
  Bytes bytes;  // the value's wire form
  Annotation annotation;
};

// Keeps the source by reference, so the source must outlive the reader. The offset of the next
// value in the capture is base_ + position_, a sum that compact() leaves unchanged.
template <typename T>
class CaptureReader {
 public:
  CaptureReader(ByteSource& input, std::uint64_t max_length)
      : input_(input), max_length_(max_length), chunk_(kReadSize) {}

  // The next value; an item without value or damage at the end of the capture.
  Item<T> next() {
    // Each pass walks the value anew from its first byte; a pass that runs short adds a chunk and
    // starts over.
    for (;;) {
      const std::size_t left = held_.size() - position_;
      Item<T> item;
      item.offset = base_ + position_;
      // Input that stops exactly between two values is a normal end; only a stop inside a value
      // becomes damage further down.
      if (left == 0 && !readMore()) {
        return item;
      }
      // Taken after readMore(), whose insert may move the buffer and leave an earlier pointer
      // dangling.
      const unsigned char* first = held_.data() + position_;
      const std::size_t available = held_.size() - position_;
      item.annotation = annotateValue<T>(first, available).annotation;
      // Checked before the shortfall, so that a corrupt prefix is told at once instead of
      // buffering the input in search of the bytes it claims. A prefix equal to the limit passes:
      // with 100, 100 is accepted and 101 is damage.
      for (const WireField& field : item.annotation.fields) {
        if (field.length && *field.length > max_length_) {
          item.damage = "corrupt length prefix: field " + field.name + " at offset " +
                        std::to_string(item.offset + field.offset) + " says " +
                        std::to_string(*field.length) + " bytes, beyond --max-length " +
                        std::to_string(max_length_);
          return item;
        }
      }
      if (item.annotation.shortfall) {
        if (readMore()) {
          continue;
        }
        // The failed read added nothing, so available still counts what is held of this value.
        const Shortfall& shortfall = *item.annotation.shortfall;
        item.damage = "input ends after " + std::to_string(available) + " of at least " +
                      std::to_string(shortfall.at_least) + " bytes of value #" +
                      std::to_string(number_ + 1) + " (offset " + std::to_string(item.offset) +
                      "), in field " + shortfall.field;
        return item;
      }
      // The value as the library's Decode reads it, held to the walk.
      item.bytes.assign(first, first + item.annotation.consumed);
      const catalog::Stream stream = catalog::streamOf(item.bytes);
      try {
        item.value = catalog::Wire<T>::decode(stream, context_);
      } catch (const tx::StreamError&) {
        item.value.reset();
      }
      // Leftover bytes mean the library consumed less than the walk did, a failed decode that it
      // needed more or rejected them; either is a fault of the tool, not damage in the capture.
      if (!item.value || stream->Remaining() != 0) {
        throw ToolError(kExitInternal, "the annotated decode of value #" +
                                           std::to_string(number_ + 1) +
                                           " disagrees with the library's Decode");
      }
      position_ += item.bytes.size();
      ++number_;
      compact();
      return item;
    }
  }

 private:
  bool readMore() {
    // Once a read has returned nothing, the source is not asked again.
    if (ended_) {
      return false;
    }
    const std::size_t got = input_.readSome(chunk_.data(), chunk_.size());
    if (got == 0) {
      ended_ = true;
      return false;
    }
    held_.insert(held_.end(), chunk_.data(), chunk_.data() + got);
    return true;
  }

  // Drops the bytes of values read once they are most of what is held.
  void compact() {
    // Waiting until at least half is finished means an erase moves no more bytes than it drops.
    // With 65536 finished of 131072 held, the rest moves to the front and base_ grows by 65536;
    // with 140000 held, nothing happens yet.
    if (position_ >= kReadSize && position_ * 2 >= held_.size()) {
      held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(position_));
      base_ += position_;
      position_ = 0;
    }
  }

  ByteSource& input_;
  std::uint64_t max_length_;
  catalog::WireContext context_;
  Bytes chunk_;
  Bytes held_;
  std::size_t position_ = 0;  // of the next value in held_
  std::uint64_t base_ = 0;    // the offset of held_'s first byte in the capture
  std::uint64_t number_ = 0;  // values read
  bool ended_ = false;
};

// The first field whose bytes differ, by its index in both walks; the values' bytes differ.
std::size_t firstDifferingField(const Annotation& a, const Bytes& a_bytes, const Annotation& b,
                                const Bytes& b_bytes) {
  const std::size_t count = std::min(a.fields.size(), b.fields.size());
  for (std::size_t i = 0; i < count; ++i) {
    const WireField& x = a.fields[i];
    const WireField& y = b.fields[i];
    // Sizes are compared first, so std::equal cannot run past the second value's field. Each side
    // uses its own offset, counted from its value's start.
    if (x.name != y.name || x.size != y.size ||
        !std::equal(a_bytes.begin() + static_cast<std::ptrdiff_t>(x.offset),
                    a_bytes.begin() + static_cast<std::ptrdiff_t>(x.offset + x.size),
                    b_bytes.begin() + static_cast<std::ptrdiff_t>(y.offset))) {
      return i;
    }
  }
  // No shared field differs; the index is then out of range for at least one walk, and the caller
  // names no field.
  return count;
}

// Returns true as soon as the captures part for good, otherwise whether any pair differed on the
// way to a common end.
template <typename T>
bool diffAll(const Capture& a, const Capture& b, std::ostream& out, std::uint64_t max_length) {
  CaptureReader<T> reader_a(a.input, max_length);
  CaptureReader<T> reader_b(b.input, max_length);
  bool differ = false;
  for (std::uint64_t number = 1;; ++number) {
    const Item<T> x = reader_a.next();
    const Item<T> y = reader_b.next();
    const bool x_value = x.value.has_value();
    const bool y_value = y.value.has_value();
    // Tested before the ends, because a damaged item has no value either and would pass for the
    // end of its capture.
    if (!x.damage.empty() || !y.damage.empty()) {
      for (const auto& [capture, item] : {std::pair<const Capture&, const Item<T>&>(a, x),
                                          std::pair<const Capture&, const Item<T>&>(b, y)}) {
        if (!item.damage.empty()) {
          out << capture.name << ": damaged at offset " << item.offset << ": " << item.damage
              << '\n';
        }
      }
      return true;
    }
    if (!x_value && !y_value) {
      return differ;
    }
    // The shorter capture gave number - 1 values: if it has none at number 2, it ends after 1
    // value.
    if (!x_value || !y_value) {
      const Capture& longer = x_value ? a : b;
      const Capture& shorter = x_value ? b : a;
      const Item<T>& first = x_value ? x : y;
      out << shorter.name << " ends after " << number - 1 << (number == 2 ? " value" : " values")
          << "; " << longer.name << " has more from #" << number << " at offset " << first.offset
          << " on\n";
      return true;
    }
    // Wire bytes decide, not decoded values: presence bytes 01 and 02 both read as present, yet
    // count as a difference.
    if (x.bytes == y.bytes) {
      continue;
    }
    differ = true;
    const std::size_t field = firstDifferingField(x.annotation, x.bytes, y.annotation, y.bytes);
    out << catalog::nameOf<T>() << " #" << number << " differs";
    if (field < x.annotation.fields.size() && field < y.annotation.fields.size()) {
      out << " in " << x.annotation.fields[field].name << ": offset "
          << x.offset + x.annotation.fields[field].offset << " in " << a.name << ", offset "
          << y.offset + y.annotation.fields[field].offset << " in " << b.name;
    }
    out << '\n' << "  " << a.name << ": ";
    writeEscaped(out, mk::ToString(*x.value));
    out << '\n' << "  " << b.name << ": ";
    writeEscaped(out, mk::ToString(*y.value));
    out << '\n';
  }
}

}  // namespace

bool diffCaptures(const std::string& type, const Capture& a, const Capture& b, std::ostream& out,
                  std::uint64_t max_length) {
  bool differ = false;
  // The visitor runs only for a name the catalog has, so differ means something only when known is
  // true.
  const bool known = catalog::visitTypeNamed(type, [&](auto tag) {
    differ = diffAll<typename decltype(tag)::type>(a, b, out, max_length);
  });
  if (!known) {
    throw UsageError("unknown type '" + escapeControls(type) + "'; the types are " +
                     catalog::typeNames());
  }
  return differ;
}

}  // namespace markora_tool
