#include "annotated_decode.h"

#include "text_display.h"

#include <algorithm>
#include <utility>

namespace markora_tool::detail {
namespace {

std::size_t sizeOf(int wire_size) { return static_cast<std::size_t>(wire_size); }

struct Needs {
  std::uint64_t bytes;
  std::optional<LengthPrefix> length_prefix;
};

// The runtime's StringMarshaller puts a 4-byte length, least significant first, before the
// bytes (tarnex.h). Where the bytes are short, that length tells how many the field needs.
Needs stringNeeds(const unsigned char* at, std::size_t left, std::size_t prefix) {
  if (left < prefix) {
    return Needs{prefix, std::nullopt};
  }
  const std::uint64_t length = catalog::loadLittleEndian32(at);
  return Needs{prefix + length, LengthPrefix{length, left - prefix}};
}

constexpr bool kLengthPrefixed = true;

}  // namespace

FieldReader::FieldReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

int FieldReader::readInt(const std::string& name) {
  int value = 0;
  note(name, sizeOf(tx::IntMarshaller::SizeOf(0)), false, [&] {
    value = tx::IntMarshaller::Decode(stream_, context_.handler);
    return mk::ToString(value);
  });
  return value;
}

double FieldReader::readDouble(const std::string& name) {
  double value = 0;
  note(name, sizeOf(tx::DoubleMarshaller::SizeOf(0.0)), false, [&] {
    value = tx::DoubleMarshaller::Decode(stream_, context_.handler);
    return mk::ToString(value);
  });
  return value;
}

std::string FieldReader::readString(const std::string& name) {
  std::string value;
  note(name, sizeOf(tx::StringMarshaller::SizeOf(std::string())), kLengthPrefixed, [&] {
    value = tx::StringMarshaller::Decode(stream_, context_.handler);
    return quoted(value);
  });
  return value;
}

bool FieldReader::readPresence(const std::string& name) {
  bool present = false;
  note(name, 1, false, [&] {
    const unsigned char byte = *stream_->Read(1);
    present = byte != 0;
    // The library takes any byte but 00 for present, and writes 01.
    return std::string(byte > 1 ? "present, not canonical" : present ? "present" : "absent");
  });
  return present;
}

Annotation FieldReader::finish() && {
  if (annotation_.shortfall) {
    annotation_.shortfall->at_least = at_least_;
  }
  return std::move(annotation_);
}

void FieldReader::note(const std::string& name, std::size_t smallest, bool length_prefixed,
                       const std::function<std::string()>& decode) {
  if (annotation_.shortfall) {
    at_least_ += smallest;
    return;
  }
  const std::size_t offset = next_;
  const std::size_t left = size_ - offset;
  const unsigned char* first = data_ + offset;
  const auto kept = [&](std::size_t size) {
    return Bytes(first, first + std::min(size, kFieldBytesKept));
  };
  // The field's bytes: its fixed size, or its length prefix and what that says, as far as
  // the bytes go. Bounds by subtraction: a prefix may say 4 GiB.
  std::size_t window = std::min(left, smallest);
  std::optional<std::uint64_t> length;
  if (length_prefixed && left >= smallest) {
    length = catalog::loadLittleEndian32(first);
    window = *length > left - smallest ? left : smallest + static_cast<std::size_t>(*length);
  }
  stream_ = catalog::streamOf(Bytes(first, first + window));
  try {
    std::string shown = decode();
    const std::size_t size = window - stream_->Remaining();
    annotation_.fields.push_back(
        WireField{name, offset, size, kept(size), length, std::move(shown)});
    next_ = offset + size;
    annotation_.consumed = next_;
    at_least_ = next_;
  } catch (const tx::StreamError&) {
    // A failed read of the runtime consumes nothing: the field's bytes start at offset.
    const Needs field_needs = length_prefixed ? stringNeeds(first, left, smallest)
                                              : Needs{smallest, std::nullopt};
    annotation_.fields.push_back(WireField{name, offset, left, kept(left), length, std::string()});
    annotation_.shortfall =
        Shortfall{name, offset, field_needs.bytes, left, field_needs.length_prefix, 0};
    at_least_ = offset + field_needs.bytes;
  }
  stream_.reset();
}

}  // namespace markora_tool::detail
