// The diagnostic log stand-in: what a sink receives, the single escaped line that goes to
// standard error when no sink is installed, and that exhausted memory costs a report its
// contents at most, never a leak or an exception.

#include <hobrin/hobrin.h>

#include <gtest/gtest.h>

#include "../support/allocation_counter.h"
#include "../support/allocation_sweep.h"
#include "../support/log_capture.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using markora_test::Absorption;
using markora_test::AllocationCounter;
using markora_test::AllocationFailure;
using markora_test::FailureOutcome;
using markora_test::InstalledSink;
using markora_test::LogCapture;
using markora_test::ReportCount;
using markora_test::sweepAllocationFailures;
using markora_test::sweepAllocationFailuresOn;

struct SinkCalls {
  int calls = 0;
  std::string last_message;
};

void firstSink(const hobrin_record* record, void* context) {
  auto* calls = static_cast<SinkCalls*>(context);
  ++calls->calls;
  calls->last_message = record->message;
}

void secondSink(const hobrin_record* record, void* context) { firstSink(record, context); }

std::size_t occurrences(const std::string& text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(HobrinTest, SinkReceivesOneRecordWithEveryField) {
  const LogCapture log;
  hobrin_report* report = hobrin_fatal(1, 11504, "Value is not a X: %s", "abc");
  EXPECT_EQ(hobrin_log("src/markora_tostring.cpp", 123, "velt::iface::markora::FromString",
                       "MARKORA", report),
            0);

  ASSERT_EQ(log.records().size(), 1u);
  const auto& record = log.records().front();
  EXPECT_EQ(record.severity, 1);
  EXPECT_EQ(record.code, 11504);
  EXPECT_EQ(record.format, "Value is not a X: %s");
  EXPECT_EQ(record.message, "Value is not a X: abc");
  EXPECT_EQ(record.file, "src/markora_tostring.cpp");
  EXPECT_EQ(record.line, 123);
  EXPECT_EQ(record.function, "velt::iface::markora::FromString");
  EXPECT_EQ(record.component, "MARKORA");
}

TEST(HobrinTest, MessageIsTheFormatFilledInPrintfStyle) {
  const std::string long_text(5000, 'y');
  const struct {
    std::function<hobrin_report*()> make;
    std::string format;
    std::string message;
  } cases[] = {
      {[] { return hobrin_fatal(2, 7, "no conversions"); }, "no conversions", "no conversions"},
      {[] { return hobrin_fatal(2, 7, "%d of %s, 100%%", -3, "ten"); }, "%d of %s, 100%%",
       "-3 of ten, 100%"},
      {[] { return hobrin_fatal(2, 7, "[%4d|%-3s]", 5, "a"); }, "[%4d|%-3s]", "[   5|a  ]"},
      {[&] { return hobrin_fatal(2, 7, "<%s>", long_text.c_str()); }, "<%s>",
       "<" + long_text + ">"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const LogCapture log;
    EXPECT_EQ(hobrin_log("f.cpp", 1, "fn", "TEST", c.make()), 0);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records().front().format, c.format);
    EXPECT_EQ(log.records().front().message, c.message);
  }
}

TEST(HobrinTest, ReportsArriveOneEachInTheOrderLogged) {
  const LogCapture log;
  hobrin_log("a.cpp", 10, "first", "MARKORA", hobrin_fatal(1, 11504, "one"));
  hobrin_log("b.cpp", 20, "second", "MARKORA", hobrin_fatal(1, 11504, "two"));
  ASSERT_EQ(log.records().size(), 2u);
  EXPECT_EQ(log.records()[0].message, "one");
  EXPECT_EQ(log.records()[0].line, 10);
  EXPECT_EQ(log.records()[1].message, "two");
  EXPECT_EQ(log.records()[1].file, "b.cpp");
}

TEST(HobrinTest, SetSinkReturnsThePreviousSinkAndContextForRestoring) {
  const InstalledSink none;
  SinkCalls first;
  SinkCalls second;

  void* previous_context = &first;
  EXPECT_TRUE(hobrin_set_sink(&firstSink, &first, &previous_context) == nullptr);
  EXPECT_EQ(previous_context, nullptr);

  EXPECT_TRUE(hobrin_set_sink(&secondSink, &second, &previous_context) == &firstSink);
  EXPECT_EQ(previous_context, &first);
  hobrin_log("f.cpp", 1, "fn", "TEST", hobrin_fatal(1, 2, "to second"));
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.calls, 1);

  // Restoring what was returned routes reports back; a null context out-parameter is allowed.
  EXPECT_TRUE(hobrin_set_sink(&firstSink, previous_context, nullptr) == &secondSink);
  hobrin_log("f.cpp", 2, "fn", "TEST", hobrin_fatal(1, 2, "to first"));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.last_message, "to first");
  EXPECT_EQ(second.calls, 1);
}

