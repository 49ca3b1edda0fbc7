/*
 * Connects the log's C callback to C++ objects: each static receive casts its context back to the
 * object that installed it. LogCapture appends owning string copies, while ReportCount overwrites
 * fixed buffers under the mutex its readers also take.
 */
#include "log_capture.h"

#include <cstring>

namespace markora_test {

std::ostream& operator<<(std::ostream& out, const LogRecord& record) {
  return out << "{" << record.severity << ", " << record.code << ", \"" << record.format
             << "\", \"" << record.message << "\", " << record.file << ":" << record.line << ", "
             << record.function << ", " << record.component << "}";
}

LogCapture::LogCapture() = default;

void LogCapture::receive(const hobrin_record* record, void* context) {
  static_cast<LogCapture*>(context)->records_.push_back(
      LogRecord{record->severity, record->code, record->format, record->message, record->file,
                record->line, record->function, record->component});
}

namespace {

template <std::size_t N>
void keep(char (&buffer)[N], const char* text) {
  // strncpy writes no terminator when the text fills the count, so the last byte is set
  // separately; a 32-byte buffer keeps at most 31 characters. Null is kept as empty text.
  std::strncpy(buffer, text != nullptr ? text : "", N - 1);
  buffer[N - 1] = '\0';
}

}  // namespace

ReportCount::ReportCount() = default;

long ReportCount::reports() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return reports_;
}

std::string ReportCount::lastMessage() const {
  // Held until the returned string is built, so a concurrent report cannot change the buffer
  // during the copy.
  const std::lock_guard<std::mutex> lock(mutex_);
  return message_;
}

bool ReportCount::lastCameFrom(const char* function, const char* component) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Compares with the shortened copies: a function name over 127 characters or a component over 31
  // never matches.
  return std::strcmp(function_, function) == 0 && std::strcmp(component_, component) == 0;
}

void ReportCount::receive(const hobrin_record* record, void* context) {
  auto& count = *static_cast<ReportCount*>(context);
  // One lock spans the count and all three buffers, so readers never see parts of two reports.
  const std::lock_guard<std::mutex> lock(count.mutex_);
  ++count.reports_;
  keep(count.message_, record->message);
  keep(count.function_, record->function);
  keep(count.component_, record->component);
}

}  // namespace markora_test
