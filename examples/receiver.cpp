// Receives TextParams: decodes them from standard input until it ends and prints each on a line.
//   sender | receiver
#include <markora/markora.h>  // the records, the enumerations and their marshallers
#include <tarnex/tarnex.h>    // the IPC runtime: byte streams and connection handlers

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace markora = velt::iface::markora;
namespace tarnex = velt::proglibs::tarnex;

int main() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);  // or a 1A byte would end the input, and 0D 0A become 0A
#endif
  int number = 0;
  try {
    // The wire form has no framing: a value ends where its last field does, so the whole input
    // is read first and decoded value after value.
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    while (const std::size_t count = std::fread(chunk, 1, sizeof chunk, stdin))
      bytes.insert(bytes.end(), chunk, chunk + count);
    if (std::ferror(stdin)) throw std::runtime_error("cannot read standard input");

    const auto stream = std::make_shared<tarnex::ByteStream>(std::move(bytes));
    const auto handler = std::make_shared<tarnex::ConnectionHandler>();
    const auto brokers = markora::MakeInterfaceBrokers();
    while (stream->Remaining() > 0) {
      ++number;
      std::cout << markora::TextParamsMarshaller::Decode(stream, handler, brokers) << '\n';
    }
    if (!std::cout.flush()) throw std::runtime_error("cannot write standard output");
  } catch (const tarnex::StreamError& error) {  // the input ends inside a value
    std::cout.flush();
    std::cerr << "receiver: TextParams #" << number << " is cut short: " << error.what() << '\n';
    return 1;
  } catch (const std::exception& error) {  // std::bad_alloc, or the read or write
    std::cerr << "receiver: " << error.what() << '\n';
    return 1;
  }
}
