// sender [--text T] [--font F] [--font-size N]: builds a TextParams, writes its wire form.
#include <markora/markora.h>  // the records, the enumerations and their marshallers
#include <tarnex/tarnex.h>    // the IPC runtime: byte streams and connection handlers
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace markora = velt::iface::markora;
namespace tarnex = velt::proglibs::tarnex;

int parseFontSize(const std::string& text) {
  std::istringstream in(text);
  int size = 0;
  if (!(in >> size) || !in.eof())
    throw std::invalid_argument("--font-size takes a whole number, not '" + text + "'");
  return size;
}

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // or every 0A byte would go out as 0D 0A
#endif
  markora::TextParams value("Hello", markora::Box(0, 0, 100, 20),
                            markora::VERTICALALIGNMENT_MIDDLE,
                            markora::HORIZONTALALIGNMENT_CENTER, "Arial", 12);
  try {
    for (int i = 1; i < argc; i += 2) {
      const std::string option = argv[i];
      if (i + 1 == argc) throw std::invalid_argument(option + " needs a value");
      if (option == "--text")
        value.setText(argv[i + 1]);
      else if (option == "--font")
        value.setFont(argv[i + 1]);
      else if (option == "--font-size")
        value.setFontSize(parseFontSize(argv[i + 1]));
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
  } catch (const std::exception& error) {  // a wrong option, tarnex::StreamError, bad_alloc
    std::cerr << "sender: " << error.what() << '\n';
    return dynamic_cast<const std::invalid_argument*>(&error) ? 2 : 1;
  }
}
