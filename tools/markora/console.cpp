/*
 * Brings the command line in as UTF-8, puts the standard streams in binary mode and tells
 * terminals apart, each function with a Windows branch and a plain one and no state between them.
 */
#include "console.h"

#include "unicode_text.h"

#include <cstdio>
#include <cwchar>
#include <optional>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace markora_tool {

#ifdef _WIN32
std::vector<std::string> utf8Arguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    // A Windows wchar_t has 16 bits, so each unit, surrogates included, reaches the conversion
    // unchanged.
    const std::u16string wide(argv[i], argv[i] + std::wcslen(argv[i]));
    char16_t unpaired = 0;
    std::optional<std::string> argument = utf8FromUtf16(wide, &unpaired);
    if (!argument) {
      char code[8];
      // A char16_t is at most FFFF: four digits and the closing null fit in the eight bytes.
      std::snprintf(code, sizeof code, "%04X", static_cast<unsigned int>(unpaired));
      throw std::invalid_argument("argument " + std::to_string(i) +
                                  " holds a surrogate without its pair (U+" + code +
                                  "), which is no text: nothing can carry it in UTF-8");
    }
    arguments.push_back(std::move(*argument));
  }
  return arguments;
}
#else
std::vector<std::string> utf8Arguments(int argc, const char* const* argv) {
  return std::vector<std::string>(argv, argv + argc);
}
#endif

void useBinaryStandardStreams() {
#ifdef _WIN32
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
}

bool isTerminal(int descriptor) {
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  DWORD mode = 0;
  // Only the call's success counts; the mode it fills in is not used.
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
#else
  return ::isatty(descriptor) != 0;
#endif
}

}  // namespace markora_tool
