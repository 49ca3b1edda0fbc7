/*
 * Finds a catalog type by name in a table built at the first lookup and kept from then on. Each
 * entry can make a holder that owns its stream, context and value. A caller decodes bytes into the
 * holder first, then has it print that value as text or JSON.
 */
#include "capture_type.h"

#include "type_dispatch.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <algorithm>
#include <optional>

namespace markora_tool {
namespace {

template <typename T>
class DecodedValueOf final : public DecodedValue {
 public:
  bool decode(const unsigned char* bytes, std::size_t size) override {
    // A decode that threw or stopped short may leave bytes behind, which would otherwise be read
    // ahead of this value's.
    stream_->Clear();
    if (size != 0) {
      std::copy(bytes, bytes + size, stream_->Append(size));
    }
    try {
      value_ = catalog::Wire<T>::decode(stream_, context_);
      // Bytes left over fail the decode too: a 12-byte value handed 13 bytes gives false, though
      // value_ is already set.
      return stream_->Remaining() == 0;
    } catch (const velt::proglibs::tarnex::StreamError&) {
      return false;
    }
  }
  std::string text() const override { return velt::iface::markora::ToString(*value_); }
  void appendJson(std::string& out, std::uint64_t number, std::uint64_t offset,
                  std::uint64_t size, const std::vector<NonCanonicalByte>& noncanonical,
                  std::string_view suspect) const override {
    appendValueJson(out, *value_, number, offset, size, noncanonical, suspect);
  }

 private:
  catalog::Stream stream_ = catalog::streamOf();
  catalog::WireContext context_;
  std::optional<T> value_;
};

std::vector<CaptureType> makeTable() {
  std::vector<CaptureType> table;
  catalog::forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    table.push_back(CaptureType{catalog::nameOf<T>(), &layoutOf<T>(), [] {
                                  return std::unique_ptr<DecodedValue>(new DecodedValueOf<T>);
                                }});
  });
  return table;
}

}  // namespace

const CaptureType& captureType(std::string_view name) {
  // Never changed once built, so the references returned stay valid for readers to keep.
  static const std::vector<CaptureType> table = makeTable();
  for (const CaptureType& type : table) {
    if (type.name == name) {
      return type;
    }
  }
  throw unknownType(name);
}

}  // namespace markora_tool
