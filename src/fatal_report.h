// The library's one way of reporting misuse: hobrin_fatal, then hobrin_log with where it
// happened. The caller carries on when the report returns.
#ifndef MARKORA_SRC_FATAL_REPORT_H
#define MARKORA_SRC_FATAL_REPORT_H

#include <hobrin/hobrin.h>

// A macro, so that the file and line are those of the call. The format and its values go to
// hobrin_fatal as they are; the library formats nothing itself.
#define MARKORA_FATAL_REPORT(function, ...)                                 \
  static_cast<void>(::hobrin_log(__FILE__, __LINE__, (function), "MARKORA", \
                                 ::hobrin_fatal(1, 11504, __VA_ARGS__)))

#endif  // MARKORA_SRC_FATAL_REPORT_H
