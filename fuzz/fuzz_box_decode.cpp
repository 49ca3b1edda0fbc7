// BoxMarshaller::Decode of any bytes: min_x, min_y, max_x, max_y, four doubles.

#include "oracle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using markora_fuzz::WireWalk;
  markora_fuzz::checkRecordDecode<markora_fuzz::mk::BoxMarshaller>(data, size, [](WireWalk& walk) {
    return walk.real() && walk.real() && walk.real() && walk.real();
  });
  return 0;
}
