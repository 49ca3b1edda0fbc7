// One record's Decode of any bytes, walked by the catalog's fields of that record: the record
// whose target the program is (kRecordDecodeTarget: fuzz_box_decode, ...).

#include "oracle.h"
#include "targets.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using Check = void (*)(const std::uint8_t*, std::size_t);

Check checkOfTarget(const std::string& target) {
  Check check = nullptr;
  markora_fuzz::catalog::forEachRecord([&](auto tag) {
    using R = typename decltype(tag)::type;
    if (markora_fuzz::decodeTarget<R>() == target) {
      check = &markora_fuzz::checkRecordDecode<R>;
    }
  });
  markora_fuzz::require(check != nullptr,
                        "the target is the decoder of a record of the catalog");
  return check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Check check = checkOfTarget(markora_fuzz::kRecordDecodeTarget);
  check(data, size);
  return 0;
}
