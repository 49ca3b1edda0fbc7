// Uses the installed library as a program of another project would: it builds a value, sends
// it through a byte stream and reads it back, and catches the runtime's exception, which is
// thrown inside one library and crosses another on its way here.

#include <markora/markora.h>
#include <tarnex/tarnex.h>

#include <iostream>
#include <memory>

int main() {
  namespace markora = velt::iface::markora;
  namespace tarnex = velt::proglibs::tarnex;

  const markora::TextParams sent(
      "page 1", markora::Box(0.0, 0.0, 210.0, 297.0), markora::VERTICALALIGNMENT_MIDDLE,
      markora::FromString<markora::HorizontalAlignment>("HORIZONTALALIGNMENT_CENTER"), "Serif",
      12);
  const auto stream = std::make_shared<tarnex::ByteStream>();
  const auto brokers = markora::MakeInterfaceBrokers();

  markora::TextParamsMarshaller::Encode(stream, sent, nullptr, brokers);
  const markora::TextParams received =
      markora::TextParamsMarshaller::Decode(stream, nullptr, brokers);
  if (received != sent) {
    std::cerr << "the round trip made " << received << " of " << sent << '\n';
    return 1;
  }

  try {
    markora::TextParamsMarshaller::Decode(stream, nullptr, brokers);
    std::cerr << "a decode past the end of the stream succeeded\n";
    return 1;
  } catch (const tarnex::StreamError& error) {
    std::cout << "past the end: " << error.what() << '\n';
  }

  std::cout << markora::ToString(received) << '\n';
  return 0;
}
