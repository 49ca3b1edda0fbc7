// The same operations on equivalent protobuf messages, in the same binary and run: a new
// message, a copy, == and < (written out over the accessors, as protobuf generates neither),
// ByteSizeLong, serialising into a new string, parsing into a new message, the round trip, and
// ShortDebugString, protobuf's one-line text form, beside each record's toString.

#include "allocation_counter.h"
#include "benchmarks.h"
#include "samples.h"

#include "protobuf_equivalents.pb.h"

#include <google/protobuf/stubs/common.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace markora_bench {
namespace {

// ---- Messages with the samples' values ----

// Each sample's fields as plain values, read once from markora's, so that what is timed makes
// a message of them and calls nothing of markora's.

struct BoxFields {
  double min_x;
  double min_y;
  double max_x;
  double max_y;
};

// The braces fill BoxFields by position, in the order its members are declared. All four are
// doubles, so reordering the members alone would still compile and would mix up the coordinates.
BoxFields fieldsOf(const markora::Box& box) {
  return {box.getMinX(), box.getMinY(), box.getMaxX(), box.getMaxY()};
}

// Writes into a message that already exists, so one function serves both a Box of its own and the
// box nested in a TextParams.
void fill(pb::Box& box, const BoxFields& fields) {
  box.set_min_x(fields.min_x);
  box.set_min_y(fields.min_y);
  box.set_max_x(fields.max_x);
  box.set_max_y(fields.max_y);
}

pb::Box makeBoxMessage(const BoxFields& fields) {
  pb::Box box;
  fill(box, fields);
  return box;
}

// Owns its strings and already holds protobuf's enumeration types, so the conversion from
// markora's types is over before any timing starts.
struct TextParamsFields {
  std::string text;
  BoxFields text_box;
  pb::VerticalAlignment vertical_alignment;
  pb::HorizontalAlignment horizontal_alignment;
  std::string font;
  int font_size;
};

// The casts carry over an enumerator's number, not its name, so they give the matching protobuf
// value only while both enumerations use the same numbers.
TextParamsFields fieldsOf(const markora::TextParams& value) {
  return {value.getText(),
          fieldsOf(value.getTextBox()),
          static_cast<pb::VerticalAlignment>(value.getVerticalAlignment()),
          static_cast<pb::HorizontalAlignment>(value.getHorizontalAlignment()),
          value.getFont(),
          value.getFontSize()};
}

// This is the body of the timed "construct" benchmark. The fields are const, so the setters copy
// the strings, and those copies belong to the cost measured.
pb::TextParams makeTextParamsMessage(const TextParamsFields& fields) {
  pb::TextParams message;
  message.set_text(fields.text);
  // mutable_text_box creates the nested message on first use and marks it present; for a message
  // outside an arena that is a heap allocation of its own.
  fill(*message.mutable_text_box(), fields.text_box);
  message.set_vertical_alignment(fields.vertical_alignment);
  message.set_horizontal_alignment(fields.horizontal_alignment);
  message.set_font(fields.font);
  message.set_font_size(fields.font_size);
  return message;
}

// Both optional fields are present in the sample.
struct PageNumberSettingsFields {
  int starting_number;
  pb::PageNumberLocation location;
  std::string prefix;
  std::string suffix;
  std::string font;
  int font_size;
};

// Reads getFont and getFontSize without asking hasFont or hasFontSize first, so the value passed
// in must hold both.
PageNumberSettingsFields fieldsOf(const markora::PageNumberSettings& value) {
  return {value.getStartingNumber(), static_cast<pb::PageNumberLocation>(value.getLocation()),
          value.getPrefix(),         value.getSuffix(),
          value.getFont(),           value.getFontSize()};
}

pb::PageNumberSettings makePageNumberSettingsMessage(const PageNumberSettingsFields& fields) {
  pb::PageNumberSettings message;
  message.set_starting_number(fields.starting_number);
  message.set_location(fields.location);
  message.set_prefix(fields.prefix);
  message.set_suffix(fields.suffix);
  // Setting the two optional fields also marks them present, which equal and less below look at
  // through has_font and has_font_size.
  message.set_font(fields.font);
  message.set_font_size(fields.font_size);
  return message;
}

// ---- Equality and order, field by field as markora's ----

bool equal(const pb::Box& a, const pb::Box& b) {
  return a.min_x() == b.min_x() && a.min_y() == b.min_y() && a.max_x() == b.max_x() &&
         a.max_y() == b.max_y();
}

// Lexicographic: the first field that differs decides. For (0, 0, 5, 9) and (0, 0, 6, 1) the
// minima tie, 5 < 6 gives true, and max_y is not looked at. Equal boxes pass all four tests and
// give false.
bool less(const pb::Box& a, const pb::Box& b) {
  if (a.min_x() != b.min_x()) return a.min_x() < b.min_x();
  if (a.min_y() != b.min_y()) return a.min_y() < b.min_y();
  if (a.max_x() != b.max_x()) return a.max_x() < b.max_x();
  if (a.max_y() != b.max_y()) return a.max_y() < b.max_y();
  return false;
}

bool equal(const pb::TextParams& a, const pb::TextParams& b) {
  return a.text() == b.text() && equal(a.text_box(), b.text_box()) &&
         a.vertical_alignment() == b.vertical_alignment() &&
         a.horizontal_alignment() == b.horizontal_alignment() && a.font() == b.font() &&
         a.font_size() == b.font_size();
}

// Orders by text, box, vertical alignment, horizontal alignment, font and font size, the field
// order of equal. For equal operands the whole chain runs, down to the font sizes.
bool less(const pb::TextParams& a, const pb::TextParams& b) {
  // One compare call answers both whether the texts differ and which comes first, so a long common
  // prefix is walked once, not twice.
  if (const int order = a.text().compare(b.text()); order != 0) return order < 0;
  // less alone cannot tell "equal" from "greater", so equality is tested first; only equal boxes
  // let the later fields decide.
  if (!equal(a.text_box(), b.text_box())) return less(a.text_box(), b.text_box());
  if (a.vertical_alignment() != b.vertical_alignment()) {
    return a.vertical_alignment() < b.vertical_alignment();
  }
  if (a.horizontal_alignment() != b.horizontal_alignment()) {
    return a.horizontal_alignment() < b.horizontal_alignment();
  }
  if (const int order = a.font().compare(b.font()); order != 0) return order < 0;
  return a.font_size() < b.font_size();
}

// Presence is part of the value: a message with a font and one without are unequal whatever the
// font is. When both lack it, the font comparison is skipped and they count as equal in that
// field.
bool equal(const pb::PageNumberSettings& a, const pb::PageNumberSettings& b) {
  return a.starting_number() == b.starting_number() && a.location() == b.location() &&
         a.prefix() == b.prefix() && a.suffix() == b.suffix() && a.has_font() == b.has_font() &&
         (!a.has_font() || a.font() == b.font()) && a.has_font_size() == b.has_font_size() &&
         (!a.has_font_size() || a.font_size() == b.font_size());
}

bool less(const pb::PageNumberSettings& a, const pb::PageNumberSettings& b) {
  if (a.starting_number() != b.starting_number()) {
    return a.starting_number() < b.starting_number();
  }
  if (a.location() != b.location()) return a.location() < b.location();
  if (const int order = a.prefix().compare(b.prefix()); order != 0) return order < 0;
  if (const int order = a.suffix().compare(b.suffix()); order != 0) return order < 0;
  // An absent value orders before every present one.
  if (a.has_font() != b.has_font()) return !a.has_font();
  // Past the presence test both sides agree on has_font, so asking a alone is enough.
  if (a.has_font()) {
    if (const int order = a.font().compare(b.font()); order != 0) return order < 0;
  }
  // Same rule as for the font: with no size in a and 12 in b, a orders first and the result is
  // true; the other way round it is false.
  if (a.has_font_size() != b.has_font_size()) return !a.has_font_size();
  // Both sizes are present or both absent here. If both are absent, the messages are equivalent
  // and neither is less, so the result is false.
  return a.has_font_size() && a.font_size() < b.font_size();
}

// ---- Benchmarks ----

template <typename Operation>
void registerOperation(const std::string& name, Operation operation) {
  // Mutable: the comparisons hide their operands from the optimiser, which needs them
  // writable.
  benchmark::RegisterBenchmark(name.c_str(), [operation](benchmark::State& state) mutable {
    AllocationMeter meter;
    for (auto _ : state) {
      // The result lives for one iteration, so destroying it, with any memory it frees, is inside
      // the timed loop too.
      auto result = operation();
      benchmark::DoNotOptimize(result);
    }
    meter.report(state);
  });
}

// Needs the final iteration count, so it is called after the loop; it turns bytes per iteration
// into the total that the library divides by time.
void setWireBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The byte count is a parameter because the callers count different things: RoundTrip passes the
// serialised size, the size sweep the length of the text alone. The string and the message are new
// in each iteration, so no capacity is carried from one to the next.
template <typename Message>
void benchRoundTrip(benchmark::State& state, const Message& value, std::size_t counted_bytes) {
  AllocationMeter meter;
  for (auto _ : state) {
    std::string wire;
    value.SerializeToString(&wire);
    Message decoded;
    decoded.ParseFromString(wire);
    benchmark::DoNotOptimize(decoded);
  }
  meter.report(state);
  setWireBytes(state, counted_bytes);
}

// The markora benchmark of the same name, with "protobuf/" before it.
template <typename Message, typename Make>
void registerMessage(const std::string& prefix, Make make) {
  const std::string name = "protobuf/" + prefix;
  registerOperation(name + "/construct", make);

  const Message value = make();
  // A separate but equal message, so equal and less find no early difference and go through all
  // the fields.
  const Message other = value;
  registerOperation(name + "/copy", [value] { return Message(value); });
  // The inline comparisons would otherwise be hoisted out of the loop.
  registerOperation(name + "/equals", [value, other]() mutable {
    // Tells the compiler that both operands may have changed, so the comparison has to be done
    // again in each iteration.
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(other);
    return equal(value, other);
  });
  registerOperation(name + "/less", [value, other]() mutable {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(other);
    return less(value, other);
  });
  registerOperation(name + "/SizeOf", [value] { return value.ByteSizeLong(); });

  // Serialised once, outside the timing, as the input of Decode and the byte count of Decode and
  // RoundTrip.
  const std::string wire = value.SerializeAsString();
  benchmark::RegisterBenchmark((name + "/Encode").c_str(), [value](benchmark::State& state) {
    AllocationMeter meter;
    for (auto _ : state) {
      std::string encoded;
      value.SerializeToString(&encoded);
      benchmark::DoNotOptimize(encoded);
    }
    meter.report(state);
    // Runs after the loop and after the report, so this size calculation adds neither time nor
    // allocations.
    setWireBytes(state, value.ByteSizeLong());
  });
  benchmark::RegisterBenchmark((name + "/Decode").c_str(), [wire](benchmark::State& state) {
    AllocationMeter meter;
    for (auto _ : state) {
      Message decoded;
      if (!decoded.ParseFromString(wire)) {
        // SkipWithError marks the run as failed but does not leave the loop body, hence the break.
        // The calls after the loop still run, and the result is reported as an error.
        state.SkipWithError("the message does not parse");
        break;
      }
      benchmark::DoNotOptimize(decoded);
    }
    meter.report(state);
    setWireBytes(state, wire.size());
  });
  benchmark::RegisterBenchmark(
      (name + "/RoundTrip").c_str(),
      [value, wire](benchmark::State& state) { benchRoundTrip(state, value, wire.size()); });
  registerOperation(name + "/toString", [value] { return value.ShortDebugString(); });
}

// The message is built as an argument, before benchRoundTrip creates its meter and enters the
// loop. Passing the text size as the byte count makes the rate comparable with the markora sweep,
// which passes the text size too.
void benchTextRoundTrip(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  benchRoundTrip(state, makeTextParamsMessage(fieldsOf(makeTextParams(makeText(size)))), size);
}

}  // namespace

