// The tool's decoding core on arbitrary bytes: every view (text, hex, annotate, JSON, and past
// damage with keep-going) held to the others and to the library's Decode: the same values,
// the same offsets, the same first damage, whatever pieces the input comes in.

#include "tool_oracle.h"

#include "json_mapping.h"
#include "text_display.h"

namespace {

using namespace markora_fuzz_tool;
using markora_tool::DecodeRequest;
using markora_tool::DecodeView;

// One value as the library reads it: its text, where it starts and how many bytes it took.
// Comparing text rather than the values themselves keeps a NaN, which is unequal to itself, from
// counting as a difference.
struct LibraryValue {
  std::string text;  // escaped, as the plain view prints it
  std::uint64_t offset;
  std::uint64_t size;
};

// The values the library's Decode reads one after another from the bytes, up to its first
// failure; and whether it read them all.
template <typename T>
std::vector<LibraryValue> libraryValues(const Bytes& bytes, bool& whole) {
  const catalog::WireContext context;
  const catalog::Stream stream = catalog::streamOf(bytes);
  std::vector<LibraryValue> values;
  whole = true;
  while (stream->Remaining() != 0) {
    // The stream tells only what is left, so positions are the total less the remainder: with 10
    // bytes in all and 6 remaining, the next value starts at 4.
    const std::uint64_t offset = bytes.size() - stream->Remaining();
    try {
      const T value = catalog::Wire<T>::decode(stream, context);
      values.push_back({markora_tool::escapeControls(mk::ToString(value)), offset,
                        bytes.size() - stream->Remaining() - offset});
    } catch (const tx::StreamError&) {
      // Only StreamError ends the list; any other exception leaves the function and stops the run.
      // The failed value is not listed, so the caller derives its start from the value before it.
      whole = false;
      break;
    }
  }
  return values;
}

std::vector<Json> jsonLines(const std::string& out) {
  std::vector<Json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(Json::parse(line));
  }
  return lines;
}

// The regions' JSON (decode --annotate --json): the regions tile the bytes exactly, each with
// its own bytes in raw, none of length 0; each value's regions are the annotated view's fields
// of that value, at their offsets with their sizes.
template <typename T>
void checkRegions(const Bytes& bytes, const std::vector<Json>& values, bool keep_going,
                  std::size_t piece) {
  DecodeRequest request;
  request.view = DecodeView::annotate;
  request.json = true;
  request.keep_going = keep_going;
  const Run run = decode(std::string(catalog::nameOf<T>()), bytes, request, piece);
  std::uint64_t next = 0;
  std::size_t value = 0;
  for (const Json& line : jsonLines(run.out)) {
    const std::uint64_t offset = line.at("offset").get<std::uint64_t>();
    if (offset != next) {
      broken("a region line starts at " + std::to_string(offset) + ", not at " +
             std::to_string(next));
    }
    const markora_tool::Annotation* fields = nullptr;
    markora_tool::AnnotatedValue<T> annotated;
    if (line.contains("number")) {
      // Without keep-going the values are those of the JSON view; with it, at least as many.
      if (!keep_going && (value >= values.size() ||
                          values[value].at("offset").get<std::uint64_t>() != offset)) {
        broken("a value's regions lie elsewhere than its JSON object");
      }
      ++value;
      const auto first = static_cast<std::size_t>(offset);
      annotated = markora_tool::annotateValue<T>(bytes.data() + first, bytes.size() - first);
      fields = &annotated.annotation;
      if (fields->shortfall || fields->consumed != line.at("size").get<std::uint64_t>() ||
          fields->fields.size() != line.at("regions").size()) {
        broken("a value's regions are not its annotated fields");
      }
    }
    std::size_t i = 0;
    for (const Json& region : line.at("regions")) {
      const std::uint64_t at = region.at("offset").get<std::uint64_t>();
      const std::uint64_t length = region.at("length").get<std::uint64_t>();
      if (at != next || length == 0 || at + length > bytes.size()) {
        broken("the regions leave a gap, overlap or are empty at offset " +
               std::to_string(next));
      }
      std::string raw;
      markora_tool::appendHexBytes(raw, bytes.data() + at, static_cast<std::size_t>(length));
      raw.erase(std::remove(raw.begin(), raw.end(), ' '), raw.end());
      if (region.at("raw").get<std::string>() != raw) {
        broken("the raw bytes of the region at offset " + std::to_string(at) + " are not its");
      }
      if (fields != nullptr &&
          (fields->fields[i].offset + offset != at || fields->fields[i].size != length)) {
        broken("the region at offset " + std::to_string(at) + " is not its annotated field");
      }
      ++i;
      next = at + length;
    }
    next = std::max(next, offset);
  }
  if (next != bytes.size()) {
    broken("the regions end at " + std::to_string(next) + " of " + std::to_string(bytes.size()) +
           " bytes");
  }
}

