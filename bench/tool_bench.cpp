// The tool's decode over a capture: a million values of one record, each the catalog's typical
// one, read as the tool reads standard input and printed in every view (JSON Lines too) into a
// sink that throws the text away, so that neither a terminal nor a pipe is measured. Figures per
// second: values, and bytes of the capture (bytes_per_second).

#include "allocation_counter.h"
#include "benchmarks.h"

#include "capture_diff.h"
#include "capture_page.h"
#include "capture_type.h"
#include "capture_view.h"
#include "decoder.h"

#include <markora_catalog/samples.h>
#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace markora_bench {
namespace {

namespace catalog = markora_catalog;
using markora_tool::DecodeView;

constexpr std::size_t kCaptureValues = 1000000;
// What one read of standard input gives at most: a pipe's buffer.
constexpr std::size_t kReadSize = 64 * 1024;

// The bytes of count copies of value, one after another, as a program sends them.
template <typename T>
catalog::Bytes captureOf(const T& value, std::size_t count) {
  const catalog::Bytes one = catalog::wireForm(value);
  catalog::Bytes capture;
  capture.reserve(one.size() * count);
  for (std::size_t i = 0; i < count; ++i) {
    capture.insert(capture.end(), one.begin(), one.end());
  }
  return capture;
}

class CaptureSource : public markora_tool::ByteSource {
 public:
  explicit CaptureSource(const catalog::Bytes& capture) : capture_(capture) {}

  std::size_t readSome(unsigned char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, kReadSize, capture_.size() - at_});
    std::memcpy(buffer, capture_.data() + at_, count);
    at_ += count;
    return count;
  }

 private:
  const catalog::Bytes& capture_;
  std::size_t at_ = 0;
};

// Takes every character and keeps none, in pieces of the size the tool's own output buffer
// hands on.
class NullSink : public std::streambuf {
 public:
  NullSink() { setp(buffer_, buffer_ + sizeof buffer_); }
  std::uint64_t written() const {
    return written_ + static_cast<std::uint64_t>(pptr() - pbase());
  }

 protected:
  int_type overflow(int_type c) override {
    written_ += static_cast<std::uint64_t>(pptr() - pbase());
    benchmark::DoNotOptimize(buffer_);
    setp(buffer_, buffer_ + sizeof buffer_);
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return 0; }

 private:
  char buffer_[4096];
  std::uint64_t written_ = 0;
};

// A view of the decode command: its name in the benchmark's, and the request that asks for it.
struct View {
  const char* name;
  void (*ask)(markora_tool::DecodeRequest& request);
};

// Every view of the decode command, JSON Lines among them.
constexpr View kViews[] = {
    {"text", [](markora_tool::DecodeRequest& request) { request.view = DecodeView::text; }},
    {"hex", [](markora_tool::DecodeRequest& request) { request.view = DecodeView::hex; }},
    {"annotate",
     [](markora_tool::DecodeRequest& request) { request.view = DecodeView::annotate; }},
    {"json", [](markora_tool::DecodeRequest& request) { request.json = true; }},
};

template <typename R>
void registerCapture() {
  const std::string type(catalog::nameOf<R>());
  for (const View& view : kViews) {
    const std::string name = "ToolDecode/" + type + "/" + view.name;
    benchmark::RegisterBenchmark(name.c_str(), [type, view](benchmark::State& state) {
      // Made on the first run only, outside every timed loop: 69 MB for TextParams.
      static const catalog::Bytes capture = captureOf(catalog::typicalOf<R>(), kCaptureValues);
      markora_tool::DecodeRequest request;
      view.ask(request);
      AllocationMeter meter;
      std::uint64_t written = 0;
      for (auto _ : state) {
        CaptureSource input(capture);
        NullSink sink;
        std::ostream out(&sink);
        out.exceptions(std::ios_base::badbit);
        markora_tool::decodeValues(type, input, out, request);
        written = sink.written();
      }
      meter.report(state);
      const auto iterations = static_cast<double>(state.iterations());
      state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                              static_cast<std::int64_t>(capture.size()));
      state.counters["values_per_second"] = benchmark::Counter(
          iterations * static_cast<double>(kCaptureValues), benchmark::Counter::kIsRate);
      // Per value, still averaged over the iterations by the counter's own flag.
      state.counters["allocs"].value /= static_cast<double>(kCaptureValues);
      state.counters["output_bytes_per_value"] =
          benchmark::Counter(static_cast<double>(written) / static_cast<double>(kCaptureValues));
    })->Unit(benchmark::kMillisecond);
  }
}

// What it costs to go past damage, and to compare long strings: each grows as its input does,
// so doubling the input must no more than double the time.
struct Filler {
  const char* name;
  unsigned char (*byte)(std::mt19937& random);
};

constexpr Filler kFillers[] = {
    {"random", [](std::mt19937& random) { return static_cast<unsigned char>(random()); }},
    {"0x03", [](std::mt19937&) -> unsigned char { return 0x03; }},
    {"0xFF", [](std::mt19937&) -> unsigned char { return 0xFF; }},
    {"zero", [](std::mt19937&) -> unsigned char { return 0x00; }},
};

