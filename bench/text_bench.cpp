// Text forms: each record's toString, and an enumeration's name printed and parsed.

#include "allocation_counter.h"
#include "benchmarks.h"
#include "samples.h"

#include <markora/markora.h>

#include <benchmark/benchmark.h>

#include <string>

namespace markora_bench {
namespace {

// Takes any operation whose result converts to std::string. The string is new in each iteration,
// so building it, allocating for it and freeing it are all timed.
template <typename Operation>
void registerText(const std::string& name, Operation operation) {
  benchmark::RegisterBenchmark(name.c_str(), [operation](benchmark::State& state) {
    AllocationMeter meter;
    for (auto _ : state) {
      std::string text = operation();
      benchmark::DoNotOptimize(text);
    }
    meter.report(state);
  });
}

}  // namespace

// The samples are locals, gone before the benchmarks run, so each lambda captures its own copy.
// The two TextParams cases differ only in their text, 12 against 200 bytes, which shows how much
// of toString's cost depends on the length.
void registerTextBenchmarks() {
  const markora::Box box = makeBox();
  registerText("Box/toString", [box] { return box.toString(); });
  const markora::TextParams short_text = makeTextParams(makeText(kShortTextSize));
  registerText("TextParams/12B/toString", [short_text] { return short_text.toString(); });
  const markora::TextParams long_text = makeTextParams(makeText(kLongTextSize));
  registerText("TextParams/200B/toString", [long_text] { return long_text.toString(); });
  const markora::PageNumberSettings settings = makePageNumberSettings();
  registerText("PageNumberSettings/toString", [settings] { return settings.toString(); });

  const markora::VerticalAlignment alignment = markora::VERTICALALIGNMENT_BOTTOM;
  registerText("VerticalAlignment/ToString",
               [alignment] { return markora::ToString(alignment); });
  // The last name of the enumeration, so the parser compares with every name before it.
  const std::string name = "VERTICALALIGNMENT_BOTTOM";
  // Registered directly because registerText stores a std::string and this result is an
  // enumeration value. The name is captured ready-made, so constructing it is not counted.
  benchmark::RegisterBenchmark("VerticalAlignment/FromString", [name](benchmark::State& state) {
    AllocationMeter meter;
    for (auto _ : state) {
      auto value = markora::FromString<markora::VerticalAlignment>(name);
      benchmark::DoNotOptimize(value);
    }
    meter.report(state);
  });
}

}  // namespace markora_bench
