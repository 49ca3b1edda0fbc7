#include "annotated_decode.h"

#include "text_display.h"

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

FieldReader::FieldReader(const unsigned char* data, std::size_t size)
    : stream_(catalog::streamOf(Bytes(data, data + size))), size_(size) {}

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
    present = *stream_->Read(1) != 0;
    return std::string(present ? "present" : "absent");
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
  const std::size_t offset = size_ - stream_->Remaining();
  const unsigned char* first = stream_->Bytes().data();
  try {
    std::string shown = decode();
    const std::size_t end = size_ - stream_->Remaining();
    annotation_.fields.push_back(
        WireField{name, offset, Bytes(first + offset, first + end), std::move(shown)});
    annotation_.consumed = end;
    at_least_ = end;
  } catch (const tx::StreamError&) {
    // A failed read of the runtime consumes nothing: the field's bytes start at offset.
    const std::size_t left = size_ - offset;
    const Needs field_needs = length_prefixed ? stringNeeds(first + offset, left, smallest)
                                              : Needs{smallest, std::nullopt};
    annotation_.fields.push_back(
        WireField{name, offset, Bytes(first + offset, first + size_), std::string()});
    annotation_.shortfall =
        Shortfall{name, offset, field_needs.bytes, left, field_needs.length_prefix, 0};
    at_least_ = offset + field_needs.bytes;
  }
}

}  // namespace markora_tool::detail
