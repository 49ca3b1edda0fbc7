#include "log_capture.h"

namespace markora_test {

std::ostream& operator<<(std::ostream& out, const LogRecord& record) {
  return out << "{" << record.severity << ", " << record.code << ", \"" << record.format
             << "\", \"" << record.message << "\", " << record.file << ":" << record.line
             << ", " << record.function << ", " << record.component << "}";
}

LogCapture::LogCapture()
    : previous_sink_(hobrin_set_sink(&LogCapture::receive, this, &previous_context_)) {}

LogCapture::~LogCapture() { hobrin_set_sink(previous_sink_, previous_context_, nullptr); }

void LogCapture::receive(const hobrin_record* record, void* context) {
  static_cast<LogCapture*>(context)->records_.push_back(
      LogRecord{record->severity, record->code, record->format, record->message, record->file,
                record->line, record->function, record->component});
}

}  // namespace markora_test
