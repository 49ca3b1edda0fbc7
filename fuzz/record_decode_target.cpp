// The name of a record decoder's target, which selects the record that fuzz_record_decode.cpp
// checks: the one source built for each record's target.

#include "targets.h"

#ifndef MARKORA_FUZZ_TARGET
#error "the build defines MARKORA_FUZZ_TARGET, the name of the target"
#endif

namespace markora_fuzz {

const char kRecordDecodeTarget[] = MARKORA_FUZZ_TARGET;

}  // namespace markora_fuzz
