// Receives the reports of the diagnostic log while it lives, through the log's sink: LogCapture
// keeps every field of every report; ReportCount only counts them and keeps the last one's
// names, without allocating. InstalledSink is what both install their sink with.
#ifndef MARKORA_TESTS_SUPPORT_LOG_CAPTURE_H
#define MARKORA_TESTS_SUPPORT_LOG_CAPTURE_H

#include <hobrin/hobrin.h>

#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace markora_test {

struct LogRecord {
  int severity = 0;
  int code = 0;
  std::string format;
  std::string message;
  std::string file;
  int line = 0;
  std::string function;
  std::string component;
};

std::ostream& operator<<(std::ostream& out, const LogRecord& record);

// Routes every report to sink (to standard error for none) while it lives, then puts back
// whatever was installed before.
class InstalledSink {
 public:
  explicit InstalledSink(hobrin_sink sink = nullptr, void* context = nullptr)
      : previous_sink_(hobrin_set_sink(sink, context, &previous_context_)) {}
  ~InstalledSink() { hobrin_set_sink(previous_sink_, previous_context_, nullptr); }
  InstalledSink(const InstalledSink&) = delete;
  InstalledSink& operator=(const InstalledSink&) = delete;

 private:
  void* previous_context_ = nullptr;  // before previous_sink_, whose initialiser sets it
  hobrin_sink previous_sink_;
};

class LogCapture {
 public:
  LogCapture();  // user-provided, so that a const LogCapture can be made
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& records() const { return records_; }

 private:
  static void receive(const hobrin_record* record, void* context);

  std::vector<LogRecord> records_;
  InstalledSink sink_{&LogCapture::receive, this};  // last: reports arrive once all is made
};

// For tests that make allocations fail while reports are made: a sink that allocates would add
// failures of its own. Safe to be called from several threads at once.
class ReportCount {
 public:
  ReportCount();  // user-provided, so that a const ReportCount can be made
  ReportCount(const ReportCount&) = delete;
  ReportCount& operator=(const ReportCount&) = delete;

  long reports() const;
  // Of the last report, cut to the buffers' length.
  std::string lastMessage() const;
  // Whether the last report named function and component; allocates nothing.
  bool lastCameFrom(const char* function, const char* component) const;

 private:
  static void receive(const hobrin_record* record, void* context);

  mutable std::mutex mutex_;
  long reports_ = 0;
  char message_[256] = {};
  char function_[128] = {};
  char component_[32] = {};
  InstalledSink sink_{&ReportCount::receive, this};  // last: reports arrive once all is made
};

}  // namespace markora_test

#endif  // MARKORA_TESTS_SUPPORT_LOG_CAPTURE_H