// Runs body on a thread of its own and ends the program when it has not returned within a
// minute: a deadlock would otherwise hold the whole run until its timeout.
void failOnDeadlock(const std::function<void()>& body) {
  std::promise<void> returned;
  std::future<void> done = returned.get_future();
  std::thread thread([&] {
    body();
    returned.set_value();
  });
  if (done.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    std::fputs("deadlock: a call into the log did not return within a minute\n", stderr);
    std::abort();
  }
  thread.join();
}

struct ReentrantContext {
  std::vector<std::string> messages;      // what reached the sink with this context
  bool inside = false;                    // whether a call of loggingSink is in progress
  ReentrantContext* successor = nullptr;  // what replacingSink installs
  hobrin_sink replaced = nullptr;         // what its hobrin_set_sink returned
  void* replaced_context = nullptr;
};

void recordingSink(const hobrin_record* record, void* context) {
  static_cast<ReentrantContext*>(context)->messages.push_back(record->message);
}

// Logs a report of its own from inside the call, which comes back to it.
void loggingSink(const hobrin_record* record, void* context) {
  auto& self = *static_cast<ReentrantContext*>(context);
  self.messages.push_back(record->message);
  if (!self.inside) {
    self.inside = true;
    hobrin_log("inner.cpp", 2, "inner", "TEST", hobrin_fatal(1, 2, "from inside the sink"));
    self.inside = false;
  }
}

// Hands the log on to its successor from inside the call.
void replacingSink(const hobrin_record* record, void* context) {
  auto& self = *static_cast<ReentrantContext*>(context);
  self.messages.push_back(record->message);
  self.replaced = hobrin_set_sink(&recordingSink, self.successor, &self.replaced_context);
}

// A sink is the host's code, and may use the log itself: neither a report logged from inside
// a sink nor a sink replaced from inside its own call waits for that call to end.
TEST(HobrinTest, ASinkMayLogAndSetASinkItself) {
  const InstalledSink none;
  {
    SCOPED_TRACE("a sink that logs");
    ReentrantContext context;
    failOnDeadlock([&] {
      const InstalledSink logging(&loggingSink, &context);
      hobrin_log("outer.cpp", 1, "outer", "TEST", hobrin_fatal(1, 2, "logged by the host"));
    });
    EXPECT_EQ(context.messages,
              (std::vector<std::string>{"logged by the host", "from inside the sink"}));
  }
  {
    SCOPED_TRACE("a sink that sets a sink");
    ReentrantContext successor;
    ReentrantContext context;
    context.successor = &successor;
    failOnDeadlock([&] {
      const InstalledSink replacing(&replacingSink, &context);
      hobrin_log("a.cpp", 1, "fn", "TEST", hobrin_fatal(1, 2, "to the first"));
      hobrin_log("b.cpp", 2, "fn", "TEST", hobrin_fatal(1, 2, "to its successor"));
    });
    EXPECT_EQ(context.messages, std::vector<std::string>{"to the first"});
    EXPECT_EQ(successor.messages, std::vector<std::string>{"to its successor"});
    EXPECT_TRUE(context.replaced == &replacingSink);
    EXPECT_EQ(context.replaced_context, &context);
  }
}

// ---- Threads ----

// A sink's context is the host's: once hobrin_set_sink has returned, the host may destroy the
// context it replaced, so no call into the old sink may still be running then. Here the host
// marks each context it replaced as destroyed, with a plain write that ThreadSanitizer sees
// racing a sink's read; elsewhere a sink that finds its context destroyed counts a late call.
struct SwappedContext {
  bool destroyed = false;
  std::atomic<long> calls{0};
};

