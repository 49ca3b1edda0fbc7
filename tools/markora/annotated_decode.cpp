#include "annotated_decode.h"

#include "text_display.h"

#include <utility>

namespace markora_tool {
namespace {

std::size_t sizeOf(int wire_size) { return static_cast<std::size_t>(wire_size); }

// Reads fields from a copy of the bytes, noting each one. Once the bytes have ended inside a
// field, every later read only adds its field's smallest wire form to what the value needs
// and yields a default value, so the walk still runs through every field of the value.
class FieldReader {
 public:
  FieldReader(const unsigned char* data, std::size_t size)
      : stream_(std::make_shared<tx::ByteStream>(Bytes(data, data + size))), size_(size) {}

  int readInt(const std::string& name) {
    const std::size_t smallest = sizeOf(tx::IntMarshaller::SizeOf(0));
    return read<int>(
        name, smallest, [&] { return tx::IntMarshaller::Decode(stream_, context_.handler); },
        [](int value) { return mk::ToString(value); });
  }

  double readDouble(const std::string& name) {
    const std::size_t smallest = sizeOf(tx::DoubleMarshaller::SizeOf(0.0));
    return read<double>(
        name, smallest, [&] { return tx::DoubleMarshaller::Decode(stream_, context_.handler); },
        [](double value) { return mk::ToString(value); });
  }

  std::string readString(const std::string& name) {
    const std::size_t prefix = sizeOf(tx::StringMarshaller::SizeOf(std::string()));
    return read<std::string>(
        name, prefix, [&] { return tx::StringMarshaller::Decode(stream_, context_.handler); },
        [](const std::string& value) { return quoted(value); }, kLengthPrefixed);
  }

  // A byte of its own, read as the library reads it: 00 is absent, any other byte present.
  bool readPresence(const std::string& name) {
    return read<bool>(
        name, 1, [&] { return *stream_->Read(1) != 0; },
        [](bool present) { return std::string(present ? "present" : "absent"); });
  }

  template <typename E>
  E readEnumeration(const std::string& name) {
    const std::size_t smallest = sizeOf(WireType<E>::sizeOf(E{}));
    return read<E>(
        name, smallest, [&] { return WireType<E>::decode(stream_, context_); },
        [](E value) {
          return mk::ToString(value) + " (" + std::to_string(static_cast<int>(value)) + ")";
        });
  }

  Annotation finish() && {
    if (annotation_.shortfall) {
      annotation_.shortfall->at_least = at_least_;
    }
    return std::move(annotation_);
  }

  bool whole() const { return !annotation_.shortfall; }

 private:
  struct Needs {
    std::uint64_t bytes;
    std::optional<LengthPrefix> length_prefix;
  };

  static constexpr bool kLengthPrefixed = true;

  // The runtime's StringMarshaller puts a 4-byte length, least significant first, before the
  // bytes (tarnex.h). Where the bytes are short, that length tells how many the field needs.
  static Needs stringNeeds(const unsigned char* at, std::size_t left, std::size_t prefix) {
    if (left < prefix) {
      return Needs{prefix, std::nullopt};
    }
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < prefix; ++i) {
      length |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    }
    return Needs{prefix + length, LengthPrefix{length, left - prefix}};
  }

  // smallest is the field's smallest wire form: all of it for a fixed-size field, the length
  // prefix of a length-prefixed one.
  template <typename Value, typename Decode, typename Describe>
  Value read(const std::string& name, std::size_t smallest, Decode decode, Describe describe,
             bool length_prefixed = false) {
    if (annotation_.shortfall) {
      at_least_ += smallest;
      return Value{};
    }
    const std::size_t offset = size_ - stream_->Remaining();
    const unsigned char* first = stream_->Bytes().data();
    try {
      Value value = decode();
      const std::size_t end = size_ - stream_->Remaining();
      annotation_.fields.push_back(
          WireField{name, offset, Bytes(first + offset, first + end), describe(value)});
      annotation_.consumed = end;
      at_least_ = end;
      return value;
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
      return Value{};
    }
  }

  WireContext context_;
  std::shared_ptr<tx::ByteStream> stream_;
  std::size_t size_;
  Annotation annotation_;
  std::uint64_t at_least_ = 0;
};

// ---- The wire order of every type, as the library's Decode reads it ----

template <typename E>
E readValue(FieldReader& in, TypeTag<E>) {
  return in.readEnumeration<E>("value");
}

mk::Box readBox(FieldReader& in, const std::string& prefix) {
  mk::Box value;
  value.setMinX(in.readDouble(prefix + "min_x"));
  value.setMinY(in.readDouble(prefix + "min_y"));
  value.setMaxX(in.readDouble(prefix + "max_x"));
  value.setMaxY(in.readDouble(prefix + "max_y"));
  return value;
}

mk::Box readValue(FieldReader& in, TypeTag<mk::Box>) { return readBox(in, ""); }

mk::TextParams readValue(FieldReader& in, TypeTag<mk::TextParams>) {
  mk::TextParams value;
  value.setText(in.readString("text"));
  value.setTextBox(readBox(in, "text_box."));
  value.setVerticalAlignment(in.readEnumeration<mk::VerticalAlignment>("vertical_alignment"));
  value.setHorizontalAlignment(
      in.readEnumeration<mk::HorizontalAlignment>("horizontal_alignment"));
  value.setFont(in.readString("font"));
  value.setFontSize(in.readInt("font_size"));
  return value;
}

mk::PageNumberSettings readValue(FieldReader& in, TypeTag<mk::PageNumberSettings>) {
  mk::PageNumberSettings value;
  value.setStartingNumber(in.readInt("starting_number"));
  value.setLocation(in.readEnumeration<mk::PageNumberLocation>("location"));
  value.setPrefix(in.readString("prefix"));
  value.setSuffix(in.readString("suffix"));
  if (in.readPresence("font presence")) {
    value.setFont(in.readString("font"));
  }
  if (in.readPresence("font_size presence")) {
    value.setFontSize(in.readInt("font_size"));
  }
  return value;
}

}  // namespace

template <typename T>
AnnotatedValue<T> annotateValue(const unsigned char* data, std::size_t size) {
  FieldReader in(data, size);
  T value = readValue(in, TypeTag<T>{});
  const bool whole = in.whole();
  AnnotatedValue<T> result{std::move(in).finish(), std::nullopt};
  if (whole) {
    result.value = std::move(value);
  }
  return result;
}

template AnnotatedValue<mk::Box> annotateValue<mk::Box>(const unsigned char*, std::size_t);
template AnnotatedValue<mk::TextParams> annotateValue<mk::TextParams>(const unsigned char*,
                                                                      std::size_t);
template AnnotatedValue<mk::PageNumberSettings> annotateValue<mk::PageNumberSettings>(
    const unsigned char*, std::size_t);
template AnnotatedValue<mk::BitmapColorType> annotateValue<mk::BitmapColorType>(
    const unsigned char*, std::size_t);
template AnnotatedValue<mk::HorizontalAlignment> annotateValue<mk::HorizontalAlignment>(
    const unsigned char*, std::size_t);
template AnnotatedValue<mk::VerticalAlignment> annotateValue<mk::VerticalAlignment>(
    const unsigned char*, std::size_t);
template AnnotatedValue<mk::PageNumberLocation> annotateValue<mk::PageNumberLocation>(
    const unsigned char*, std::size_t);

}  // namespace markora_tool
