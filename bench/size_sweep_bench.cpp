// How the cost grows with the text: the TextParams round trip from 16 bytes to 16 MiB of text,
// beside four memcpy calls of the text, the copies the round trip cannot avoid (the getters'
// copies in SizeOf and in Encode, the write into the stream, the read out of it).

#include "allocation_counter.h"
#include "benchmarks.h"
#include "samples.h"
#include "wire.h"

#include <markora/markora.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace markora_bench {
namespace {

void benchTextRoundTrip(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const markora::TextParams value = makeTextParams(makeText(size));
  benchRoundTrip<markora::TextParamsMarshaller>(state, value, size);
}

// The four copies with the round trip's own buffers: its getters' copies and the decoded text
// take turns in one block (each is freed before the next is made), the stream is another.
// Both exist, and their pages are touched, before the timing starts.
void benchFourCopies(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string text = makeText(size);
  std::vector<char> copy(size), stream(size);
  benchmark::DoNotOptimize(copy.data());  // escaped: no copy may be dropped as dead
  benchmark::DoNotOptimize(stream.data());
  AllocationMeter meter;
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), size);  // getText in SizeOf
    benchmark::ClobberMemory();
    std::memcpy(copy.data(), text.data(), size);    // getText in Encode
    std::memcpy(stream.data(), copy.data(), size);  // the write into the stream
    std::memcpy(copy.data(), stream.data(), size);  // the read out of it
    benchmark::ClobberMemory();
  }
  meter.report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

}  // namespace

void sweepTextSizes(benchmark::internal::Benchmark* benchmark) {
  constexpr std::int64_t kSmallestText = 16;
  constexpr std::int64_t kLargestText = std::int64_t{16} << 20;
  benchmark->RangeMultiplier(4)->Range(kSmallestText, kLargestText);
}

void registerSizeSweepBenchmarks() {
  sweepTextSizes(benchmark::RegisterBenchmark("TextParamsSweep/RoundTrip", benchTextRoundTrip));
  sweepTextSizes(benchmark::RegisterBenchmark("TextParamsSweep/memcpy x4", benchFourCopies));
}

}  // namespace markora_bench