std::atomic<long> late_calls{0};

void swappedSink(const hobrin_record*, void* context) {
  auto& self = *static_cast<SwappedContext*>(context);
  if (self.destroyed) {
    late_calls.fetch_add(1);
  }
  self.calls.fetch_add(1);
}

TEST(ConcurrentHobrin, ASinkReplacedWhileOtherThreadsLogIsDoneWithWhenSetSinkReturns) {
  constexpr int kLoggers = 3;
  constexpr int kSwaps = 2000;
  late_calls = 0;
  std::vector<std::unique_ptr<SwappedContext>> contexts;
  contexts.push_back(std::make_unique<SwappedContext>());
  const InstalledSink first(&swappedSink, contexts.back().get());

  std::atomic<bool> done{false};
  std::atomic<long> logged{0};
  std::vector<std::thread> loggers;
  for (int i = 0; i < kLoggers; ++i) {
    loggers.emplace_back([&] {
      while (!done.load()) {
        hobrin_log("f.cpp", 1, "fn", "TEST", hobrin_fatal(1, 2, "logged"));
        logged.fetch_add(1);
      }
    });
  }
  for (int swap = 0; swap < kSwaps; ++swap) {
    contexts.push_back(std::make_unique<SwappedContext>());
    hobrin_set_sink(&swappedSink, contexts.back().get(), nullptr);
    contexts[contexts.size() - 2]->destroyed = true;
  }
  done = true;
  for (std::thread& logger : loggers) {
    logger.join();
  }
  hobrin_set_sink(nullptr, nullptr, nullptr);

  long delivered = 0;
  for (const auto& context : contexts) {
    delivered += context->calls.load();
  }
  EXPECT_EQ(late_calls.load(), 0) << "calls into a sink after hobrin_set_sink replaced it";
  EXPECT_EQ(delivered, logged.load());
}

// A sink that holds the thread calling it until released, so that a test can replace it while
// that call is in progress.
struct HeldSink {
  std::promise<void> entered;
  std::promise<void> release;
  std::atomic<bool> left{false};
};

void holdingSink(const hobrin_record*, void* context) {
  auto& self = *static_cast<HeldSink*>(context);
  self.entered.set_value();
  self.release.get_future().wait();
  self.left = true;
}

// With nothing else logged, only the end of the call into the replaced sink can wake
// hobrin_set_sink: it must wait for that call, and return once it has ended.
TEST(ConcurrentHobrin, SetSinkWaitsForACallInProgressAndReturnsWhenItEnds) {
  HeldSink held;
  const InstalledSink holding(&holdingSink, &held);
  std::thread logger([] { hobrin_log("f.cpp", 1, "fn", "TEST", hobrin_fatal(1, 2, "held")); });
  held.entered.get_future().wait();

  std::atomic<bool> returned{false};
  bool left_before_return = false;
  std::thread replacer([&] {
    SinkCalls second;
    hobrin_set_sink(&firstSink, &second, nullptr);
    left_before_return = held.left.load();
    returned = true;
  });
  // Long enough for a hobrin_set_sink that does not wait to have returned.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(returned.load())
      << "hobrin_set_sink returned while the old sink was still called";
  held.release.set_value();
  failOnDeadlock([&] {
    replacer.join();
    logger.join();
  });
  EXPECT_TRUE(left_before_return) << "hobrin_set_sink returned before the old sink's call ended";
}

// A sink that holds its first call until released and lets every later one through, so that
// other threads may log into it while that call is held.
struct FirstCallHeld {
  std::promise<void> entered;
  std::promise<void> release;
  std::atomic<bool> left{false};
  std::atomic<int> calls{0};
};

void holdingFirstCallSink(const hobrin_record*, void* context) {
  auto& self = *static_cast<FirstCallHeld*>(context);
  if (self.calls.fetch_add(1) != 0) {
    return;
  }
  self.entered.set_value();
  self.release.get_future().wait();
  self.left = true;
}

