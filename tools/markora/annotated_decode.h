// The annotated view of a value: the walk of its wire form (wire_walk.h) with each field's
// bytes and what it decodes to, presence bytes included. Where the bytes end inside the value,
// it tells which field they end in and how many bytes the value needs at least. Each field is
// read with the runtime's and the enumerations' marshallers that the library's own Decode
// uses, and a test holds the walk to that Decode: same value, same bytes consumed, same point
// of failure.
#ifndef MARKORA_TOOL_ANNOTATED_DECODE_H
#define MARKORA_TOOL_ANNOTATED_DECODE_H

#include "text_display.h"
#include "wire_walk.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace markora_tool {

namespace catalog = markora_catalog;
namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;
using catalog::Bytes;

// The bytes of a field that its annotation keeps, for a line of hex: a string may be long.
constexpr std::size_t kFieldBytesKept = 32;

// One item of a wire form.
struct WireField {
  std::string name;        // the text form's label; nested as text_box.min_x
  std::size_t offset = 0;  // of its first byte, from the first byte walked
  std::size_t size = 0;    // its bytes: all of them, or those there are where the input ends
  Bytes bytes;             // the first of them, kFieldBytesKept at most
  std::optional<std::uint64_t> length;  // what its length prefix says, when that is there whole
  std::string value;  // decoded and escaped for a terminal; empty where the input ends
};

// A length prefix that is there whole and says more bytes than follow it.
struct LengthPrefix {
  std::uint64_t says = 0;
  std::size_t left_after = 0;
};

// Where the bytes end inside a value. Counts are 64-bit: a length prefix may say 4 GiB.
struct Shortfall {
  std::string field;        // the field the bytes end in
  std::size_t offset = 0;   // of that field
  std::uint64_t needs = 0;  // bytes the field needs: its size, or its prefix and what it says
  std::size_t left = 0;     // bytes there from the field's offset on
  std::optional<LengthPrefix> length_prefix;
  // Bytes the value needs at least: the fields before, this field, and the smallest wire form
  // of every field after it (an optional field as absent).
  std::uint64_t at_least = 0;
};

struct Annotation {
  std::vector<WireField> fields;  // in wire order; the last one is short when shortfall is set
  std::size_t consumed = 0;       // bytes taken by the whole fields
  std::optional<Shortfall> shortfall;
};

template <typename T>
struct AnnotatedValue {
  Annotation annotation;
  std::optional<T> value;  // the decoded value, when the bytes hold all of it
};

// Builds into annotation (its storage reused) the fields of walk, the walk of size bytes at
// data: each region's bytes and shown value, and where the bytes end, the shortfall.
class Annotator {
 public:
  Annotator();
  Annotator(const Annotator&) = delete;
  Annotator& operator=(const Annotator&) = delete;

  // The annotation lives until the next call.
  const Annotation& annotate(const Walk& walk, const WireLayout& layout,
                             const unsigned char* data, std::size_t size);

 private:
  void show(std::string& shown, const WireItem& item, const unsigned char* bytes,
            std::size_t size);

  Annotation annotation_;
  std::shared_ptr<tx::ByteStream> stream_;
  catalog::WireContext context_;
  LibraryText values_;
};

// Walks one value of type T from the first of size bytes at data, any length allowed; bytes
// after it are left. The value is the library's Decode of the bytes the walk found whole.
template <typename T>
AnnotatedValue<T> annotateValue(const unsigned char* data, std::size_t size) {
  Walk walk;
  walkValue(layoutOf<T>(), data, size, std::numeric_limits<std::uint32_t>::max(), walk);
  Annotator annotator;
  AnnotatedValue<T> result{annotator.annotate(walk, layoutOf<T>(), data, size), std::nullopt};
  if (!result.annotation.shortfall) {
    const catalog::Stream stream = catalog::streamOf(
        Bytes(data, data + static_cast<std::ptrdiff_t>(result.annotation.consumed)));
    result.value = catalog::Wire<T>::decode(stream, catalog::WireContext());
  }
  return result;
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_ANNOTATED_DECODE_H
