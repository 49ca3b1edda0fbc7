// Runs the benchmarks in a process that has one thread, or with --second-thread in one that
// has started a second thread and keeps it parked for the whole run. libstdc++ counts
// shared_ptr owners with plain increments while a process has one thread and with atomic ones
// once it has had a second, as it has beside a real IPC runtime. The mode goes into the
// output's context, and a run whose process is not in the mode asked for fails.

#include "benchmarks.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define MARKORA_BENCH_KNOWS_SINGLE_THREADED 1
#endif

namespace {

// A second thread that does nothing until the object is destroyed.
class ParkedThread {
 public:
  ParkedThread()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          released_.wait(lock, [this] { return release_; });
        }) {}
  ~ParkedThread() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      release_ = true;
    }
    released_.notify_one();
    thread_.join();
  }
  ParkedThread(const ParkedThread&) = delete;
  ParkedThread& operator=(const ParkedThread&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::thread thread_;  // last, so it starts once the members it waits on exist
};

// Takes --second-thread out of the arguments; true if it was there.
bool takeSecondThreadFlag(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--second-thread") == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return found;
}

std::string cpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      const auto value = line.find_first_not_of(" \t", line.find(':') + 1);
      return value == std::string::npos ? line : line.substr(value);
    }
  }
  return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  const bool second_thread = takeSecondThreadFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }

  std::optional<ParkedThread> parked;
  if (second_thread) {
    parked.emplace();
  }
#ifdef MARKORA_BENCH_KNOWS_SINGLE_THREADED
  if (static_cast<bool>(__libc_single_threaded) == second_thread) {
    std::cerr << "markora_bench: asked for "
              << (second_thread ? "a second thread" : "one thread")
              << ", but the C library counts the process as "
              << (__libc_single_threaded ? "single" : "multi") << "-threaded\n";
    return 1;
  }
  const char* counts = __libc_single_threaded ? "plain" : "atomic";
#else
  const char* counts = "unknown";
#endif
  benchmark::AddCustomContext("process_threads", second_thread ? "2" : "1");
  benchmark::AddCustomContext("shared_ptr_counts", counts);
  benchmark::AddCustomContext("cpu_model", cpuModel());
  benchmark::AddCustomContext("markora_build_type", MARKORA_BENCH_BUILD_TYPE);
  // Set when the run tells malloc to keep freed memory, which changes the large-text figures.
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  benchmark::AddCustomContext("glibc_tunables", tunables != nullptr ? tunables : "");

  markora_bench::registerRecordBenchmarks();
  markora_bench::registerMarshallerBenchmarks();
  markora_bench::registerTextBenchmarks();
  markora_bench::registerSizeSweepBenchmarks();
  markora_bench::registerToolBenchmarks();
  markora_bench::registerAlignmentBenchmarks();
#ifdef MARKORA_BENCH_PROTOBUF
  markora_bench::registerProtobufBenchmarks();
  benchmark::AddCustomContext("protobuf", markora_bench::protobufVersion());
#else
  benchmark::AddCustomContext("protobuf", "not built");
#endif

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef MARKORA_BENCH_KNOWS_SINGLE_THREADED
  if (!second_thread && !__libc_single_threaded) {
    std::cerr << "markora_bench: a thread was started during the run; its figures are not "
                 "those of a process with one thread\n";
    return 1;
  }
#endif
  return 0;
}