void countingSink(const hobrin_record*, void* context) {
  static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

// Logs until a call has reached the sink behind calls: the gate that says a hobrin_set_sink
// running on another thread has installed it.
void logUntilReached(const std::atomic<int>& calls) {
  while (calls.load() == 0) {
    hobrin_log("f.cpp", 1, "fn", "TEST", hobrin_fatal(1, 2, "probe"));
  }
}

// What one hobrin_set_sink on a thread of its own returned, and whether the call held in the
// sink it replaced had ended when it did.
struct Replacement {
  hobrin_sink previous = nullptr;
  void* previous_context = nullptr;
  bool held_call_left = false;
};

// Two threads replace two different sinks, each while a call into the sink it replaces is
// held: each waits for the call into its own sink alone, and gets that sink back.
TEST(ConcurrentHobrin, TwoThreadsReplacingTwoSinksEachWaitForTheirOwnSinksCall) {
  const InstalledSink none;
  FirstCallHeld first;
  FirstCallHeld second;
  std::atomic<int> third_calls{0};
  hobrin_set_sink(&holdingFirstCallSink, &first, nullptr);

  std::thread first_logger(
      [] { hobrin_log("f.cpp", 1, "fn", "TEST", hobrin_fatal(1, 2, "held in the first")); });
  first.entered.get_future().wait();

  std::atomic<bool> first_returned{false};
  Replacement first_replacement;
  std::thread first_replacer([&] {
    first_replacement.previous =
        hobrin_set_sink(&holdingFirstCallSink, &second, &first_replacement.previous_context);
    first_replacement.held_call_left = first.left.load();
    first_returned = true;
  });
  // Reports that reach the first sink pass through it; the first that reaches the second is
  // held there, once the first replacer has installed it.
  std::thread second_logger([&] { logUntilReached(second.calls); });
  second.entered.get_future().wait();
  EXPECT_FALSE(first_returned.load())
      << "the first sink's call is held, yet its replacer returned";

  std::promise<Replacement> second_done;
  std::future<Replacement> second_result = second_done.get_future();
  std::thread second_replacer([&] {
    Replacement replacement;
    replacement.previous =
        hobrin_set_sink(&countingSink, &third_calls, &replacement.previous_context);
    replacement.held_call_left = second.left.load();
    second_done.set_value(replacement);
  });
  logUntilReached(third_calls);
  EXPECT_NE(second_result.wait_for(std::chrono::seconds(0)), std::future_status::ready)
      << "the second sink's call is held, yet its replacer returned";

  second.release.set_value();
  // The first sink's call is still held: the second replacer must return without it.
  const bool second_returned = second_result.wait_for(std::chrono::minutes(1)) ==
                               std::future_status::ready;
  EXPECT_TRUE(second_returned)
      << "replacing the second sink waited for the held call into the first";
  first.release.set_value();
  failOnDeadlock([&] {
    first_logger.join();
    second_logger.join();
    first_replacer.join();
    second_replacer.join();
  });
  ASSERT_TRUE(first_returned.load());
  const Replacement second_replacement = second_result.get();

  EXPECT_TRUE(first_replacement.previous == &holdingFirstCallSink);
  EXPECT_EQ(first_replacement.previous_context, &first);
  EXPECT_TRUE(first_replacement.held_call_left)
      << "the first sink was replaced while its call was still running";
  EXPECT_TRUE(second_replacement.previous == &holdingFirstCallSink);
  EXPECT_EQ(second_replacement.previous_context, &second);
  EXPECT_TRUE(second_replacement.held_call_left)
      << "the second sink was replaced while its call was still running";
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

void writeToStandardErrorAtOnce(const std::string& text) {
#ifdef _WIN32
  static_cast<void>(::_write(2, text.data(), static_cast<unsigned int>(text.size())));
#else
  static_cast<void>(::write(2, text.data(), text.size()));
#endif
}

// Each line goes out in one write, so another writer's output lands between lines, never inside
// one; a line longer than any fixed buffer shows it.
TEST(ConcurrentHobrin, LinesToStandardErrorStayWholeBesideAnotherWriter) {
  const InstalledSink none;
  constexpr int kReports = 300;
  const std::string value(700, 'v');
  const std::string report_line = "hobrin: fatal 1/2 [TEST] f.cpp:3 fn: <" + value + ">";
  const std::string other_line = "a line of another writer";

  testing::internal::CaptureStderr();
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  std::thread other([&] {
    const std::string line = other_line + "\n";
    for (int written = 0; written < 100000 && !done.load(); ++written) {
      writeToStandardErrorAtOnce(line);
      started = true;
    }
  });
  while (!started.load()) {
    std::this_thread::yield();
  }
  for (int i = 0; i < kReports; ++i) {
    hobrin_log("f.cpp", 3, "fn", "TEST", hobrin_fatal(1, 2, "<%s>", value.c_str()));
  }
  done = true;
  other.join();
  const std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStderr());

  long reports = 0;
  long broken = 0;
  std::string first_broken;
  for (const std::string& line : lines) {
    if (line == report_line) {
      ++reports;
    } else if (line != other_line && broken++ == 0) {
      first_broken = line.substr(0, 120);
    }
  }
  EXPECT_EQ(reports, kReports);
  EXPECT_EQ(broken, 0) << "lines cut or mixed, the first: " << first_broken;
}

// The descriptor calls of the captures of standard error below.
#ifdef _WIN32
int duplicate(int descriptor) { return ::_dup(descriptor); }
void duplicateOnto(int from, int to) { ::_dup2(from, to); }
void closeDescriptor(int descriptor) { ::_close(descriptor); }
int descriptorOf(std::FILE* file) { return ::_fileno(file); }
bool makePipe(int (&ends)[2]) { return ::_pipe(ends, 1 << 16, _O_BINARY) == 0; }
long readDescriptor(int descriptor, char* buffer, unsigned int size) {
  return ::_read(descriptor, buffer, size);
}
#else
int duplicate(int descriptor) { return ::dup(descriptor); }
void duplicateOnto(int from, int to) { ::dup2(from, to); }
void closeDescriptor(int descriptor) { ::close(descriptor); }
int descriptorOf(std::FILE* file) { return ::fileno(file); }
bool makePipe(int (&ends)[2]) { return ::pipe(ends) == 0; }
long readDescriptor(int descriptor, char* buffer, std::size_t size) {
  return static_cast<long>(::read(descriptor, buffer, size));
}
#endif

// Descriptor 2 pointed at another descriptor while this lives; what the host has buffered goes
// out first, on the way in and on the way back.
class StandardErrorRedirect {
 public:
  explicit StandardErrorRedirect(int target) : saved_((std::fflush(stderr), duplicate(2))) {
    duplicateOnto(target, 2);
  }
  StandardErrorRedirect(const StandardErrorRedirect&) = delete;
  StandardErrorRedirect& operator=(const StandardErrorRedirect&) = delete;
  ~StandardErrorRedirect() {
    std::fflush(stderr);
    duplicateOnto(saved_, 2);
    closeDescriptor(saved_);
  }

 private:
  int saved_;
};

// Standard error replaced by a pipe while this lives, which a thread of its own drains.
class StandardErrorPipe {
 public:
  StandardErrorPipe() {
    int ends[2] = {-1, -1};
    if (!makePipe(ends)) {
      ADD_FAILURE() << "no pipe for standard error";
      return;
    }
    redirect_.emplace(ends[1]);
    closeDescriptor(ends[1]);
    reader_ = std::thread([this, read_end = ends[0]] {
      char chunk[4096];
      for (long got; (got = readDescriptor(read_end, chunk, sizeof chunk)) > 0;) {
        bytes_.append(chunk, static_cast<std::size_t>(got));
      }
      closeDescriptor(read_end);
    });
  }
  StandardErrorPipe(const StandardErrorPipe&) = delete;
  StandardErrorPipe& operator=(const StandardErrorPipe&) = delete;
  ~StandardErrorPipe() { static_cast<void>(take()); }

  // Everything written since construction; stops the capture. Giving standard error back
  // closes the pipe's last write end, which ends the reader.
  std::string take() {
    if (!redirect_) {
      return std::string();
    }
    redirect_.reset();
    reader_.join();
    return std::move(bytes_);
  }

 private:
  std::optional<StandardErrorRedirect> redirect_;
  std::thread reader_;
  std::string bytes_;
};

#ifdef PIPE_BUF
constexpr std::size_t kPipeAtomicWrite = PIPE_BUF;
#else
constexpr std::size_t kPipeAtomicWrite = 4096;  // no such promise on Windows: a page
#endif

// A write to a pipe of more than its atomic size may go in pieces, between which another
// thread's write can land: the lines of threads that log at once must still come out whole.
TEST(ConcurrentHobrin, LinesLongerThanAPipesAtomicWriteStayWholeFromSeveralThreads) {
  const InstalledSink none;
  constexpr int kThreads = 4;
  constexpr int kLinesEach = 40;
  const std::size_t length = 4 * kPipeAtomicWrite;
  std::vector<std::string> lines_of;
  for (int thread = 0; thread < kThreads; ++thread) {
    lines_of.push_back("hobrin: fatal 1/2 [TEST] f.cpp:3 fn: " +
                       std::string(length, static_cast<char>('a' + thread)));
  }

  StandardErrorPipe captured;
  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  std::vector<std::thread> loggers;
  for (int thread = 0; thread < kThreads; ++thread) {
    loggers.emplace_back([&, fill = static_cast<char>('a' + thread)] {
      const std::string message(length, fill);
      started.wait();
      for (int line = 0; line < kLinesEach; ++line) {
        hobrin_log("f.cpp", 3, "fn", "TEST", hobrin_fatal(1, 2, "%s", message.c_str()));
      }
    });
  }
  start.set_value();
  for (std::thread& logger : loggers) {
    logger.join();
  }
  const std::vector<std::string> lines = linesOf(captured.take());

  std::vector<int> whole(kThreads, 0);
  long broken = 0;
  std::string first_broken;
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();  // the line end a Windows text stream has
    }
    const auto found = std::find(lines_of.begin(), lines_of.end(), line);
    if (found != lines_of.end()) {
      ++whole[static_cast<std::size_t>(found - lines_of.begin())];
    } else if (broken++ == 0) {
      first_broken = line.substr(0, 80) + "... (" + std::to_string(line.size()) + " bytes)";
    }
  }
  EXPECT_EQ(broken, 0) << "lines cut or mixed, the first: " << first_broken;
  EXPECT_EQ(whole, std::vector<int>(kThreads, kLinesEach));
}

