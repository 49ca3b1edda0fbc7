// Uses the installed library as a program of another project would: it builds a value, sends
// it through a byte stream and reads it back, and catches by type the runtime's exception,
// thrown inside one library and crossing another on its way here, and the standard library's,
// raised while markora's inserters write into this program's stream.

#include <markora/markora.h>
#include <tarnex/tarnex.h>

#include <ios>
#include <iostream>
#include <memory>
#include <new>
#include <streambuf>

namespace {

// Takes no character: every write into it fails.
class RefusingBuffer : public std::streambuf {};

// Runs out of memory on its first character.
class ExhaustedBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { throw std::bad_alloc(); }
};

// Whether writing value through markora's inserter into a stream on buffer, with exceptions
// on for bad, throws Expected to here.
template <typename Expected, typename T>
bool throwsThrough(std::streambuf& buffer, const T& value, const char* what) {
  std::ostream out(&buffer);
  out.exceptions(std::ios_base::badbit);
  try {
    out << value;
  } catch (const Expected&) {
    std::cout << what << ": caught\n";
    return true;
  } catch (...) {
    std::cerr << what << ": another exception than expected\n";
    return false;
  }
  std::cerr << what << ": no exception\n";
  return false;
}

}  // namespace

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

  RefusingBuffer refusing;
  ExhaustedBuffer exhausted;
  if (!throwsThrough<std::ios_base::failure>(refusing, received,
                                             "a record into a full stream") ||
      !throwsThrough<std::ios_base::failure>(refusing, markora::VERTICALALIGNMENT_MIDDLE,
                                             "a name into a full stream") ||
      !throwsThrough<std::bad_alloc>(exhausted, received.getTextBox(),
                                     "a record into an exhausted stream")) {
    return 1;
  }

  std::cout << markora::ToString(received) << '\n';
  return 0;
}