template <typename T>
void check(const Bytes& bytes, std::size_t piece) {
  const std::string type(catalog::nameOf<T>());
  DecodeRequest request;
  const Run text = decode(type, bytes, request);
  request.view = DecodeView::hex;
  const Run hex = decode(type, bytes, request, piece);
  request.view = DecodeView::annotate;
  const Run annotate = decode(type, bytes, request);
  request.view = DecodeView::text;
  request.json = true;
  const Run json = decode(type, bytes, request, piece);
  request.keep_going = true;
  const Run going = decode(type, bytes, request, piece);

  if (hex.damage != text.damage || annotate.damage != text.damage ||
      json.damage != text.damage) {
    broken("the views end at different damage");
  }
  // Each view tells the same values as suspect, the text and hex views on a line after each.
  std::size_t suspect = 0;
  std::size_t hex_suspect = 0;
  const std::string text_values = withoutSuspectLines(text.out, suspect);
  const std::size_t count = lineCount(text_values);
  const std::vector<Json> objects = jsonLines(json.out);
  if (lineCount(withoutSuspectLines(hex.out, hex_suspect)) != count ||
      objects.size() != count + (text.damage ? 1 : 0)) {
    broken("the views print different numbers of values");
  }
  const auto json_suspect = static_cast<std::size_t>(
      std::count_if(objects.begin(), objects.end(),
                    [](const Json& object) { return object.contains("suspect"); }));
  if (hex_suspect != suspect || json_suspect != suspect) {
    broken("the views tell different values as suspect");
  }
  std::size_t annotated = 0;
  for (std::size_t at = annotate.out.find(" bytes:\n"); at != std::string::npos;
       at = annotate.out.find(" bytes:\n", at + 1)) {
    ++annotated;
  }
  if (annotated != count) {
    broken("the annotated view shows another number of values");
  }

  bool whole = false;
  const std::vector<LibraryValue> library = libraryValues<T>(bytes, whole);
  if (library.size() < count || (!text.damage && (!whole || library.size() != count))) {
    broken("the tool decodes other values than the library's Decode");
  }
  std::istringstream text_lines(text_values);
  std::string line;
  for (std::size_t i = 0; i < count && std::getline(text_lines, line); ++i) {
    if (line != library[i].text ||
        objects[i].at("offset").get<std::uint64_t>() != library[i].offset ||
        objects[i].at("size").get<std::uint64_t>() != library[i].size ||
        objects[i].at("number").get<std::uint64_t>() != i + 1) {
      broken("value #" + std::to_string(i + 1) + " differs from the library's Decode");
    }
  }
  if (text.damage) {
    const std::uint64_t offset = count < library.size() ? library[count].offset
                                 : count == 0
                                     ? 0
                                     : library[count - 1].offset + library[count - 1].size;
    const std::string where =
        type + " #" + std::to_string(count + 1) + " (offset " + std::to_string(offset) + ")";
    if (text.damage->find(where) == std::string::npos ||
        objects.back().at("offset").get<std::uint64_t>() != offset) {
      broken("the damage is told elsewhere than where the library's Decode stops: " +
             *text.damage);
    }
  }

  // Past damage: the same values up to it, then ranges in order, within the input. A value
  // decode prints as suspect may be damage to keep-going (its string holds whole values):
  // the two agree up to it.
  const std::vector<Json> gone = jsonLines(going.out);
  std::size_t agreed = 0;
  while (agreed < count && agreed < gone.size() && gone[agreed] == objects[agreed]) {
    ++agreed;
  }
  const bool swallowing = agreed < count && agreed < gone.size() &&
                          objects[agreed].contains("suspect") &&
                          gone[agreed].contains("damage") &&
                          gone[agreed].at("offset") == objects[agreed].at("offset");
  if (going.damage || (agreed < count && !swallowing) ||
      (agreed == count && gone.size() < objects.size())) {
    broken("keep-going differs from decode before the first damage");
  }
  if (!text.damage && !swallowing && (!going.summary.damaged.empty() || gone.size() != count)) {
    broken("keep-going finds damage where there is none");
  }
  // Each line starts where the one before ended, but a damage line with range_offset: it
  // retracts the value line just before it, starting at that value's offset, and the next
  // value takes the retracted one's number. Values are numbered as they are counted.
  std::uint64_t next = 0;
  std::uint64_t counted = 0;
  const Json* before = nullptr;  // the line before, when it is a value's
  std::vector<markora_tool::DamagedRange> ranges;
  std::size_t retracted = 0;
  for (const Json& object : gone) {
    const std::uint64_t offset = object.at("offset").get<std::uint64_t>();
    const std::uint64_t size = object.at("size").get<std::uint64_t>();
    if (object.at("number").get<std::uint64_t>() != counted + 1) {
      broken("keep-going numbers line " + object.dump() + " out of turn");
    }
    std::uint64_t start = offset;
    if (!object.contains("damage")) {
      ++counted;
      before = &object;
    } else if (object.contains("range_offset")) {
      start = object.at("range_offset").get<std::uint64_t>();
      if (before == nullptr || start != before->at("offset").get<std::uint64_t>() ||
          start + size >= offset || size == 0) {
        broken("keep-going steps back elsewhere than to the value before: " + object.dump());
      }
      next = start;
      --counted;
      ++retracted;
      before = nullptr;
    } else {
      before = nullptr;
    }
    if (start != next || size == 0) {
      broken("keep-going leaves a gap or an overlap at offset " + std::to_string(next));
    }
    if (object.contains("damage")) {
      ranges.push_back({start, size});
    }
    next = start + size;
  }
  if (next != bytes.size() || going.summary.bytes != bytes.size()) {
    broken("keep-going does not account for every byte");
  }
  const auto same = [](const markora_tool::DamagedRange& a,
                       const markora_tool::DamagedRange& b) {
    return a.offset == b.offset && a.size == b.size;
  };
  if (going.summary.values != counted ||
      !std::equal(ranges.begin(), ranges.end(), going.summary.damaged.begin(),
                  going.summary.damaged.end(), same)) {
    broken("the summary of keep-going counts other values or ranges than it printed");
  }
  std::size_t told_back = 0;
  for (std::size_t at = going.reports.find("is damaged too"); at != std::string::npos;
       at = going.reports.find("is damaged too", at + 1)) {
    ++told_back;
  }
  if (lineCount(going.reports) != ranges.size() || told_back != retracted) {
    broken("keep-going tells other damaged ranges than it prints");
  }
  if (text.damage && !swallowing) {
    const auto first = std::find_if(
        gone.begin(), gone.end(), [](const Json& object) { return object.contains("damage"); });
    if (first == gone.end() || first->at("offset") != objects.back().at("offset")) {
      broken("keep-going finds its first damage elsewhere than decode");
    }
  }
  checkRegions<T>(bytes, objects, false, piece);
  checkRegions<T>(bytes, objects, true, piece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<markora_fuzz::ToolInput> input = markora_fuzz::toolInput(data, size);
  if (!input) {
    return 0;
  }
  // A byte at a time unless the input says otherwise: the most a reader must put together.
  const std::size_t piece = input->piece.value_or(1);
  catalog::visitTypeNamed(
      input->type, [&](auto tag) { check<typename decltype(tag)::type>(input->bytes, piece); });
  return 0;
}