// Logged text is outside input: it must not be able to start a line of its own.
TEST(HobrinTest, WithoutSinkWritesOneLineToStandardErrorWithControlBytesEscaped) {
  const InstalledSink none;
  testing::internal::CaptureStderr();
  // The literal is split so that 'c' is not read as part of the hex escape.
  hobrin_report* report = hobrin_fatal(1, 11504, "Value is not a X: %s",
                                       "a\nb\x1b"
                                       "c\\d\x7f");
  const int result = hobrin_log("src/file.cpp", 77, "ns::fn\r", "MARKORA", report);
  const std::string out = testing::internal::GetCapturedStderr();

  EXPECT_EQ(result, 0);
  EXPECT_EQ(occurrences(out, '\n'), 1u) << out;
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  EXPECT_TRUE(std::all_of(out.begin(), out.end() - 1, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7f;
  })) << out;
  EXPECT_TRUE(contains(out, "Value is not a X: a\\x0ab\\x1bc\\\\d\\x7f")) << out;
  EXPECT_TRUE(contains(out, "ns::fn\\x0d")) << out;
  for (const char* field : {"src/file.cpp", "77", "MARKORA", "11504"}) {
    EXPECT_TRUE(contains(out, field)) << field << " missing from " << out;
  }
}

// Standard error's bytes as they reach the file behind descriptor 2, line ends and all (a
// capture that reads them back as text would turn a CR LF into LF, and a missing CR with it).
class StandardErrorBytes {
 public:
  StandardErrorBytes() : file_(std::tmpfile()) {
    EXPECT_NE(file_, nullptr) << "no temporary file for standard error";
    if (file_ != nullptr) {
      redirect_.emplace(descriptorOf(file_));
    }
  }
  StandardErrorBytes(const StandardErrorBytes&) = delete;
  StandardErrorBytes& operator=(const StandardErrorBytes&) = delete;
  ~StandardErrorBytes() { static_cast<void>(take()); }

