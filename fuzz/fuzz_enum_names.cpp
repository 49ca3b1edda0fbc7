// FromString and operator>> of any text, as a name of each of the four enumerations.

#include "oracle.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace mk = markora_fuzz::mk;
  const std::string text(reinterpret_cast<const char*>(data), size);
  markora_fuzz::checkNameParse<mk::BitmapColorType>(text);
  markora_fuzz::checkNameParse<mk::HorizontalAlignment>(text);
  markora_fuzz::checkNameParse<mk::VerticalAlignment>(text);
  markora_fuzz::checkNameParse<mk::PageNumberLocation>(text);
  return 0;
}
