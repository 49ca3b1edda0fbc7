#include <hobrin/hobrin.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

#include <condition_variable>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

struct hobrin_report {
  int severity;
  int code;
  std::string format;
  std::string message;
};

namespace {

// A call into a sink in progress, kept on the stack of the thread that makes it. Every one is
// listed, so that hobrin_set_sink can wait for the calls into the sink it replaces.
struct SinkCall {
  unsigned long long installation;  // of the sink called
  std::thread::id thread;
  SinkCall* previous;
  SinkCall* next;
};

// Guards the installed sink and the list of calls into sinks in progress.
std::mutex sink_mutex;
hobrin_sink current_sink = nullptr;
void* current_context = nullptr;
unsigned long long current_installation = 0;  // one more for every hobrin_set_sink
SinkCall* sink_calls = nullptr;

// Signalled when a call into a replaced sink ends. Never destroyed, so that a report logged
// while the process exits still finds it.
std::condition_variable& replacedSinkCallEnded() {
  alignas(std::condition_variable) static unsigned char storage[sizeof(std::condition_variable)];
  static std::condition_variable* const ended = ::new (storage) std::condition_variable;
  return *ended;
}

// Lists a call into the installed sink while it lives, the sink's exception included.
class SinkCallInProgress {
 public:
  // Takes the installed sink under the lock; the call itself is made without it, so that a
  // sink may log or set a sink.
  SinkCallInProgress() {
    const std::lock_guard<std::mutex> lock(sink_mutex);
    sink_ = current_sink;
    context_ = current_context;
    if (sink_ != nullptr) {
      call_ = SinkCall{current_installation, std::this_thread::get_id(), nullptr, sink_calls};
      if (sink_calls != nullptr) {
        sink_calls->previous = &call_;
      }
      sink_calls = &call_;
    }
  }
  SinkCallInProgress(const SinkCallInProgress&) = delete;
  SinkCallInProgress& operator=(const SinkCallInProgress&) = delete;
  ~SinkCallInProgress() {
    if (sink_ == nullptr) {
      return;
    }
    const std::lock_guard<std::mutex> lock(sink_mutex);
    (call_.previous != nullptr ? call_.previous->next : sink_calls) = call_.next;
    if (call_.next != nullptr) {
      call_.next->previous = call_.previous;
    }
    if (call_.installation != current_installation) {
      replacedSinkCallEnded().notify_all();
    }
  }

  hobrin_sink sink() const { return sink_; }
  void* context() const { return context_; }

 private:
  hobrin_sink sink_ = nullptr;
  void* context_ = nullptr;
  SinkCall call_{};
};

// Whether a call into the given installation runs on a thread other than this one: a sink
// that replaces itself is still inside its own call, which must not be waited for.
bool callOnOtherThread(unsigned long long installation) {
  const std::thread::id self = std::this_thread::get_id();
  for (const SinkCall* call = sink_calls; call != nullptr; call = call->next) {
    if (call->installation == installation && call->thread != self) {
      return true;
    }
  }
  return false;
}

// Keeps the lines of reports logged at once on different threads apart.
std::mutex standard_error_mutex;

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// The line of a report, put into any output that takes it a byte at a time.
template <typename Output>
void putRaw(Output& out, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    out.put(*p);
  }
}

// Logged text is outside input: escaping control bytes keeps one report on one line, so a
// message cannot forge further lines of the log.
template <typename Output>
void putEscaped(Output& out, const char* text) {
  static const char hex[] = "0123456789abcdef";
  for (const char* p = orEmpty(text); *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '\\') {
      out.put('\\');
      out.put('\\');
    } else if (byte < 0x20 || byte == 0x7f) {
      out.put('\\');
      out.put('x');
      out.put(hex[byte >> 4]);
      out.put(hex[byte & 0x0f]);
    } else {
      out.put(static_cast<char>(byte));
    }
  }
}

template <typename Output>
void putNumber(Output& out, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  putRaw(out, digits);
}

// Everything but the line's end.
template <typename Output>
void putLine(Output& out, const hobrin_record& record) {
  putRaw(out, "hobrin: fatal ");
  putNumber(out, record.severity);
  out.put('/');
  putNumber(out, record.code);
  putRaw(out, " [");
  putEscaped(out, record.component);
  putRaw(out, "] ");
  putEscaped(out, record.file);
  out.put(':');
  putNumber(out, record.line);
  out.put(' ');
  putEscaped(out, record.function);
  putRaw(out, ": ");
  putEscaped(out, record.message);
}

