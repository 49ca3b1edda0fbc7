// PageNumberSettingsMarshaller::Decode of any bytes: starting_number, location, prefix, suffix,
// then font and font_size, each behind a presence byte.

#include "oracle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using markora_fuzz::WireWalk;
  markora_fuzz::checkRecordDecode<markora_fuzz::mk::PageNumberSettingsMarshaller>(
      data, size, [](WireWalk& walk) {
        return walk.integer() && walk.integer() && walk.string() && walk.string() &&
               walk.optional(&WireWalk::string) && walk.optional(&WireWalk::integer);
      });
  return 0;
}
