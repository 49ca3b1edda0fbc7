// Every enumeration marshaller's Decode of the same bytes.

#include "oracle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  markora_fuzz::catalog::forEachEnumeration([&](auto tag) {
    markora_fuzz::checkEnumDecode<typename decltype(tag)::type>(data, size);
  });
  return 0;
}
