// The fuzz target of each record: fuzz_<record>_decode, the record's name in snake case, for
// every record of the catalog. The corpus generator writes seeds under it and the build makes
// a target of every such corpus directory, so a record the catalog gains is fuzzed too.
#ifndef MARKORA_FUZZ_TARGETS_H
#define MARKORA_FUZZ_TARGETS_H

#include <markora_catalog/types.h>

#include <string>

namespace markora_fuzz {

// "fuzz_page_number_settings_decode" for PageNumberSettings.
template <typename R>
std::string decodeTarget() {
  std::string target = "fuzz_";
  bool first = true;
  for (const char c : markora_catalog::nameOf<R>()) {
    if (c >= 'A' && c <= 'Z') {
      target += first ? "" : "_";
      target += static_cast<char>(c - 'A' + 'a');
    } else {
      target += c;
    }
    first = false;
  }
  return target + "_decode";
}

// The record decoder's target that this program is, the one part of it built for each record
// (record_decode_target.cpp).
extern const char kRecordDecodeTarget[];

}  // namespace markora_fuzz

#endif  // MARKORA_FUZZ_TARGETS_H
