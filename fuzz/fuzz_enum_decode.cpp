// The four enumeration marshallers' Decode, each of the same bytes.

#include "oracle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace mk = markora_fuzz::mk;
  markora_fuzz::checkEnumDecode<mk::BitmapColorType>(data, size);
  markora_fuzz::checkEnumDecode<mk::HorizontalAlignment>(data, size);
  markora_fuzz::checkEnumDecode<mk::VerticalAlignment>(data, size);
  markora_fuzz::checkEnumDecode<mk::PageNumberLocation>(data, size);
  return 0;
}
