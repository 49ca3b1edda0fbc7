// sender [--text T] [--font F] [--font-size N]: builds a TextParams, writes its wire form.
#include <markora/markora.h>  // the records, the enumerations and their marshallers
#include <tarnex/tarnex.h>    // the IPC runtime: byte streams and connection handlers

#include "console.h"  // the tool's: arguments in UTF-8 on Windows too, binary standard streams

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace markora = velt::iface::markora;
namespace tarnex = velt::proglibs::tarnex;

const char* const kUsage =
    "Usage: sender [--text TEXT] [--font FONT] [--font-size N]\n"
    "Writes the wire form of a TextParams to standard output: sender | receiver\n";

int parseFontSize(const std::string& text) {
  std::istringstream in(text);
  int size = 0;
  if (!(in >> size) || !in.eof())
    throw std::invalid_argument("--font-size takes a whole number, not '" + text + "'");
  return size;
}

int run(const std::vector<std::string>& arguments) {
  markora::TextParams value("Hello", markora::Box(0, 0, 100, 20),
                            markora::VERTICALALIGNMENT_MIDDLE,
                            markora::HORIZONTALALIGNMENT_CENTER, "Arial", 12);
  for (std::size_t i = 1; i < arguments.size(); i += 2) {
    const std::string& option = arguments[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return std::cout.flush() ? 0 : 1;
    }
    if (i + 1 == arguments.size()) throw std::invalid_argument(option + " needs a value");
    if (option == "--text")
      value.setText(arguments[i + 1]);
    else if (option == "--font")
      value.setFont(arguments[i + 1]);
    else if (option == "--font-size")
      value.setFontSize(parseFontSize(arguments[i + 1]));
    else
      throw std::invalid_argument("unknown option " + option);
  }
  const auto stream = std::make_shared<tarnex::ByteStream>();
  stream->Reserve(static_cast<std::size_t>(markora::TextParamsMarshaller::SizeOf(value)));
  markora::TextParamsMarshaller::Encode(stream, value,
                                        std::make_shared<tarnex::ConnectionHandler>(),
                                        markora::MakeInterfaceBrokers());
  const auto& bytes = stream->Bytes();
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0)
    throw std::runtime_error("cannot write standard output");
  return 0;
}

#ifdef _WIN32
// The wide entry point: text as typed, whatever the ANSI code page can hold.
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  markora_tool::useBinaryStandardStreams();  // or every 0A byte would go out as 0D 0A
  try {
    return run(markora_tool::utf8Arguments(argc, argv));
  } catch (const std::exception& error) {  // a wrong option, tarnex::StreamError, bad_alloc
    std::cerr << "sender: " << error.what() << '\n';
    return dynamic_cast<const std::invalid_argument*>(&error) ? 2 : 1;
  }
}
