#include <tarnex/tarnex.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__GNUC__)
#define TARNEX_COLD __attribute__((cold, noinline))
#else
#define TARNEX_COLD
#endif

namespace velt::proglibs::tarnex {
namespace {

// Little-endian fixed-width fields, independent of the host's byte order.
template <typename Unsigned>
void storeLittleEndian(Unsigned value, unsigned char* out) {
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    out[i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

// Spelt out as one expression, which GCC (MinGW's too) and clang merge into a single load on a
// little-endian host; a loop of the same loads only clang merges (the stores' loop above GCC
// merges too, from -O3 on).
template <typename Unsigned, std::size_t... Byte>
Unsigned loadLittleEndian(const unsigned char* in, std::index_sequence<Byte...>) {
  return static_cast<Unsigned>(((static_cast<Unsigned>(in[Byte]) << (8 * Byte)) | ...));
}

template <typename Unsigned>
Unsigned loadLittleEndian(const unsigned char* in) {
  return loadLittleEndian<Unsigned>(in, std::make_index_sequence<sizeof(Unsigned)>());
}

// The failures are built out of line, so that the paths that succeed keep a small frame.
[[noreturn]] TARNEX_COLD void throwShortRead(const char* operation, std::size_t wanted,
                                             std::size_t left) {
  throw StreamError(std::string(operation) + ": wanted " + std::to_string(wanted) + " bytes, " +
                    std::to_string(left) + " left");
}

[[noreturn]] TARNEX_COLD void throwNullWrite(unsigned int count) {
  throw StreamError("ByteStream::Write: " + std::to_string(count) +
                    " bytes from a null address");
}

[[noreturn]] TARNEX_COLD void throwStreamFull(const char* operation, std::size_t count,
                                              std::size_t size) {
  throw StreamError(std::string(operation) + ": " + std::to_string(count) + " bytes after " +
                    std::to_string(size) + " exceed what a stream can hold");
}

[[noreturn]] TARNEX_COLD void throwReserveTooLarge(std::size_t count) {
  throw StreamError("ByteStream::Reserve: " + std::to_string(count) +
                    " bytes exceed what a stream can hold");
}

[[noreturn]] TARNEX_COLD void throwStringTooLarge(const char* operation, std::size_t size) {
  throw StreamError(std::string(operation) + ": a string of " + std::to_string(size) +
                    " bytes exceeds the largest wire size, " + std::to_string(INT_MAX) +
                    " bytes with its prefix");
}

[[noreturn]] TARNEX_COLD void throwLengthBeyondEnd(std::uint32_t length, std::size_t left) {
  throw StreamError("StringMarshaller::Decode: length prefix says " + std::to_string(length) +
                    " bytes, " + std::to_string(left) + " left after it");
}

// The wire size of a string, refused when it cannot be stated as an int (nor its length in
// the 4-byte prefix).
int stringWireSize(const std::string& value, const char* operation) {
  constexpr std::size_t prefix = sizeof(std::uint32_t);
  if (value.size() > static_cast<std::size_t>(INT_MAX) - prefix) {
    throwStringTooLarge(operation, value.size());
  }
  return static_cast<int>(prefix + value.size());
}

}  // namespace

StreamError::~StreamError() = default;

// ---- ByteStream ----

ByteStream::ByteStream() = default;

ByteStream::ByteStream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

void ByteStream::Write(const void* data, unsigned int count) {
  if (count == 0) {
    return;
  }
  if (data == nullptr) {
    throwNullWrite(count);
  }
  // Beyond max_size the vector would throw length_error; a 32-bit count can pass it on a
  // 32-bit host.
  if (count > bytes_.max_size() - bytes_.size()) {
    throwStreamFull("ByteStream::Write", count, bytes_.size());
  }
  const auto* first = static_cast<const unsigned char*>(data);
  bytes_.insert(bytes_.end(), first, first + count);
}

unsigned char* ByteStream::Append(std::size_t count) {
  const std::size_t size = bytes_.size();
  if (count > bytes_.max_size() - size) {
    throwStreamFull("ByteStream::Append", count, size);
  }
  bytes_.resize(size + count);  // all or nothing
  return bytes_.data() + size;
}

unsigned char* ByteStream::Read(unsigned int count) {
  const std::size_t left = bytes_.size() - position_;
  if (count > left) {
    throwShortRead("ByteStream::Read", count, left);
  }
  unsigned char* data = bytes_.data() + position_;
  position_ += count;
  return data;
}

const std::vector<unsigned char>& ByteStream::Bytes() const { return bytes_; }

std::size_t ByteStream::Remaining() const { return bytes_.size() - position_; }

void ByteStream::Reserve(std::size_t count) {
  if (count > bytes_.max_size()) {
    throwReserveTooLarge(count);
  }
  bytes_.reserve(count);
}

void ByteStream::Clear() {
  bytes_.clear();
  position_ = 0;
}

// ---- IntMarshaller ----

int IntMarshaller::SizeOf(int) { return sizeof(std::uint32_t); }

void IntMarshaller::Encode(std::shared_ptr<ByteStream> stream, int value,
                           std::shared_ptr<ConnectionHandler>) {
  unsigned char bytes[sizeof(std::uint32_t)];
  storeLittleEndian(static_cast<std::uint32_t>(value), bytes);
  stream->Write(bytes, sizeof bytes);
}

int IntMarshaller::Decode(std::shared_ptr<ByteStream> stream,
                          std::shared_ptr<ConnectionHandler>) {
  const auto bits = loadLittleEndian<std::uint32_t>(stream->Read(sizeof(std::uint32_t)));
  std::int32_t value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// ---- DoubleMarshaller ----

int DoubleMarshaller::SizeOf(double) { return sizeof(std::uint64_t); }

void DoubleMarshaller::Encode(std::shared_ptr<ByteStream> stream, double value,
                              std::shared_ptr<ConnectionHandler>) {
  static_assert(sizeof(double) == sizeof(std::uint64_t), "double must be IEEE 754 binary64");
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  unsigned char bytes[sizeof bits];
  storeLittleEndian(bits, bytes);
  stream->Write(bytes, sizeof bytes);
}

double DoubleMarshaller::Decode(std::shared_ptr<ByteStream> stream,
                                std::shared_ptr<ConnectionHandler>) {
  const auto bits = loadLittleEndian<std::uint64_t>(stream->Read(sizeof(std::uint64_t)));
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// ---- StringMarshaller ----

int StringMarshaller::SizeOf(std::string value) {
  return stringWireSize(value, "StringMarshaller::SizeOf");
}

void StringMarshaller::Encode(std::shared_ptr<ByteStream> stream, std::string value,
                              std::shared_ptr<ConnectionHandler>) {
  const int size = stringWireSize(value, "StringMarshaller::Encode");
  unsigned char* out = stream->Append(static_cast<std::size_t>(size));
  storeLittleEndian(static_cast<std::uint32_t>(value.size()), out);
  std::memcpy(out + sizeof(std::uint32_t), value.data(), value.size());
}

std::string StringMarshaller::Decode(std::shared_ptr<ByteStream> stream,
                                     std::shared_ptr<ConnectionHandler>) {
  // Everything is checked before anything is consumed or allocated, so a damaged prefix costs
  // an exception, not a huge allocation; the value is made before its bytes are consumed, so a
  // failed allocation consumes nothing either. The unread bytes are looked at once, and the
  // field is consumed whole.
  constexpr std::size_t prefix = sizeof(std::uint32_t);
  ByteStream& in = *stream;
  const std::size_t left = in.bytes_.size() - in.position_;
  if (left < prefix) {
    throwShortRead("StringMarshaller::Decode: length prefix", prefix, left);
  }
  const unsigned char* field = in.bytes_.data() + in.position_;
  const auto length = loadLittleEndian<std::uint32_t>(field);
  if (length > left - prefix) {
    throwLengthBeyondEnd(length, left - prefix);
  }
  std::string value(reinterpret_cast<const char*>(field + prefix), length);
  in.position_ += prefix + length;
  return value;
}

}  // namespace velt::proglibs::tarnex