struct LineLength {
  void put(char) { ++length; }
  std::size_t length = 0;
};

struct LineBuffer {
  void put(char c) { *next++ = c; }
  char* next;
};

// Writes one line to standard error through a fixed buffer, in as many writes as it takes, so
// that a report which was made is always written, and whole, however little memory is left.
class StandardErrorLine {
 public:
  StandardErrorLine() = default;
  StandardErrorLine(const StandardErrorLine&) = delete;
  StandardErrorLine& operator=(const StandardErrorLine&) = delete;
  ~StandardErrorLine() {
    flush();
    std::fflush(stderr);
  }

  void put(char c) {
    if (used_ == sizeof buffer_) {
      flush();
    }
    buffer_[used_++] = c;
  }

 private:
  void flush() {
    std::fwrite(buffer_, 1, used_, stderr);
    used_ = 0;
  }

  char buffer_[256];
  std::size_t used_ = 0;
};

#ifdef _WIN32
// Written past the runtime's text translation, which would split it, so the line ends as the
// runtime ends a line of a text stream.
constexpr char kLineEnd[] = "\r\n";

void writeAtOnce(const char* data, std::size_t size) {
  const int descriptor = ::_fileno(stderr);
  if (descriptor < 0) {
    return;
  }
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
      handle == reinterpret_cast<HANDLE>(-2)) {
    return;  // no standard error, as in a program without a console
  }
  while (size > 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(size < 0x40000000u ? size : 0x40000000u);
    if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0) {
      return;
    }
    data += written;
    size -= written;
  }
}
#else
constexpr char kLineEnd[] = "\n";

void writeAtOnce(const char* data, std::size_t size) {
  const int descriptor = ::fileno(stderr);
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}
#endif

// Each line goes out in one write, so another writer's output never lands inside it; the
// buffer it is made in is the one allocation, and without it the line goes out in pieces.
void writeToStandardError(const hobrin_record& record) {
  const std::lock_guard<std::mutex> lock(standard_error_mutex);
  LineLength measured;
  putLine(measured, record);
  const std::size_t length = measured.length + sizeof kLineEnd - 1;
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[length]);
  if (buffer == nullptr) {
    StandardErrorLine line;
    putLine(line, record);
    line.put('\n');
    return;
  }
  LineBuffer line{buffer.get()};
  putLine(line, record);
  putRaw(line, kLineEnd);
  std::fflush(stderr);  // what the host left in the stream goes first
  writeAtOnce(buffer.get(), length);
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

// NULL when memory is exhausted. The report is owned here until it is whole, so a message that
// cannot be made costs no leak.
HOBRIN_PRINTF_FORMAT(3, 0)
hobrin_report* makeReport(int severity, int code, const char* format, std::va_list args) {
  try {
    std::unique_ptr<hobrin_report> report(
        new hobrin_report{severity, code, orEmpty(format), std::string()});
    if (format != nullptr) {
      report->message = formatMessage(format, args);
    }
    return report.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

hobrin_report* hobrin_fatal(int severity, int code, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  hobrin_report* report = makeReport(severity, code, format, args);
  va_end(args);
  return report;
}

int hobrin_log(const char* file, int line, const char* function, const char* component,
               hobrin_report* report) {
  // Released however the call ends, a sink's exception included.
  const std::unique_ptr<hobrin_report> owned(report);
  const hobrin_record record{report != nullptr ? report->severity : 0,
                             report != nullptr ? report->code : 0,
                             report != nullptr ? report->format.c_str() : "",
                             report != nullptr ? report->message.c_str() : "",
                             orEmpty(file),
                             line,
                             orEmpty(function),
                             orEmpty(component)};
  const SinkCallInProgress call;
  if (call.sink() != nullptr) {
    call.sink()(&record, call.context());
  } else {
    writeToStandardError(record);
  }
  return 0;
}

hobrin_sink hobrin_set_sink(hobrin_sink sink, void* context, void** previous_context) {
  std::unique_lock<std::mutex> lock(sink_mutex);
  const hobrin_sink previous = current_sink;
  if (previous_context != nullptr) {
    *previous_context = current_context;
  }
  current_sink = sink;
  current_context = context;
  const unsigned long long replaced = current_installation++;
  // Once this returns, the caller may destroy the context it replaced.
  replacedSinkCallEnded().wait(lock, [replaced] { return !callOnOtherThread(replaced); });
  return previous;
}

}  // extern "C"