  // Everything written since construction, the host's buffered text flushed first; stops the
  // capture.
  std::string take() {
    if (file_ == nullptr) {
      return std::string();
    }
    redirect_.reset();
    std::string bytes;
    std::rewind(file_);
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
      bytes.push_back(static_cast<char>(c));
    }
    std::fclose(file_);
    file_ = nullptr;
    return bytes;
  }

 private:
  std::FILE* file_;
  std::optional<StandardErrorRedirect> redirect_;
};

#ifdef _WIN32
constexpr const char kLineEnd[] = "\r\n";  // as the runtime ends a line of a text stream
#else
constexpr const char kLineEnd[] = "\n";
#endif

// The whole line, its end included, byte for byte.
TEST(HobrinTest, LineToStandardErrorHasExactlyItsBytes) {
  const InstalledSink none;
  StandardErrorBytes captured;
  hobrin_log("src/file.cpp", 77, "ns::fn", "MARKORA", hobrin_fatal(1, 11504, "v=%d", 5));
  EXPECT_EQ(
      captured.take(),
      std::string("hobrin: fatal 1/11504 [MARKORA] src/file.cpp:77 ns::fn: v=5") + kLineEnd);
}

// Bytes of 0x80 and above are no control bytes: UTF-8 text reaches the line as it is, and a
// control byte among them is still escaped.
TEST(HobrinTest, BytesOf0x80AndAboveReachTheLineUnchanged) {
  const InstalledSink none;
  std::string every_high_byte;
  for (int byte = 0x80; byte <= 0xff; ++byte) {
    every_high_byte.push_back(static_cast<char>(byte));
  }
  const struct {
    const char* name;
    std::string message;
    std::string shown;
  } cases[] = {
      {"UTF-8 text", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"every byte from 0x80 on", every_high_byte, every_high_byte},
      {"control bytes among them", "\xff\n\x80\x1b\xc3", "\xff\\x0a\x80\\x1b\xc3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandardErrorBytes captured;
    hobrin_log("src/f\xc3\xa9.cpp", 7, "fn", "TEST",
               hobrin_fatal(1, 2, "%s", c.message.c_str()));
    EXPECT_EQ(captured.take(),
              "hobrin: fatal 1/2 [TEST] src/f\xc3\xa9.cpp:7 fn: " + c.shown + kLineEnd);
  }
}

// What the host has written to standard error before a report comes before the report's line,
// even from a fully buffered stream, where it waits until flushed.
TEST(HobrinTest, HostsBufferedStandardErrorGoesOutBeforeTheLine) {
  const InstalledSink none;
  static char buffer[4096];
  StandardErrorBytes captured;
  ASSERT_EQ(std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer), 0);
  std::fputs("the host's unfinished line, ", stderr);
  hobrin_log("f.cpp", 3, "fn", "TEST", hobrin_fatal(1, 2, "logged"));
  const std::string bytes = captured.take();
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  EXPECT_EQ(
      bytes,
      std::string("the host's unfinished line, hobrin: fatal 1/2 [TEST] f.cpp:3 fn: logged") +
          kLineEnd);
}

