// TextParamsMarshaller::Decode of any bytes, walked by the catalog's fields of TextParams.

#include "oracle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  markora_fuzz::checkRecordDecode<markora_fuzz::mk::TextParams>(data, size);
  return 0;
}
