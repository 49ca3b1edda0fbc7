// The marshallers of the interface's types, and the brokers object they pass along.
//
// Each record's SizeOf, Encode and Decode read as three flat sequences in the same field
// order. Every nested call gets copies of the pointers this call was given.

#include <markora/interface_brokers.h>
#include <markora/marshallers.h>

#include <tarnex/tarnex.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace velt::iface::markora {

using velt::proglibs::tarnex::DoubleMarshaller;
using velt::proglibs::tarnex::IntMarshaller;
using velt::proglibs::tarnex::StreamError;
using velt::proglibs::tarnex::StringMarshaller;

namespace {

constexpr int kEnumWireSize = 4;
constexpr int kPresenceWireSize = 1;

// The 32-bit value, least significant byte first, written and read byte by byte so the wire
// form is the same on every host.
template <typename E>
void encodeEnum(ByteStream& stream, E value) {
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
  const unsigned char bytes[kEnumWireSize] = {
      static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
      static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
  stream.Write(bytes, kEnumWireSize);
}

template <typename E>
E decodeEnum(ByteStream& stream) {
  const unsigned char* bytes = stream.Read(kEnumWireSize);
  const std::uint32_t bits = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                             std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
  std::int32_t value;
  std::memcpy(&value, &bits, sizeof value);  // two's complement: FF FF FF FF is -1
  return static_cast<E>(value);
}

// A presence byte goes to the stream directly, not through a marshaller of the runtime.
bool encodePresence(ByteStream& stream, bool present) {
  const unsigned char byte = present ? 0x01 : 0x00;
  stream.Write(&byte, kPresenceWireSize);
  return byte != 0x00;
}

// Any byte but 00 means present.
bool decodePresence(ByteStream& stream) { return *stream.Read(kPresenceWireSize) != 0x00; }

[[noreturn]] void throwWireSizeBeyondInt(const char* operation) {
  throw StreamError(std::string(operation) + ": the wire form takes more than " +
                    std::to_string(INT_MAX) + " bytes, the largest size an int holds");
}

// Sums a record's field sizes one field at a time, so that each getter's copy is released
// right after its SizeOf. Strings of gigabytes could take the sum past int, where a plain sum
// would wrap; such a total is refused with the runtime's exception, as the runtime refuses a
// string too large to announce, so a caller catches one type for either. A record has a
// handful of fields, each at most INT_MAX, so their sum cannot wrap a long long and one check
// of the total does.
class WireSize {
 public:
  explicit WireSize(const char* operation) : operation_(operation) {}

  WireSize& operator+=(int size) {
    total_ += size;
    return *this;
  }

  int total() const {
    if (total_ > INT_MAX) {
      throwWireSizeBeyondInt(operation_);
    }
    return static_cast<int>(total_);
  }

 private:
  const char* operation_;
  long long total_ = 0;
};

}  // namespace

std::shared_ptr<InterfaceBrokers> MakeInterfaceBrokers() {
  return std::make_shared<InterfaceBrokers>();
}

// ---- Enumerations ----

#define MARKORA_DEFINE_ENUM_MARSHALLER(E)                                 \
  int E##Marshaller::SizeOf(E) { return kEnumWireSize; }                  \
  void E##Marshaller::Encode(std::shared_ptr<ByteStream> stream, E value, \
                             std::shared_ptr<ConnectionHandler>) {        \
    encodeEnum(*stream, value);                                           \
  }                                                                       \
  E E##Marshaller::Decode(std::shared_ptr<ByteStream> stream,             \
                          std::shared_ptr<ConnectionHandler>) {           \
    return decodeEnum<E>(*stream);                                        \
  }

MARKORA_DEFINE_ENUM_MARSHALLER(BitmapColorType)
MARKORA_DEFINE_ENUM_MARSHALLER(HorizontalAlignment)
MARKORA_DEFINE_ENUM_MARSHALLER(VerticalAlignment)
MARKORA_DEFINE_ENUM_MARSHALLER(PageNumberLocation)

// ---- Box ----

int BoxMarshaller::SizeOf(const Box& value) {
  WireSize size("BoxMarshaller::SizeOf");
  size += DoubleMarshaller::SizeOf(value.getMinX());
  size += DoubleMarshaller::SizeOf(value.getMinY());
  size += DoubleMarshaller::SizeOf(value.getMaxX());
  size += DoubleMarshaller::SizeOf(value.getMaxY());
  return size.total();
}

void BoxMarshaller::Encode(std::shared_ptr<ByteStream> stream, const Box& value,
                           std::shared_ptr<ConnectionHandler> handler,
                           std::shared_ptr<InterfaceBrokers>) {
  DoubleMarshaller::Encode(stream, value.getMinX(), handler);
  DoubleMarshaller::Encode(stream, value.getMinY(), handler);
  DoubleMarshaller::Encode(stream, value.getMaxX(), handler);
  DoubleMarshaller::Encode(stream, value.getMaxY(), handler);
}

