// The decode command: wire values read from an input as they arrive, each printed on a line of
// its own (with its bytes, or annotated field by field) until the input ends.
#ifndef MARKORA_TOOL_DECODER_H
#define MARKORA_TOOL_DECODER_H

#include "annotated_decode.h"
#include "held_input.h"
#include "region_lines.h"
#include "resync.h"
#include "value_printer.h"
#include "wire_walk.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace markora_tool {

// A string longer than this is rare in a capture; a length prefix that says more is taken for
// corrupt rather than waited for.
constexpr std::uint64_t kDefaultMaxLength = 64 * 1024 * 1024;

struct DecodeRequest {
  DecodeView view = DecodeView::text;
  bool json = false;                   // one JSON object a value or damage (json_mapping.h)
  std::optional<std::uint64_t> count;  // stop after this many values
  std::uint64_t max_length = kDefaultMaxLength;  // the most bytes a length prefix may say
  std::uint64_t skip = 0;  // bytes of the input before the first value, which offsets count
  // Past damage, go on where resync (resync.h) finds a value; each damaged range is told to
  // report (the text and hex views) or printed (JSON, annotate) as it is found.
  bool keep_going = false;
  std::size_t resync_run = kDefaultResyncRun;
  std::function<void(const std::string&)> report;
};

// A range of the input that holds no value, from offset on for size bytes.
struct DamagedRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// What decodeValues did: values printed, bytes of the input looked at (skipped ones included)
// and, with keep_going, the damaged ranges.
struct DecodeSummary {
  std::uint64_t values = 0;
  std::uint64_t bytes = 0;
  std::vector<DamagedRange> damaged;
};

// "5 values decoded, 300 bytes read, 2 damaged ranges: 57 to 69 (13 bytes), 120 to 124 (5
// bytes)"
std::string summaryText(const DecodeSummary& summary);

// Decodes values of the type named type (one of the catalog's typeNames()) with the library's
// own Decode and prints them on out, flushing it before each wait for more input. The input is
// held once, and only as far as the next value needs. Where the input ends inside a value, or
// a length prefix says more than max_length, the values before it stay printed, the annotated
// view also shows the fields there are of that value, and DamagedInput says where and what
// (the offsets count from the input's first byte); with keep_going the damage is reported and
// decoding goes on.
// Throws IoError when out cannot be written (IoErrorAtDamage, with the damage's message, when
// that is found where damage is), DamagedInput when the input ends before skip.
DecodeSummary decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                           const DecodeRequest& request);

// decodeValues for the type T, its values walked by layout (in a test, one that disagrees with
// the library on purpose). A walk that disagrees with the library's Decode is a fault of the
// tool: a ToolError with exit code 4.
template <typename T>
DecodeSummary decodeValuesOf(ByteSource& input, std::ostream& out, const DecodeRequest& request,
                             const WireLayout& layout = layoutOf<T>());

// ---- How decodeValuesOf works ----

namespace detail {

// The walk of the value the held bytes start with, all the bytes it needs held; false at the
// end of the input.
bool walkNext(HeldInput& input, std::size_t from, const WireLayout& layout,
              std::uint64_t max_length, Walk& walk);

// What the walk found wrong with the value at offset, numbered number, of the type named type.
Damage damageOf(const Walk& walk, const WireLayout& layout, std::size_t held,
                std::uint64_t max_length, std::string_view type, std::uint64_t offset,
                std::uint64_t number);

std::vector<NonCanonicalByte> nonCanonical(const Walk& walk, const WireLayout& layout,
                                           const unsigned char* bytes, std::uint64_t offset);

ToolError disagreement(std::string_view type, std::uint64_t number);

// The regions of the damaged value at the start of the held bytes after kept, held of them,
// when decoding stops there: its fields up to the damage, then every byte left in the input
// as unparsed.
void regionsUpToDamage(RegionLines& regions, HeldInput& input, const Damage& damage,
                       const Walk& walk, const WireLayout& layout, std::size_t kept,
                       std::size_t held);

// "3 bytes from offset 32 hold no value"
std::string noValueIn(std::uint64_t offset, std::uint64_t size);

// The library's Decode of the size bytes at bytes, held to the walk that found them whole.
template <typename T>
T decodeWhole(const unsigned char* bytes, std::size_t size, const catalog::Stream& stream,
              const catalog::WireContext& context, std::uint64_t number) {
  stream->Clear();
  if (size != 0) {
    std::copy(bytes, bytes + size, stream->Append(size));
  }
  try {
    T value = catalog::Wire<T>::decode(stream, context);
    if (stream->Remaining() == 0) {
      return value;
    }
  } catch (const tx::StreamError&) {
  }
  throw disagreement(catalog::nameOf<T>(), number);
}

}  // namespace detail

