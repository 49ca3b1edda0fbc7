// FromString and operator>> of any text, as a name of every enumeration.

#include "oracle.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  markora_fuzz::catalog::forEachEnumeration(
      [&](auto tag) { markora_fuzz::checkNameParse<typename decltype(tag)::type>(text); });
  return 0;
}
