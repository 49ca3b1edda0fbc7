// Diagnostic log library: the C API through which markora reports misuse.
//
// A report is made by hobrin_fatal and handed on, with where it happened, by hobrin_log. This
// implementation never ends the process. Each report goes to the installed sink, or, when none
// is installed, to standard error as one line with control characters escaped.
#ifndef HOBRIN_HOBRIN_H
#define HOBRIN_HOBRIN_H

#include <hobrin/hobrin_export.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct hobrin_report hobrin_report;  // opaque

#if defined(__GNUC__) || defined(__clang__)
#define HOBRIN_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))
#else
#define HOBRIN_PRINTF_FORMAT(format_index, first_arg)
#endif

// Makes a report; the format and its values are filled in printf-style. Returns NULL only when
// memory is exhausted, and then holds on to nothing; hobrin_log accepts that NULL.
HOBRIN_EXPORT hobrin_report* hobrin_fatal(int severity, int code, const char* format, ...)
    HOBRIN_PRINTF_FORMAT(3, 4);

// Adds where it happened, hands the report to the sink, and releases it. Returns 0. A NULL
// report is still delivered, with severity and code 0 and an empty format and message.
// Nothing of its own makes it fail: the line to standard error goes out in one write, so that
// another writer's output never lands inside it, and when no memory is left for the line, in
// pieces written without allocating. A sink may itself log or set a sink. A sink should not
// throw; when one does, the report is still released and the exception passes to the caller of
// hobrin_log unchanged.
HOBRIN_EXPORT int hobrin_log(const char* file, int line, const char* function,
                             const char* component, hobrin_report* report);

// Everything a report carries, as a sink receives it. The strings live only for the call.
typedef struct hobrin_record {
  int severity;
  int code;
  const char* format;   // as given to hobrin_fatal
  const char* message;  // the format filled in
  const char* file;
  int line;
  const char* function;
  const char* component;
} hobrin_record;

typedef void (*hobrin_sink)(const hobrin_record* record, void* context);

// Routes every later report to sink (called with context), or back to standard error when sink
// is NULL. Returns the sink that was installed before, and its context through previous_context
// when that is not NULL, so a caller can restore it. Returns once every call into the sink it
// replaced has returned, so the caller may then destroy that sink's context; the calls of the
// calling thread itself are not waited for, so a sink may replace itself. A sink must not wait
// for a thread that is inside hobrin_set_sink.
HOBRIN_EXPORT hobrin_sink hobrin_set_sink(hobrin_sink sink, void* context,
                                          void** previous_context);

#ifdef __cplusplus
}
#endif

#endif  // HOBRIN_HOBRIN_H
