// The value operations of the records: construction, copy, every getter, equals and <.

#include "allocation_counter.h"
#include "benchmarks.h"
#include "samples.h"

#include <markora/markora.h>

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace markora_bench {
namespace {

using markora::Box;
using markora::PageNumberSettings;
using markora::TextParams;

// Registers one benchmark whose body runs `operation` once per iteration.
template <typename Operation>
void registerOperation(const std::string& name, Operation operation) {
  // The lambda is not mutable, so its copy of the operation is const and the operation must be
  // callable as const. It owns that copy because it runs after the registering function has
  // returned.
  benchmark::RegisterBenchmark(name.c_str(), [operation](benchmark::State& state) {
    // Created right before the loop, so allocations made while the operation was copied or
    // registered lie before its starting count.
    AllocationMeter meter;
    for (auto _ : state) {
      // The result is destroyed at the end of each iteration. Freeing it takes time but does not
      // change the allocation count, which only operator new raises.
      auto result = operation();
      benchmark::DoNotOptimize(result);
    }
    meter.report(state);
  });
}

// A getter's result is made and destroyed in each iteration, as a caller's would be.
template <typename Record, typename Result>
void registerGetter(const std::string& name, const Record& value,
                    Result (Record::*getter)() const) {
  // Works for const getters without parameters. The lambda returns by value, so a getter that
  // returned a reference would have its result copied here and the copy would be measured.
  registerOperation(name, [value, getter] { return (value.*getter)(); });
}

// Copy, equals and < on two equal values, so every field is looked at.
template <typename Record>
void registerValueSemantics(const std::string& prefix, const Record& value) {
  // A second object, so that the comparisons do not work on one object and itself. Each lambda
  // below captures its own copies.
  const Record other = value;
  registerOperation(prefix + "/copy", [value] { return Record(value); });
  registerOperation(prefix + "/equals", [value, other] { return value == other; });
  registerOperation(prefix + "/less", [value, other] { return value < other; });
}

// The construct benchmark times makeBox itself, including its call into the catalog; the
// comparisons and getters share one box made beforehand. That gives eight benchmarks: construct,
// three value operations and four getters.
void registerBox() {
  registerOperation("Box/construct", [] { return makeBox(); });
  const Box box = makeBox();
  registerValueSemantics("Box", box);
  registerGetter("Box/getMinX", box, &Box::getMinX);
  registerGetter("Box/getMinY", box, &Box::getMinY);
  registerGetter("Box/getMaxX", box, &Box::getMaxX);
  registerGetter("Box/getMaxY", box, &Box::getMaxY);
}

// Called once per text size. The prefix carries the size into the names, so "TextParams/12B/copy"
// and "TextParams/200B/copy" stay apart; a new size needs a prefix of its own.
void registerTextParams(const std::string& prefix, std::size_t text_size) {
  // The caller hands the constructor copies of its strings, as it would to send a text it
  // keeps.
  const std::string text = makeText(text_size);
  // makeTextParams takes its string by value, so each iteration copies the captured text and then
  // moves that copy on. At 200 bytes the copy needs the heap, at 12 it fits inside the string.
  registerOperation(prefix + "/construct", [text] { return makeTextParams(text); });
  const TextParams value = makeTextParams(text);
  registerValueSemantics(prefix, value);
  registerGetter(prefix + "/getText", value, &TextParams::getText);
  registerGetter(prefix + "/getTextBox", value, &TextParams::getTextBox);
  registerGetter(prefix + "/getVerticalAlignment", value, &TextParams::getVerticalAlignment);
  registerGetter(prefix + "/getHorizontalAlignment", value, &TextParams::getHorizontalAlignment);
  registerGetter(prefix + "/getFont", value, &TextParams::getFont);
  registerGetter(prefix + "/getFontSize", value, &TextParams::getFontSize);
}

// Both optional fields get a presence getter and a value getter. getFont and getFontSize are
// called without a check, so the sample has to hold a font and a font size.
void registerPageNumberSettings() {
  registerOperation("PageNumberSettings/construct", [] { return makePageNumberSettings(); });
  const PageNumberSettings value = makePageNumberSettings();
  registerValueSemantics("PageNumberSettings", value);
  registerGetter("PageNumberSettings/getStartingNumber", value,
                 &PageNumberSettings::getStartingNumber);
  registerGetter("PageNumberSettings/getLocation", value, &PageNumberSettings::getLocation);
  registerGetter("PageNumberSettings/getPrefix", value, &PageNumberSettings::getPrefix);
  registerGetter("PageNumberSettings/getSuffix", value, &PageNumberSettings::getSuffix);
  registerGetter("PageNumberSettings/hasFont", value, &PageNumberSettings::hasFont);
  registerGetter("PageNumberSettings/getFont", value, &PageNumberSettings::getFont);
  registerGetter("PageNumberSettings/hasFontSize", value, &PageNumberSettings::hasFontSize);
  registerGetter("PageNumberSettings/getFontSize", value, &PageNumberSettings::getFontSize);
  // Built once and captured, so making the fallback string is not part of what the loop times.
  const std::string fallback = "Helvetica";
  registerOperation("PageNumberSettings/getOrDefaultFont",
                    [value, fallback] { return value.getOrDefaultFont(fallback); });
  registerOperation("PageNumberSettings/getOrDefaultFontSize",
                    [value] { return value.getOrDefaultFontSize(10); });
}

}  // namespace

// Registers 42 benchmarks: 8 for the box, 10 for each of the two text sizes and 14 for the
// page-number settings.
void registerRecordBenchmarks() {
  registerBox();
  registerTextParams("TextParams/12B", kShortTextSize);
  registerTextParams("TextParams/200B", kLongTextSize);
  registerPageNumberSettings();
}

}  // namespace markora_bench
