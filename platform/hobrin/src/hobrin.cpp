#include <hobrin/hobrin.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>

struct hobrin_report {
  int severity;
  int code;
  std::string format;
  std::string message;
};

namespace {

std::mutex sink_mutex;
hobrin_sink current_sink = nullptr;
void* current_context = nullptr;

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// Logged text is outside input: escaping control bytes keeps one report on one line, so a
// message cannot forge further lines of the log.
void appendEscaped(std::string& out, const char* text) {
  static const char hex[] = "0123456789abcdef";
  for (const char* p = orEmpty(text); *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0x0f];
    } else {
      out += static_cast<char>(byte);
    }
  }
}

void writeToStandardError(const hobrin_record& record) {
  std::string line = "hobrin: fatal ";
  line += std::to_string(record.severity) + "/" + std::to_string(record.code) + " [";
  appendEscaped(line, record.component);
  line += "] ";
  appendEscaped(line, record.file);
  line += ":" + std::to_string(record.line) + " ";
  appendEscaped(line, record.function);
  line += ": ";
  appendEscaped(line, record.message);
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// format is hobrin_fatal's own, forwarded: its callers' formats are checked there.
HOBRIN_PRINTF_FORMAT(1, 0)
std::string formatMessage(const char* format, std::va_list args) {
  std::va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) {
    return std::string();
  }
  std::string message(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(message.data(), message.size(), format, args);
  message.resize(static_cast<std::size_t>(length));
  return message;
}

}  // namespace

extern "C" {

hobrin_report* hobrin_fatal(int severity, int code, const char* format, ...) {
  try {
    auto* report = new hobrin_report{severity, code, orEmpty(format), std::string()};
    if (format != nullptr) {
      std::va_list args;
      va_start(args, format);
      report->message = formatMessage(format, args);
      va_end(args);
    }
    return report;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int hobrin_log(const char* file, int line, const char* function, const char* component,
               hobrin_report* report) {
  const hobrin_record record{report != nullptr ? report->severity : 0,
                             report != nullptr ? report->code : 0,
                             report != nullptr ? report->format.c_str() : "",
                             report != nullptr ? report->message.c_str() : "",
                             orEmpty(file),
                             line,
                             orEmpty(function),
                             orEmpty(component)};
  hobrin_sink sink = nullptr;
  void* context = nullptr;
  {
    std::lock_guard<std::mutex> lock(sink_mutex);
    sink = current_sink;
    context = current_context;
  }
  // Called outside the lock, so a sink may itself log or swap sinks.
  if (sink != nullptr) {
    sink(&record, context);
  } else {
    writeToStandardError(record);
  }
  delete report;
  return 0;
}

hobrin_sink hobrin_set_sink(hobrin_sink sink, void* context, void** previous_context) {
  std::lock_guard<std::mutex> lock(sink_mutex);
  const hobrin_sink previous = current_sink;
  if (previous_context != nullptr) {
    *previous_context = current_context;
  }
  current_sink = sink;
  current_context = context;
  return previous;
}

}  // extern "C"