TEST(HobrinTest, NullReportReturnsZeroAndIsStillDelivered) {
  const LogCapture log;
  EXPECT_EQ(hobrin_log("f.cpp", 5, "fn", "MARKORA", nullptr), 0);
  ASSERT_EQ(log.records().size(), 1u);
  const auto& record = log.records().front();
  EXPECT_EQ(record.format, "");
  EXPECT_EQ(record.message, "");
  EXPECT_EQ(record.file, "f.cpp");
  EXPECT_EQ(record.line, 5);
  EXPECT_EQ(record.function, "fn");
  EXPECT_EQ(record.component, "MARKORA");
}

// ---- Exhausted memory ----

// Longer than the small-string buffer, so that the format a report keeps is an allocation too.
constexpr const char kLongFormat[] = "a format longer than any small-string buffer: %s";

// hobrin_fatal that cannot make its report returns NULL, which is still delivered; one that
// cannot fill in the message releases what it had made. Either way nothing is thrown.
TEST(HobrinAllocationFailure, EachReportReachesTheSinkOnceAndNothingLeaks) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  const ReportCount count;
  const std::string value(40, 'v');
  const long points = sweepAllocationFailures(
      "hobrin_fatal, then hobrin_log to a sink", Absorption::kIntoReport,
      [&] {
        const long before = count.reports();
        EXPECT_EQ(
            hobrin_log("f.cpp", 1, "fn", "TEST", hobrin_fatal(1, 2, kLongFormat, value.c_str())),
            0);
        EXPECT_EQ(count.reports(), before + 1);
        EXPECT_TRUE(count.lastCameFrom("fn", "TEST"));
      },
      [](FailureOutcome outcome) { EXPECT_EQ(outcome, FailureOutcome::kAbsorbed); });
  EXPECT_GT(points, 0);
  EXPECT_EQ(count.lastMessage(), "a format longer than any small-string buffer: " + value);
}

