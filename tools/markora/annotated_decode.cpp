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

FieldReader::FieldReader() : stream_(catalog::streamOf()) {}

void FieldReader::start(const unsigned char* data, std::size_t size) {
  data_ = data;
  size_ = size;
  next_ = 0;
  used_ = 0;
  annotation_.consumed = 0;
  annotation_.shortfall.reset();
  at_least_ = 0;
}

int FieldReader::readInt(std::string_view prefix, std::string_view label) {
  int value = 0;
  note(prefix, label, {}, sizeOf(tx::IntMarshaller::SizeOf(0)), false, [&](std::string& shown) {
    value = tx::IntMarshaller::Decode(stream_, context_.handler);
    values_.append(shown, value);
  });
  return value;
}

double FieldReader::readDouble(std::string_view prefix, std::string_view label) {
  double value = 0;
  note(prefix, label, {}, sizeOf(tx::DoubleMarshaller::SizeOf(0.0)), false,
       [&](std::string& shown) {
         value = tx::DoubleMarshaller::Decode(stream_, context_.handler);
         values_.append(shown, value);
       });
  return value;
}

std::string FieldReader::readString(std::string_view prefix, std::string_view label) {
  std::string value;
  note(prefix, label, {}, sizeOf(tx::StringMarshaller::SizeOf(std::string())), kLengthPrefixed,
       [&](std::string& shown) {
         value = tx::StringMarshaller::Decode(stream_, context_.handler);
         appendQuoted(shown, value);
       });
  return value;
}

bool FieldReader::readPresence(std::string_view prefix, std::string_view label) {
  bool present = false;
  note(prefix, label, " presence", 1, false, [&](std::string& shown) {
    const unsigned char byte = *stream_->Read(1);
    present = byte != 0;
    // The library takes any byte but 00 for present, and writes 01.
    shown += byte > 1 ? "present, not canonical" : present ? "present" : "absent";
  });
  return present;
}

const Annotation& FieldReader::finish() {
  // Fields an earlier walk had beyond this one's go; a value of the same shape keeps them all.
  annotation_.fields.resize(used_);
  if (annotation_.shortfall) {
    annotation_.shortfall->at_least = at_least_;
  }
  return annotation_;
}

WireField& FieldReader::nextField(std::string_view prefix, std::string_view label,
                                  std::string_view suffix, std::size_t offset) {
  if (used_ == annotation_.fields.size()) {
    annotation_.fields.emplace_back();
  }
  WireField& field = annotation_.fields[used_++];
  // A value of the shape of the one before has the same names: they are compared, not copied.
  std::string& name = field.name;
  const bool same = name.size() == prefix.size() + label.size() + suffix.size() &&
                    name.compare(0, prefix.size(), prefix) == 0 &&
                    name.compare(prefix.size(), label.size(), label) == 0 &&
                    name.compare(prefix.size() + label.size(), suffix.size(), suffix) == 0;
  if (!same) {
    name.assign(prefix).append(label).append(suffix);
  }
  field.offset = offset;
  field.value.clear();
  return field;
}

std::size_t FieldReader::fieldWindow(WireField& field, std::size_t smallest,
                                     bool length_prefixed) {
  const std::size_t left = size_ - field.offset;
  const unsigned char* first = data_ + field.offset;
  // Bounds by subtraction: a prefix may say 4 GiB.
  std::size_t window = std::min(left, smallest);
  field.length.reset();
  if (length_prefixed && left >= smallest) {
    field.length = catalog::loadLittleEndian32(first);
    window = *field.length > left - smallest
                 ? left
                 : smallest + static_cast<std::size_t>(*field.length);
  }
  stream_->Clear();
  if (window != 0) {
    std::copy(first, first + window, stream_->Append(window));
  }
  return window;
}

void FieldReader::noteWhole(WireField& field, std::size_t window) {
  const unsigned char* first = data_ + field.offset;
  field.size = window - stream_->Remaining();
  field.bytes.assign(first, first + std::min(field.size, kFieldBytesKept));
  next_ = field.offset + field.size;
  annotation_.consumed = next_;
  at_least_ = next_;
}

void FieldReader::noteShort(WireField& field, std::size_t smallest, bool length_prefixed) {
  // A failed read of the runtime consumes nothing: the field's bytes start at its offset.
  const unsigned char* first = data_ + field.offset;
  const std::size_t offset = field.offset;
  const std::size_t left = size_ - offset;
  const Needs field_needs = length_prefixed ? stringNeeds(first, left, smallest)
                                            : Needs{smallest, std::nullopt};
  field.size = left;
  field.bytes.assign(first, first + std::min(left, kFieldBytesKept));
  field.value.clear();
  annotation_.shortfall =
      Shortfall{field.name, offset, field_needs.bytes, left, field_needs.length_prefix, 0};
  at_least_ = offset + field_needs.bytes;
}

}  // namespace markora_tool::detail
