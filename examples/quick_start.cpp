#include <markora/markora.h>  // every record, enumeration and marshaller
#include <tarnex/tarnex.h>    // the IPC runtime: ByteStream, ConnectionHandler, StreamError

#include <iostream>
#include <memory>

namespace markora = velt::iface::markora;   // everything the library exports
namespace tarnex = velt::proglibs::tarnex;  // the IPC runtime it writes to and reads from

int main() {
  const markora::TextParams sent("Hello", markora::Box(0, 0, 100, 20),
                                 markora::VERTICALALIGNMENT_MIDDLE,
                                 markora::HORIZONTALALIGNMENT_CENTER, "Arial", 12);
  const auto stream = std::make_shared<tarnex::ByteStream>();
  const auto handler = std::make_shared<tarnex::ConnectionHandler>();
  const auto brokers = markora::MakeInterfaceBrokers();
  try {
    const int size = markora::TextParamsMarshaller::SizeOf(sent);
    markora::TextParamsMarshaller::Encode(stream, sent, handler, brokers);
    const markora::TextParams received =
        markora::TextParamsMarshaller::Decode(stream, handler, brokers);
    std::cout << size << " bytes, " << (received == sent ? "equal" : "different") << ": "
              << received << '\n';
  } catch (const tarnex::StreamError& error) {  // e.g. the bytes end inside a value
    std::cerr << error.what() << '\n';
    return 1;
  }
}
