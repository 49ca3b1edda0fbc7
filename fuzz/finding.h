// How every fuzz target reports a broken property: it is named, then the process aborts, so
// that libFuzzer or the replay driver reports the input that broke it.
#ifndef MARKORA_FUZZ_FINDING_H
#define MARKORA_FUZZ_FINDING_H

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace markora_fuzz {

[[noreturn]] inline void broken(std::string_view property) {
  std::fprintf(stderr, "broken property: %.*s\n", static_cast<int>(property.size()),
               property.data());
  std::fflush(stderr);
  std::abort();
}

inline void require(bool holds, const char* property) {
  if (!holds) {
    broken(property);
  }
}

}  // namespace markora_fuzz

#endif  // MARKORA_FUZZ_FINDING_H
