// The alignment of diff's two value sequences: its cost doubled in N (the values of each
// capture) with D (values removed and added) fixed, and in D with N fixed.

#include "benchmarks.h"

#include "value_alignment.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace markora_bench {
namespace {

// A sequence of n distinct keys, and a copy in which edits/2 of them are replaced by others:
// edits removals and additions, spread over the whole sequence.
void alignment(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto changes = static_cast<std::size_t>(state.range(1)) / 2;
  std::mt19937_64 random(2027);
  std::vector<std::uint64_t> a(n);
  for (auto& key : a) key = random();
  std::vector<std::uint64_t> b = a;
  for (std::size_t i = 0; i < changes; ++i) {
    b[(i * 2 + 1) * n / (changes * 2)] = random();
  }
  for (auto _ : state) {
    auto runs = markora_tool::alignValues(a, b, 4096);
    benchmark::DoNotOptimize(runs);
  }
  state.counters["values"] = static_cast<double>(n);
  state.counters["edits"] = static_cast<double>(changes * 2);
}

}  // namespace

void registerAlignmentBenchmarks() {
  auto* by_values = benchmark::RegisterBenchmark("Alignment/values", alignment);
  for (std::int64_t n = 1 << 14; n <= 1 << 18; n *= 2) by_values->Args({n, 64});
  auto* by_edits = benchmark::RegisterBenchmark("Alignment/edits", alignment);
  for (std::int64_t d = 16; d <= 256; d *= 2) by_edits->Args({1 << 16, d});
  by_values->Unit(benchmark::kMicrosecond);
  by_edits->Unit(benchmark::kMicrosecond);
}

}  // namespace markora_bench
