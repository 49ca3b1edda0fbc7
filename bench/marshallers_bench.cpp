// The wire operations: SizeOf, Encode into a fresh stream after Reserve(SizeOf), Decode into a
// new value, and the round trip of all three; for an enumeration, Encode and Decode.

#include "allocation_counter.h"
#include "benchmarks.h"
#include "samples.h"
#include "wire.h"

#include <markora/markora.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace markora_bench {
namespace {

// Multiplies the bytes of one iteration by the iteration count, so it belongs after the timed
// loop, when iterations() holds the number that ran: 4 bytes over 1000 iterations report 4000
// bytes.
void setWireBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// Marshaller is named by the caller and Record is deduced from the value. The lambdas run only
// once main calls RunSpecifiedBenchmarks, long after this function has returned, so they capture
// value and wire by copy; a reference capture would dangle.
template <typename Marshaller, typename Record>
void registerRecordWire(const std::string& prefix, const Record& value) {
  // Encoded once at registration. Decode reads these bytes, and their count is the byte figure
  // that Encode, Decode and RoundTrip work with.
  const std::vector<unsigned char> wire = markora_catalog::wireForm(value);

  benchmark::RegisterBenchmark((prefix + "/SizeOf").c_str(), [value](benchmark::State& state) {
    AllocationMeter meter;
    for (auto _ : state) {
      int size = Marshaller::SizeOf(value);
      benchmark::DoNotOptimize(size);
    }
    meter.report(state);
  });

  benchmark::RegisterBenchmark(
      (prefix + "/Encode").c_str(), [value, wire](benchmark::State& state) {
        // Made before the meter, which reads its starting count when constructed, so whatever the
        // peer allocates stays out of the result. The loop passes the same peer to each Encode.
        const Peer caller;
        AllocationMeter meter;
        for (auto _ : state) {
          // The stream is created and destroyed inside the loop, so its allocation, its Reserve
          // and the SizeOf call are part of the figure.
          auto stream = std::make_shared<ByteStream>();
          stream->Reserve(static_cast<std::size_t>(Marshaller::SizeOf(value)));
          Marshaller::Encode(stream, value, caller.handler, caller.brokers);
          benchmark::DoNotOptimize(stream->Bytes().data());
        }
        meter.report(state);
        setWireBytes(state, wire.size());
      });

  benchmark::RegisterBenchmark((prefix + "/Decode").c_str(), [wire](benchmark::State& state) {
    const Peer caller;
    // The source comes before the meter for the same reason as the peer: its own set-up must not
    // count as allocations of Decode.
    DecodeSource source(wire);
    AllocationMeter meter;
    for (auto _ : state) {
      Record decoded =
          Marshaller::Decode(source.next(state, meter), caller.handler, caller.brokers);
      benchmark::DoNotOptimize(decoded);
    }
    meter.report(state);
    setWireBytes(state, wire.size());
  });

  benchmark::RegisterBenchmark((prefix + "/RoundTrip").c_str(),
                               [value, wire](benchmark::State& state) {
                                 benchRoundTrip<Marshaller>(state, value, wire.size());
                               });
}

// An enumeration alone is a few bytes, so its Encode appends to one reserved stream, emptied
// now and then, instead of a stream of its own.
void registerEnumerationWire() {
  using markora::VerticalAlignment;
  using markora::VerticalAlignmentMarshaller;
  const VerticalAlignment value = markora::VERTICALALIGNMENT_BOTTOM;

  benchmark::RegisterBenchmark("VerticalAlignment/Encode", [value](benchmark::State& state) {
    constexpr std::size_t kValuesPerStream = 4096;
    const Peer caller;
    auto stream = std::make_shared<ByteStream>();
    // Room for 4096 values of 4 bytes, 16384 bytes in all, made before the meter starts so that
    // neither the stream nor its buffer is counted.
    stream->Reserve(kValuesPerStream * sizeof(std::int32_t));
    std::size_t left = kValuesPerStream;
    AllocationMeter meter;
    for (auto _ : state) {
      // The test sees the value before the decrement: 4096 down to 1 over the first 4096
      // iterations, then 0 on the next. That iteration clears the stream, and the reset overwrites
      // the wrapped-around counter. It is set to 4095 and not 4096 because the same iteration goes
      // on to encode one value itself.
      if (left-- == 0) {
        stream->Clear();  // keeps the capacity: allocates nothing
        left = kValuesPerStream - 1;
      }
      VerticalAlignmentMarshaller::Encode(stream, value, caller.handler);
    }
    benchmark::DoNotOptimize(stream->Bytes().data());
    meter.report(state);
    setWireBytes(state, sizeof(std::int32_t));
  });

  const std::vector<unsigned char> wire = markora_catalog::wireForm(value);
  benchmark::RegisterBenchmark("VerticalAlignment/Decode", [wire](benchmark::State& state) {
    const Peer caller;
    DecodeSource source(wire);
    AllocationMeter meter;
    for (auto _ : state) {
      VerticalAlignment decoded =
          VerticalAlignmentMarshaller::Decode(source.next(state, meter), caller.handler);
      benchmark::DoNotOptimize(decoded);
    }
    meter.report(state);
    setWireBytes(state, wire.size());
  });
}

}  // namespace

// Each record call registers four benchmarks and the enumeration two, 18 in all. The prefixes must
// differ, since the two TextParams calls use the same marshaller and only the name tells their
// results apart.
void registerMarshallerBenchmarks() {
  registerRecordWire<markora::BoxMarshaller>("Box", makeBox());
  registerRecordWire<markora::TextParamsMarshaller>("TextParams/12B",
                                                    makeTextParams(makeText(kShortTextSize)));
  registerRecordWire<markora::TextParamsMarshaller>("TextParams/200B",
                                                    makeTextParams(makeText(kLongTextSize)));
  registerRecordWire<markora::PageNumberSettingsMarshaller>("PageNumberSettings",
                                                            makePageNumberSettings());
  registerEnumerationWire();
}

}  // namespace markora_bench
