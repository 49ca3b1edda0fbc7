// Heap allocations per operation, seen through the global operator new that the benchmark
// binary replaces.
#ifndef MARKORA_BENCH_ALLOCATION_COUNTER_H
#define MARKORA_BENCH_ALLOCATION_COUNTER_H

#include <benchmark/benchmark.h>

namespace markora_bench {

// Allocations this thread has made through operator new so far.
long allocationCount() noexcept;

// Counts the allocations of one benchmark's timed loop and reports them per iteration as the
// counter "allocs". Work done with the timer paused is left out through exclude().
class AllocationMeter {
 public:
  AllocationMeter() : start_(allocationCount()) {}

  // Runs setup with the timer paused; neither its time nor its allocations count.
  template <typename Setup>
  void untimed(benchmark::State& state, Setup&& setup) {
    state.PauseTiming();
    const long before = allocationCount();
    setup();
    excluded_ += allocationCount() - before;
    state.ResumeTiming();
  }

  void report(benchmark::State& state) const {
    const long counted = allocationCount() - start_ - excluded_;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
  }

 private:
  long start_;
  long excluded_ = 0;
};

}  // namespace markora_bench

#endif  // MARKORA_BENCH_ALLOCATION_COUNTER_H
