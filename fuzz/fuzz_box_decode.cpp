// BoxMarshaller::Decode of any bytes, walked by the catalog's fields of Box.

#include "oracle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  markora_fuzz::checkRecordDecode<markora_fuzz::mk::Box>(data, size);
  return 0;
}
