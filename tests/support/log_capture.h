// Receives every report of the diagnostic log while it lives, through the log's sink.
#ifndef MARKORA_TESTS_SUPPORT_LOG_CAPTURE_H
#define MARKORA_TESTS_SUPPORT_LOG_CAPTURE_H

#include <hobrin/hobrin.h>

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

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& records() const { return records_; }

 private:
  static void receive(const hobrin_record* record, void* context);

  std::vector<LogRecord> records_;
  void* previous_context_ = nullptr;  // before previous_sink_, whose initialiser sets it
  hobrin_sink previous_sink_;
};

}  // namespace markora_test

#endif  // MARKORA_TESTS_SUPPORT_LOG_CAPTURE_H