Box BoxMarshaller::Decode(std::shared_ptr<ByteStream> stream,
                          std::shared_ptr<ConnectionHandler> handler,
                          std::shared_ptr<InterfaceBrokers>) {
  Box result;
  result.setMinX(DoubleMarshaller::Decode(stream, handler));
  result.setMinY(DoubleMarshaller::Decode(stream, handler));
  result.setMaxX(DoubleMarshaller::Decode(stream, handler));
  result.setMaxY(DoubleMarshaller::Decode(stream, handler));
  return result;
}

// ---- TextParams ----

int TextParamsMarshaller::SizeOf(const TextParams& value) {
  WireSize size("TextParamsMarshaller::SizeOf");
  size += StringMarshaller::SizeOf(value.getText());
  size += BoxMarshaller::SizeOf(value.getTextBox());
  size += VerticalAlignmentMarshaller::SizeOf(value.getVerticalAlignment());
  size += HorizontalAlignmentMarshaller::SizeOf(value.getHorizontalAlignment());
  size += StringMarshaller::SizeOf(value.getFont());
  size += IntMarshaller::SizeOf(value.getFontSize());
  return size.total();
}

void TextParamsMarshaller::Encode(std::shared_ptr<ByteStream> stream, const TextParams& value,
                                  std::shared_ptr<ConnectionHandler> handler,
                                  std::shared_ptr<InterfaceBrokers> brokers) {
  StringMarshaller::Encode(stream, value.getText(), handler);
  BoxMarshaller::Encode(stream, value.getTextBox(), handler, brokers);
  VerticalAlignmentMarshaller::Encode(stream, value.getVerticalAlignment(), handler);
  HorizontalAlignmentMarshaller::Encode(stream, value.getHorizontalAlignment(), handler);
  StringMarshaller::Encode(stream, value.getFont(), handler);
  IntMarshaller::Encode(stream, value.getFontSize(), handler);
}

TextParams TextParamsMarshaller::Decode(std::shared_ptr<ByteStream> stream,
                                        std::shared_ptr<ConnectionHandler> handler,
                                        std::shared_ptr<InterfaceBrokers> brokers) {
  TextParams result;
  result.setText(StringMarshaller::Decode(stream, handler));
  result.setTextBox(BoxMarshaller::Decode(stream, handler, brokers));
  result.setVerticalAlignment(VerticalAlignmentMarshaller::Decode(stream, handler));
  result.setHorizontalAlignment(HorizontalAlignmentMarshaller::Decode(stream, handler));
  result.setFont(StringMarshaller::Decode(stream, handler));
  result.setFontSize(IntMarshaller::Decode(stream, handler));
  return result;
}

// ---- PageNumberSettings ----

int PageNumberSettingsMarshaller::SizeOf(const PageNumberSettings& value) {
  WireSize size("PageNumberSettingsMarshaller::SizeOf");
  size += IntMarshaller::SizeOf(value.getStartingNumber());
  size += PageNumberLocationMarshaller::SizeOf(value.getLocation());
  size += StringMarshaller::SizeOf(value.getPrefix());
  size += StringMarshaller::SizeOf(value.getSuffix());
  size += kPresenceWireSize;
  if (value.hasFont()) {
    size += StringMarshaller::SizeOf(value.getFont());
  }
  size += kPresenceWireSize;
  if (value.hasFontSize()) {
    size += IntMarshaller::SizeOf(value.getFontSize());
  }
  return size.total();
}

void PageNumberSettingsMarshaller::Encode(std::shared_ptr<ByteStream> stream,
                                          const PageNumberSettings& value,
                                          std::shared_ptr<ConnectionHandler> handler,
                                          std::shared_ptr<InterfaceBrokers>) {
  IntMarshaller::Encode(stream, value.getStartingNumber(), handler);
  PageNumberLocationMarshaller::Encode(stream, value.getLocation(), handler);
  StringMarshaller::Encode(stream, value.getPrefix(), handler);
  StringMarshaller::Encode(stream, value.getSuffix(), handler);
  // The byte written is the one that decides whether the value follows.
  if (encodePresence(*stream, value.hasFont())) {
    StringMarshaller::Encode(stream, value.getFont(), handler);
  }
  if (encodePresence(*stream, value.hasFontSize())) {
    IntMarshaller::Encode(stream, value.getFontSize(), handler);
  }
}

PageNumberSettings PageNumberSettingsMarshaller::Decode(
    std::shared_ptr<ByteStream> stream, std::shared_ptr<ConnectionHandler> handler,
    std::shared_ptr<InterfaceBrokers>) {
  PageNumberSettings result;
  result.setStartingNumber(IntMarshaller::Decode(stream, handler));
  result.setLocation(PageNumberLocationMarshaller::Decode(stream, handler));
  result.setPrefix(StringMarshaller::Decode(stream, handler));
  result.setSuffix(StringMarshaller::Decode(stream, handler));
  if (decodePresence(*stream)) {
    result.setFont(StringMarshaller::Decode(stream, handler));
  }
  if (decodePresence(*stream)) {
    result.setFontSize(IntMarshaller::Decode(stream, handler));
  }
  return result;
}

}  // namespace velt::iface::markora