// Reads each sample out of markora once and gives the lambdas a copy of the plain fields. Four
// messages with nine benchmarks each make 36, and the sweep is added to those.
void registerProtobufBenchmarks() {
  const BoxFields box = fieldsOf(makeBox());
  registerMessage<pb::Box>("Box", [box] { return makeBoxMessage(box); });
  const TextParamsFields short_text = fieldsOf(makeTextParams(makeText(kShortTextSize)));
  registerMessage<pb::TextParams>("TextParams/12B",
                                  [short_text] { return makeTextParamsMessage(short_text); });
  const TextParamsFields long_text = fieldsOf(makeTextParams(makeText(kLongTextSize)));
  registerMessage<pb::TextParams>("TextParams/200B",
                                  [long_text] { return makeTextParamsMessage(long_text); });
  const PageNumberSettingsFields settings = fieldsOf(makePageNumberSettings());
  registerMessage<pb::PageNumberSettings>(
      "PageNumberSettings", [settings] { return makePageNumberSettingsMessage(settings); });
  // sweepTextSizes, defined with the markora sweep, gives both the same arguments: 16, 64, 256 and
  // so on up to 16 MiB, eleven sizes.
  sweepTextSizes(
      benchmark::RegisterBenchmark("protobuf/TextParamsSweep/RoundTrip", benchTextRoundTrip));
}

// Formats the version macro of the protobuf headers this file was compiled with; main puts it into
// the output's context.
std::string protobufVersion() {
  return google::protobuf::internal::VersionString(GOOGLE_PROTOBUF_VERSION);
}

}  // namespace markora_bench
