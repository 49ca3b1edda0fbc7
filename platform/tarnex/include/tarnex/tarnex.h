// IPC runtime: byte streams, connection handlers and the marshallers of the primitive types.
//
// An in-memory implementation of what markora's marshallers call, plus what tests, tools and
// benchmarks need to make and inspect streams. An operation refused for what it is asked (a
// read past the end, a write from a null address, more bytes than a stream can hold) throws
// StreamError; one that runs out of memory throws std::bad_alloc. Either way it changes
// nothing.
#ifndef TARNEX_TARNEX_H
#define TARNEX_TARNEX_H

#include <tarnex/tarnex_export.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velt::proglibs::tarnex {

// Thrown by every operation that cannot do its work, e.g. a read past the end. Exported whole
// so that a program can catch it across library boundaries.
class TARNEX_EXPORT StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  ~StreamError() override;
};

struct StringMarshaller;

// A sequence of bytes with a read position: writes append at the end, reads consume from the
// position on.
class TARNEX_EXPORT ByteStream {
 public:
  ByteStream();                                           // empty, ready to be written
  explicit ByteStream(std::vector<unsigned char> bytes);  // holds bytes, read position 0

  // Appends count bytes from data.
  void Write(const void* data, unsigned int count);
  // Appends count bytes for the caller to fill at once, and returns where they start: a value
  // written in one piece is then all there or, when the stream cannot grow, not there at all.
  unsigned char* Append(std::size_t count);
  // The next count bytes, then advances past them. StreamError if fewer remain; nothing is
  // consumed then.
  unsigned char* Read(unsigned int count);
  // Pointers from Append and Read stay valid until the next Write, Append, Reserve or Clear.

  const std::vector<unsigned char>& Bytes() const;  // every byte held, read or not
  std::size_t Remaining() const;                    // bytes not yet read
  void Reserve(std::size_t count);                  // capacity hint for writers
  void Clear();  // drops every byte, keeps the capacity, so a writer can reuse it

 private:
  // The runtime's string decoder looks at the unread bytes once and consumes a field whole.
  friend struct StringMarshaller;

  std::vector<unsigned char> bytes_;
  std::size_t position_ = 0;
};

// Only held and passed on.
class ConnectionHandler {};

// 4 bytes, two's complement, least significant first.
struct TARNEX_EXPORT IntMarshaller {
  static int SizeOf(int value);
  static void Encode(std::shared_ptr<ByteStream> stream, int value,
                     std::shared_ptr<ConnectionHandler> handler);
  static int Decode(std::shared_ptr<ByteStream> stream,
                    std::shared_ptr<ConnectionHandler> handler);
};

// The 8 bytes of the IEEE 754 binary64 bit pattern, least significant first.
struct TARNEX_EXPORT DoubleMarshaller {
  static int SizeOf(double value);
  static void Encode(std::shared_ptr<ByteStream> stream, double value,
                     std::shared_ptr<ConnectionHandler> handler);
  static double Decode(std::shared_ptr<ByteStream> stream,
                       std::shared_ptr<ConnectionHandler> handler);
};

// A 4-byte unsigned length N, least significant first, then the N bytes. A string whose wire
// size would not fit in an int is refused with StreamError.
struct TARNEX_EXPORT StringMarshaller {
  static int SizeOf(std::string value);
  static void Encode(std::shared_ptr<ByteStream> stream, std::string value,
                     std::shared_ptr<ConnectionHandler> handler);
  static std::string Decode(std::shared_ptr<ByteStream> stream,
                            std::shared_ptr<ConnectionHandler> handler);
};

}  // namespace velt::proglibs::tarnex

#endif  // TARNEX_TARNEX_H
