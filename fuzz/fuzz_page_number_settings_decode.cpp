// PageNumberSettingsMarshaller::Decode of any bytes, walked by the catalog's fields of
// PageNumberSettings, the optional ones behind their presence bytes.

#include "oracle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  markora_fuzz::checkRecordDecode<markora_fuzz::mk::PageNumberSettings>(data, size);
  return 0;
}
