// The few wire helpers everything around the library needs: the bytes of a value as the
// library's own Encode writes them, a stream over given bytes, one marshaller shape for every
// type, and the little-endian load of the runtime's 4-byte numbers.
#ifndef MARKORA_CATALOG_WIRE_H
#define MARKORA_CATALOG_WIRE_H

#include <markora_catalog/types.h>

#include <markora/markora.h>
#include <tarnex/tarnex.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace markora_catalog {

namespace tx = velt::proglibs::tarnex;

using Bytes = std::vector<unsigned char>;
using Stream = std::shared_ptr<tx::ByteStream>;
using Handler = std::shared_ptr<tx::ConnectionHandler>;
using Brokers = std::shared_ptr<mk::InterfaceBrokers>;

// What a sender or receiver holds besides the stream: the marshallers only pass these on.
struct WireContext {
  Handler handler = std::make_shared<tx::ConnectionHandler>();
  Brokers brokers = mk::MakeInterfaceBrokers();
};

inline Stream streamOf(Bytes bytes = {}) {
  return std::make_shared<tx::ByteStream>(std::move(bytes));
}

// T's library marshaller behind one shape; an enumeration's takes no brokers, so they are
// dropped for it.
template <typename T>
struct Wire {
  using Marshaller = typename Describe<T>::Marshaller;

  static int sizeOf(const T& value) { return Marshaller::SizeOf(value); }

  static void encode(const Stream& stream, const T& value, const Handler& handler,
                     const Brokers& brokers) {
    if constexpr (is_enumeration<T>) {
      static_cast<void>(brokers);
      Marshaller::Encode(stream, value, handler);
    } else {
      Marshaller::Encode(stream, value, handler, brokers);
    }
  }
  static void encode(const Stream& stream, const T& value, const WireContext& context) {
    encode(stream, value, context.handler, context.brokers);
  }

  static T decode(const Stream& stream, const Handler& handler, const Brokers& brokers) {
    if constexpr (is_enumeration<T>) {
      static_cast<void>(brokers);
      return Marshaller::Decode(stream, handler);
    } else {
      return Marshaller::Decode(stream, handler, brokers);
    }
  }
  static T decode(const Stream& stream, const WireContext& context) {
    return decode(stream, context.handler, context.brokers);
  }
};

// The wire form of one value, as the library's Encode writes it into a stream sized first.
template <typename T>
Bytes wireForm(const T& value) {
  const WireContext context;
  const Stream stream = streamOf();
  stream->Reserve(static_cast<std::size_t>(Wire<T>::sizeOf(value)));
  Wire<T>::encode(stream, value, context);
  return stream->Bytes();
}

// A 4-byte number of the runtime (an int, an enumeration, a string's length), least
// significant byte first.
inline std::uint32_t loadLittleEndian32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

}  // namespace markora_catalog

#endif  // MARKORA_CATALOG_WIRE_H