// decode --keep-going of bytes, whatever they hold, into nothing.
void keepGoing(benchmark::State& state, const char* type, const catalog::Bytes& bytes,
               std::size_t resync_run = markora_tool::kDefaultResyncRun) {
  markora_tool::DecodeRequest request;
  request.keep_going = true;
  request.resync_run = resync_run;
  for (auto _ : state) {
    CaptureSource input(bytes);
    NullSink sink;
    std::ostream out(&sink);
    markora_tool::decodeValues(type, input, out, request);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

void registerCosts() {
  for (const Filler& filler : kFillers) {
    for (const std::size_t mebibytes : {1u, 2u, 4u, 8u}) {
      const std::string name = std::string("ToolKeepGoing/TextParams/") + filler.name + "/" +
                               std::to_string(mebibytes) + "MiB";
      benchmark::RegisterBenchmark(name.c_str(), [filler, mebibytes](benchmark::State& state) {
        std::mt19937 random(20261229);
        catalog::Bytes bytes(mebibytes << 20);
        for (unsigned char& byte : bytes) {
          byte = filler.byte(random);
        }
        keepGoing(state, "TextParams", bytes);
      })->Unit(benchmark::kMillisecond);
    }
  }
  // The walk-through's capture of three values, damaged after every 30th copy: past 2 MiB, bytes
  // after the damage read as a value of megabytes that fits, whose swallowed values the resync
  // searches for. Damaged before every third value, each damage starts a reading past it, with
  // the run the reading does not use as short and as long as it goes.
  struct Damaged {
    const char* name;
    std::size_t every;  // values between damages
    std::size_t run;
  };
  for (const Damaged damaged : {Damaged{"damaged", 90, markora_tool::kDefaultResyncRun},
                                Damaged{"every_third", 3, markora_tool::kDefaultResyncRun},
                                Damaged{"every_third_run_64", 3, 64}}) {
    for (const std::size_t mebibytes : {1u, 2u, 4u, 8u}) {
      const std::string name = std::string("ToolKeepGoing/PageNumberSettings/") + damaged.name +
                               "/" + std::to_string(mebibytes) + "MiB";
      benchmark::RegisterBenchmark(name.c_str(), [damaged, mebibytes](benchmark::State& state) {
        namespace mk = velt::iface::markora;
        const std::vector<mk::PageNumberSettings> values = {
            {1, mk::PAGENUMBERLOCATION_BOTTOM_CENTER, "Page ", "", "Serif", std::nullopt},
            {2, mk::PAGENUMBERLOCATION_BOTTOM_CENTER, "Page ", " of 3", std::nullopt, 10},
            {3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Seite ", "", "Serif", 10},
        };
        catalog::Bytes bytes;
        for (std::size_t i = 0; bytes.size() < (mebibytes << 20); ++i) {
          const catalog::Bytes wire = catalog::wireForm(values[i % values.size()]);
          bytes.insert(bytes.end(), wire.begin(), wire.end());
          if (i % damaged.every == damaged.every - 1) {
            bytes.insert(bytes.end(), {0xff, 0xff, 0xff});
          }
        }
        keepGoing(state, "PageNumberSettings", bytes, damaged.run);
      })->Unit(benchmark::kMillisecond);
    }
  }
  // The page of a damaged capture against the regions it holds, by doubling the capture: view
  // must cost no more than twice decode --annotate --json --keep-going, in about 2 bytes of
  // HTML a capture byte.
  for (const bool page : {false, true}) {
    for (const std::size_t mebibytes : {1u, 2u, 4u, 8u, 16u}) {
      const std::string name = std::string(page ? "ToolView" : "ToolRegions") +
                               "/TextParams/damaged/" + std::to_string(mebibytes) + "MiB";
      benchmark::RegisterBenchmark(name.c_str(), [page, mebibytes](benchmark::State& state) {
        const catalog::Bytes one =
            catalog::wireForm(catalog::samplesOf<velt::iface::markora::TextParams>()[0].value);
        catalog::Bytes bytes;
        for (std::size_t i = 0; bytes.size() < (mebibytes << 20); ++i) {
          bytes.insert(bytes.end(), one.begin(), one.end());
          if (i % 500 == 250) {
            bytes.insert(bytes.end(), {0xff, 0xff, 0xff});
          }
        }
        markora_tool::DecodeRequest request;
        request.view = markora_tool::DecodeView::annotate;
        request.json = true;
        request.keep_going = true;
        std::uint64_t written = 0;
        for (auto _ : state) {
          CaptureSource input(bytes);
          NullSink sink;
          std::ostream out(&sink);
          if (page) {
            const markora_tool::CaptureType& type = markora_tool::captureType("TextParams");
            markora_tool::CapturePage view(out, "capture", type.name, bytes.size());
            markora_tool::readCapture(type, input, markora_tool::readOptions(request), view);
          } else {
            markora_tool::decodeValues("TextParams", input, out, request);
          }
          written = sink.written();
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                static_cast<std::int64_t>(bytes.size()));
        state.counters["out_bytes_a_byte"] =
            benchmark::Counter(static_cast<double>(written) / static_cast<double>(bytes.size()));
      })->Unit(benchmark::kMillisecond);
    }
  }
  for (const std::size_t mebibytes : {4u, 8u, 16u, 32u}) {
    const std::string name = "ToolDiff/TextParams/text/" + std::to_string(mebibytes) + "MiB";
    benchmark::RegisterBenchmark(name.c_str(), [mebibytes](benchmark::State& state) {
      velt::iface::markora::TextParams value;
      value.setText(std::string(mebibytes << 20, 'a'));
      const catalog::Bytes capture = catalog::wireForm(value);
      const auto open = [&capture] {
        return std::unique_ptr<markora_tool::ByteSource>(
            std::make_unique<CaptureSource>(capture));
      };
      for (auto _ : state) {
        NullSink sink;
        std::ostream out(&sink);
        markora_tool::diffCaptures("TextParams", markora_tool::Capture{"a", open},
                                   markora_tool::Capture{"b", open}, out,
                                   markora_tool::DiffOptions());
      }
      state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                              static_cast<std::int64_t>(capture.size()));
    })->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

void registerToolBenchmarks() {
  catalog::forEachRecord([](auto tag) { registerCapture<typename decltype(tag)::type>(); });
  registerCosts();
}

}  // namespace markora_bench
