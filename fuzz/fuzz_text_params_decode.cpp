// TextParamsMarshaller::Decode of any bytes: text, text_box, vertical_alignment,
// horizontal_alignment, font, font_size.

#include "oracle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using markora_fuzz::WireWalk;
  markora_fuzz::checkRecordDecode<markora_fuzz::mk::TextParamsMarshaller>(
      data, size, [](WireWalk& walk) {
        return walk.string() && walk.real() && walk.real() && walk.real() && walk.real() &&
               walk.integer() && walk.integer() && walk.string() && walk.integer();
      });
  return 0;
}
