// What the wire benchmarks share: the pointers every marshaller call gets, a stream that
// serves many decodes, and the round trip.
#ifndef MARKORA_BENCH_WIRE_H
#define MARKORA_BENCH_WIRE_H

#include "allocation_counter.h"

#include <markora/markora.h>
#include <markora_catalog/wire.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace markora_bench {

using velt::proglibs::tarnex::ByteStream;
using velt::proglibs::tarnex::ConnectionHandler;

// The connection handler and brokers of a caller, made once; each call gets copies of them,
// as a caller holding its own pointers would pass them.
using Peer = markora_catalog::WireContext;

// A stream holding many encoded copies of one value, so that a decode benchmark times the
// decode alone: when the copies run out, a fresh stream is made with the timer paused.
class DecodeSource {
 public:
  explicit DecodeSource(const std::vector<unsigned char>& one)
      : copies_(std::max<std::size_t>(1, kBatchBytes / std::max<std::size_t>(1, one.size()))) {
    batch_.reserve(copies_ * one.size());
    for (std::size_t i = 0; i < copies_; ++i) {
      batch_.insert(batch_.end(), one.begin(), one.end());
    }
  }

  // The stream, positioned at the next encoded copy.
  const std::shared_ptr<ByteStream>& next(benchmark::State& state, AllocationMeter& meter) {
    if (left_ == 0) {
      meter.untimed(state, [this] {
        stream_ = std::make_shared<ByteStream>(batch_);
        left_ = copies_;
      });
    }
    --left_;
    return stream_;
  }

 private:
  static constexpr std::size_t kBatchBytes = 64 * 1024;  // stays in the cache

  std::size_t copies_;
  std::vector<unsigned char> batch_;
  std::shared_ptr<ByteStream> stream_;
  std::size_t left_ = 0;
};

// What a message costs from sender to receiver: a new stream sized by SizeOf, the value
// encoded into it and decoded into a new value.
template <typename Marshaller, typename Record>
void benchRoundTrip(benchmark::State& state, const Record& value, std::size_t counted_bytes) {
  const Peer peer;
  AllocationMeter meter;
  for (auto _ : state) {
    auto stream = std::make_shared<ByteStream>();
    stream->Reserve(static_cast<std::size_t>(Marshaller::SizeOf(value)));
    Marshaller::Encode(stream, value, peer.handler, peer.brokers);
    Record decoded = Marshaller::Decode(stream, peer.handler, peer.brokers);
    benchmark::DoNotOptimize(decoded);
  }
  meter.report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(counted_bytes));
}

}  // namespace markora_bench

#endif  // MARKORA_BENCH_WIRE_H
