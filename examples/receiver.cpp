// Receives TextParams: decodes them from standard input until it ends and prints each on a line.
//   sender | receiver
#include <markora/markora.h>  // the records, the enumerations and their marshallers
#include <tarnex/tarnex.h>    // the IPC runtime: byte streams and connection handlers

#include "console.h"       // the tool's: arguments in UTF-8, binary streams, terminals
#include "text_display.h"  // the tool's escaping of what a terminal must not be sent raw

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace markora = velt::iface::markora;
namespace tarnex = velt::proglibs::tarnex;

int run(const std::vector<std::string>& arguments) {
  if (arguments.size() > 1) {
    if (arguments[1] == "--help" || arguments[1] == "-h") {
      std::cout << "Usage: sender | receiver\n"
                   "Prints the text form of each TextParams on standard input, a line each\n";
      return std::cout.flush() ? 0 : 1;
    }
    throw std::invalid_argument("takes no arguments, and '" + arguments[1] +
                                "' is one: sender | receiver");
  }
  // The wire form has no framing: a value ends where its last field does, so the whole input
  // is read first and decoded value after value.
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  while (const std::size_t count = std::fread(chunk, 1, sizeof chunk, stdin))
    bytes.insert(bytes.end(), chunk, chunk + count);
  if (std::ferror(stdin)) throw std::runtime_error("cannot read standard input");

  // A value's strings are anyone's bytes: on a terminal, a control character in them would
  // reach it as a command, so they are escaped there as the markora tool escapes them.
  const bool terminal = markora_tool::isTerminal(1);
  const auto stream = std::make_shared<tarnex::ByteStream>(std::move(bytes));
  const auto handler = std::make_shared<tarnex::ConnectionHandler>();
  const auto brokers = markora::MakeInterfaceBrokers();
  for (int number = 1; stream->Remaining() > 0; ++number) {
    try {
      const markora::TextParams value =
          markora::TextParamsMarshaller::Decode(stream, handler, brokers);
      std::ostringstream text;
      text << value;
      std::cout << (terminal ? markora_tool::escapeControls(text.str()) : text.str()) << '\n';
    } catch (const tarnex::StreamError& error) {  // the input ends inside a value
      std::cout.flush();
      std::cerr << "receiver: TextParams #" << number << " is cut short: " << error.what()
                << '\n';
      return 1;
    }
  }
  if (!std::cout.flush()) throw std::runtime_error("cannot write standard output");
  return 0;
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  markora_tool::useBinaryStandardStreams();  // or a 1A byte would end the input
  try {
    return run(markora_tool::utf8Arguments(argc, argv));
  } catch (const std::exception& error) {  // a wrong argument, bad_alloc, the read or write
    std::cerr << "receiver: " << error.what() << '\n';
    return dynamic_cast<const std::invalid_argument*>(&error) ? 2 : 1;
  }
}