template <typename T>
DecodeSummary decodeValuesOf(ByteSource& source, std::ostream& out, const DecodeRequest& request,
                             const WireLayout& layout) {
  using namespace detail;
  ValuePrinter printer(out, request.view, request.json, request.max_length);
  // A flush before a wait that fails is held until the value waited for is known, so that
  // damage found in it is told too, after the failure.
  std::optional<IoError> unwritten;
  HeldInput input(source, [&] {
    if (!unwritten) {
      try {
        printer.flush();
      } catch (const IoError& failure) {
        unwritten = failure;
      }
    }
  });
  DecodeSummary summary;
  if (!input.skip(request.skip)) {
    throw DamagedInput("input ends after " + std::to_string(input.base()) +
                       " bytes, before the " + std::to_string(request.skip) +
                       " that --skip passes");
  }
  summary.bytes = input.base();
  const catalog::WireContext context;
  const catalog::Stream stream = catalog::streamOf();
  Annotator annotator;
  Walk walk;
  std::optional<RegionLines> regions;
  if (request.view == DecodeView::annotate && request.json) {
    regions.emplace(out, catalog::nameOf<T>(), source.knownSize());
  }
  std::vector<unsigned char> passed;  // with regions, the bytes the resync passes over
  // The bytes of the value printed last, held first: past damage the resync looks into them,
  // since damage that shortens a value may make it reach into the values after it.
  std::size_t kept = 0;
  while ((!request.count || summary.values < *request.count) &&
         walkNext(input, kept, layout, request.max_length, walk)) {
    const unsigned char* first = input.data() + kept;
    const std::size_t held = input.size() - kept;
    const std::uint64_t offset = input.base() + kept;
    const std::uint64_t number = summary.values + 1;
    if (walk.status == RegionStatus::ok || walk.status == RegionStatus::not_canonical) {
      if (unwritten) {
        throw *unwritten;
      }
      const auto size = static_cast<std::size_t>(walk.consumed);
      const T value = decodeWhole<T>(first, size, stream, context, number);
      const Annotation* annotation = nullptr;
      if (request.view == DecodeView::annotate && !regions) {
        annotation = &annotator.annotate(walk, layout, first, size);
      }
      if (regions) {
        regions->value(walk, layout, first, offset, number);
        if (!request.keep_going) {
          regions->release();
        }
      } else {
        printer.whole(value, annotation, first, size, offset, number,
                      request.json ? nonCanonical(walk, layout, first, offset)
                                   : std::vector<NonCanonicalByte>());
      }
      input.drop(kept);
      kept = request.keep_going ? size : 0;
      if (kept == 0) {
        input.drop(size);
      }
      ++summary.values;
      summary.bytes = offset + size;
      continue;
    }
    Damage damage =
        damageOf(walk, layout, held, request.max_length, catalog::nameOf<T>(), offset, number);
    // The value printed before starts the held bytes; decoding may go back into it.
    const std::uint64_t before = input.base();
    std::uint64_t resumed = offset;
    std::uint64_t from = offset;
    std::string told;
    try {
      if (unwritten) {
        throw *unwritten;
      }
      if (request.view == DecodeView::annotate && !request.json) {
        const Annotation& annotation = annotator.annotate(walk, layout, first, held);
        const WireField* corrupt = walk.status == RegionStatus::bad_length &&
                                           walk.bad < annotation.fields.size()
                                       ? &annotation.fields[walk.bad]
                                       : nullptr;
        printer.partial<T>(annotation, corrupt, offset, number);
      }
      if (!request.keep_going) {
        if (regions) {
          regionsUpToDamage(*regions, input, damage, walk, layout, kept, held);
        } else if (request.json) {
          printer.damage<T>(damage, offset);
        }
        printer.flush();
      } else {
        passed.clear();
        input.recordDropped(regions ? &passed : nullptr);
        resync(input, layout, request.max_length, request.resync_run, kept);
        input.recordDropped(nullptr);
        kept = 0;
        resumed = input.base();
        from = resumed < offset ? before : offset;
        if (from < offset) {
          // The value printed before is retracted: not counted, and the next value takes its
          // number, as if the damage had been seen where it starts.
          --summary.values;
        }
        damage.size = resumed - from;
        summary.damaged.push_back(DamagedRange{from, *damage.size});
        summary.bytes = std::max(summary.bytes, resumed);
        told = damage.message + "; " +
               (from < offset
                    ? "the value printed at offset " + std::to_string(from) + " is damaged too: "
                    : std::string()) +
               noValueIn(from, *damage.size) + ", decoding goes " +
               (from < offset ? "back to" : "on at") + " offset " + std::to_string(resumed);
        if (regions) {
          if (from < offset) {
            regions->forget();
          } else {
            regions->release();
          }
          regions->damage(damage, walk, layout, passed.data() + (from - before), from,
                          *damage.size, told);
        } else {
          printer.damage<T>(damage, from);
        }
        if (request.report) {
          printer.flush();
        }
      }
    } catch (const IoError& failure) {
      // The output failed before the damage was told: both are told, the failure first.
      throw IoErrorAtDamage(unwritten ? *unwritten : failure, damage.message);
    }
    if (!request.keep_going) {
      summary.bytes = offset + held;
      throw DamagedInput(damage.message);
    }
    if (request.report) {
      request.report(told);
    }
  }
  if (unwritten) {
    throw *unwritten;
  }
  if (regions) {
    regions->release();
  }
  printer.flush();
  return summary;
}

}  // namespace markora_tool

#endif  // MARKORA_TOOL_DECODER_H
