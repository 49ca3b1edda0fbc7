// The benchmark families of the binary, registered by main in this order.
#ifndef MARKORA_BENCH_BENCHMARKS_H
#define MARKORA_BENCH_BENCHMARKS_H

#include <benchmark/benchmark.h>

#include <string>

namespace markora_bench {

void registerRecordBenchmarks();      // construction, copy, getters, equals, <
void registerMarshallerBenchmarks();  // SizeOf, Encode, Decode, the round trip
void registerTextBenchmarks();        // toString, ToString and FromString of an enumeration
void registerSizeSweepBenchmarks();   // the round trip from 16 bytes to 16 MiB of text
void registerToolBenchmarks();  // the tool's decode of a capture, in every view; its costs past
                                // damage and in diff
void registerAlignmentBenchmarks();  // diff's alignment of two value sequences, N and D doubled

// The text sizes of the sweep, 16 bytes to 16 MiB in steps of 4, as the benchmark's argument.
void sweepTextSizes(benchmark::internal::Benchmark* benchmark);

#ifdef MARKORA_BENCH_PROTOBUF
void registerProtobufBenchmarks();  // the same operations on equivalent protobuf messages
std::string protobufVersion();
#endif

}  // namespace markora_bench

#endif  // MARKORA_BENCH_BENCHMARKS_H