// The line to standard error is made in a buffer of its own, the one allocation, and written
// in one call; without that buffer it is written in pieces, allocating nothing. Either way a
// report that was made is written, and whole.
TEST(HobrinAllocationFailure, LineToStandardErrorIsWrittenWholeWithOrWithoutItsBuffer) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  const InstalledSink none;
  const std::string value(300, 'v');  // beyond the fixed buffer the pieces are made in
  const auto report = [&] { return hobrin_fatal(1, 11504, kLongFormat, value.c_str()); };
  const auto log = [](hobrin_report* made) {
    EXPECT_EQ(hobrin_log("src/file.cpp", 77, "ns::fn", "MARKORA", made), 0);
  };
  testing::internal::CaptureStderr();
  long runs = 0;
  const long points = sweepAllocationFailuresOn(
      "hobrin_log to standard error", Absorption::kIntoReport, report,
      [&](hobrin_report* made) {
        ++runs;
        log(made);
      },
      [](hobrin_report*, FailureOutcome outcome) {
        EXPECT_EQ(outcome, FailureOutcome::kAbsorbed);
      });
  long without_buffer = 0;
  {
    hobrin_report* made = report();
    const AllocationFailure buffer(1);
    const AllocationCounter counter;
    log(made);
    without_buffer = counter.count();
  }
  const std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStderr());
  EXPECT_EQ(points, 1);
  EXPECT_EQ(without_buffer, 1) << "allocations beside the buffer that failed";
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(runs + 1));
  for (const std::string& line : lines) {
    EXPECT_EQ(line, "hobrin: fatal 1/11504 [MARKORA] src/file.cpp:77 ns::fn: a format longer "
                    "than any small-string buffer: " +
                        value);
  }
}

TEST(HobrinAllocationFailure, ReportToStandardErrorIsWrittenOnceAndNothingLeaks) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  const InstalledSink none;
  testing::internal::CaptureStderr();
  long runs = 0;
  sweepAllocationFailures(
      "hobrin_fatal, then hobrin_log to standard error", Absorption::kIntoReport,
      [&] {
        ++runs;
        EXPECT_EQ(hobrin_log("f.cpp", 2, "fn", "TEST", hobrin_fatal(1, 2, kLongFormat, "x")), 0);
      },
      [](FailureOutcome outcome) { EXPECT_EQ(outcome, FailureOutcome::kAbsorbed); });
  const std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(runs));
  for (const std::string& line : lines) {
    // A report that could not be made is still written, with severity and code 0 and no message.
    EXPECT_TRUE(line == "hobrin: fatal 1/2 [TEST] f.cpp:2 fn: a format longer than any "
                        "small-string buffer: x" ||
                line == "hobrin: fatal 0/0 [TEST] f.cpp:2 fn: ")
        << line;
  }
}

void throwingSink(const hobrin_record*, void*) { throw std::runtime_error("the sink failed"); }

// A sink is the host's code: its exception is the host's to see, and the report is released
// on the way out.
TEST(HobrinTest, ExceptionOfASinkPassesOutAndTheReportIsReleased) {
  const InstalledSink throwing(&throwingSink);
  const AllocationCounter counter;
  EXPECT_THROW(hobrin_log("f.cpp", 3, "fn", "TEST", hobrin_fatal(1, 2, kLongFormat, "x")),
               std::runtime_error);
  if (markora_test::libraryAllocationsVisible()) {
    EXPECT_EQ(counter.balance(), 0);
  }
}

}  // namespace
