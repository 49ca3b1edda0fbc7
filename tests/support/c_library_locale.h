// A numeric locale of the C library with a decimal comma, for the tests that hold the
// library's texts to the C locale whatever the host sets.
#ifndef MARKORA_TEST_C_LIBRARY_LOCALE_H
#define MARKORA_TEST_C_LIBRARY_LOCALE_H

#include <optional>
#include <string>

namespace markora_test {

// What the C library's printf writes for value with %g.
std::string printfText(double value);

// A locale of the C library with a decimal comma, in effect for LC_NUMERIC while this lives,
// so that printf writes 0.5 as "0,5". Made with localedef into a folder of its own, found
// through LOCPATH; on Windows one of the runtime's own. unavailable() says why there is none.
class CLibraryDecimalComma {
 public:
  CLibraryDecimalComma();
  CLibraryDecimalComma(const CLibraryDecimalComma&) = delete;
  CLibraryDecimalComma& operator=(const CLibraryDecimalComma&) = delete;
  ~CLibraryDecimalComma();

  // Empty when the locale is in effect.
  const std::string& unavailable() const { return unavailable_; }

 private:
  bool install(const char* name);

  std::string previous_;  // LC_NUMERIC's name before
  std::string unavailable_;
  std::string folder_;
  std::optional<std::string> previous_locpath_;
};

}  // namespace markora_test

#endif  // MARKORA_TEST_C_LIBRARY_LOCALE_H
