/*
 * Turns a walk over a capture into JSON lines for whole values, damaged ranges and unparsed bytes.
 * Each line is built up in line_: begin opens the object, the caller adds its own keys, region
 * adds the entries, and the private end closes it. A value's line then moves to held_, where the
 * next item decides whether it is written or dropped; the lines for damage and unparsed bytes go
 * straight to the stream. A region's offset counts from the start of its value, so callers add the
 * place of that value in the capture before they pass it on.
 */
#include "region_lines.h"

#include "json_mapping.h"
#include "text_display.h"
#include "tool_errors.h"

#include <algorithm>

namespace markora_tool {
namespace {

// The bytes of a region in the regions' JSON: a corrupt length prefix is its four bytes alone,
// since what it says is not there to be counted.
std::uint64_t lengthOf(const Region& region) {
  return region.status == RegionStatus::bad_length ? 4 : region.length;
}

// "presence byte of font: expected 00 or 01, found 02; read as present"
std::string notCanonical(const WireItem& item, unsigned char byte) {
  constexpr std::size_t kPresence = sizeof " presence" - 1;
  // The path must end in " presence": its last nine characters are cut without a look at them, so
  // this is for presence items alone.
  std::string message = "presence byte of " + item.path.substr(0, item.path.size() - kPresence) +
                        ": expected 00 or 01, found ";
  appendHexDigits(message, &byte, 1);
  return message + "; read as present";
}

}  // namespace

const char* regionKind(catalog::WireKind kind) {
  switch (kind) {
    case catalog::WireKind::integer:
      return "integer";
    case catalog::WireKind::real:
      return "real";
    case catalog::WireKind::string:
      return "string";
    case catalog::WireKind::enumeration:
      return "enumeration";
    case catalog::WireKind::optional:
      return "presence";
    default:
      return "bytes";
  }
}

// ["text_box","min_x"] of "text_box.min_x"; the presence byte of font is ["font"].
std::string pathJson(std::string_view path) {
  constexpr std::string_view kPresence = " presence";
  if (path.size() > kPresence.size() &&
      path.substr(path.size() - kPresence.size()) == kPresence) {
    path.remove_suffix(kPresence.size());
  }
  return labelsJson(path);
}

// An empty path gives one empty label, [""]. For "a.b" the first pass takes "a" up to the dot at
// 1, and the second finds no further dot, so min turns npos into the size, 3, and "b" is the last
// label.
std::string labelsJson(std::string_view path) {
  std::string json = "[";
  for (std::size_t at = 0;;) {
    const std::size_t dot = std::min(path.find('.', at), path.size());
    if (at != 0) {
      json += ',';
    }
    appendJsonText(json, path.substr(at, dot - at));
    if (dot == path.size()) {
      break;
    }
    at = dot + 1;
  }
  return json + "]";
}

RegionLines::RegionLines(std::ostream& out, std::string_view type,
                         std::optional<std::uint64_t> capture_size)
    : out_(out), type_(type), capture_size_(capture_size), stream_(catalog::streamOf()) {}

// Leaves the object open after its last number, with no comma. The caller adds its own keys and a
// trailing comma, and then at least one region, since the first region opens the array that end()
// closes.
void RegionLines::begin(std::uint64_t offset, std::uint64_t size) {
  line_.clear();
  regions_ = 0;
  line_ += "{\"type\":";
  appendJsonText(line_, type_);
  line_ += ",\"offset\":";
  appendJsonNumber(line_, offset);
  line_ += ",\"size\":";
  appendJsonNumber(line_, size);
  if (capture_size_) {
    line_ += ",\"capture_size\":";
    appendJsonNumber(line_, *capture_size_);
  }
}

void RegionLines::end() { line_ += "]}\n"; }

// The paths are turned into JSON once per layout and kept for as long as the same layout is asked
// for. The layout is known by its address, so it must stay alive and unchanged between calls.
const std::string& RegionLines::pathOf(const WireLayout& layout, std::size_t item) {
  if (paths_of_ != &layout) {
    paths_.clear();
    for (const WireItem& each : layout) {
      paths_.push_back(pathJson(each.path));
    }
    paths_of_ = &layout;
  }
  return paths_[item];
}

// offset is the place in the capture, while bytes already points at the region's own first byte.
// An item that is not null must lie in the layout last given to pathOf, since its index is its
// distance from the first item there. With no item, or with whole false, the value is null and the
// raw bytes alone tell what was there.
void RegionLines::region(std::uint64_t offset, const unsigned char* bytes, std::size_t length,
                         const char* status, const WireItem* item, bool whole,
                         const std::string& message) {
  line_ += regions_++ == 0 ? "\"regions\":[" : ",";
  line_ += "{\"offset\":";
  appendJsonNumber(line_, offset);
  line_ += ",\"length\":";
  appendJsonNumber(line_, static_cast<std::uint64_t>(length));
  line_ += ",\"path\":";
  line_ += item != nullptr
               ? pathOf(*paths_of_, static_cast<std::size_t>(item - paths_of_->data()))
               : "[]";
  line_ += ",\"kind\":\"";
  line_ += item != nullptr ? regionKind(item->kind) : "bytes";
  line_ += "\",\"value\":";
  if (item != nullptr && whole) {
    appendValue(*item, bytes, length);
  } else {
    line_ += "null";
  }
  line_ += ",\"raw\":\"";
  appendHexDigits(line_, bytes, length);
  line_ += "\",\"status\":\"";
  line_ += status;
  line_ += '"';
  if (!message.empty()) {
    line_ += ",\"message\":";
    appendJsonText(line_, message);
  }
  line_ += '}';
}

void RegionLines::appendValue(const WireItem& item, const unsigned char* bytes,
                              std::size_t size) {
  // Any byte but 00 counts as present, so 02 gives true, in line with the "read as present" of its
  // message.
  if (item.kind == catalog::WireKind::optional) {
    line_ += bytes[0] != 0 ? "true" : "false";
    return;
  }
  // One stream serves every value, so what an earlier decode left in it must go before this
  // region's bytes are put in.
  stream_->Clear();
  std::copy(bytes, bytes + size, stream_->Append(size));
  switch (item.kind) {
    case catalog::WireKind::integer:
      appendIntJson(line_, tx::IntMarshaller::Decode(stream_, context_.handler));
      break;
    case catalog::WireKind::real:
      appendDoubleJson(line_, tx::DoubleMarshaller::Decode(stream_, context_.handler));
      break;
    case catalog::WireKind::string:
      appendStringJson(line_, tx::StringMarshaller::Decode(stream_, context_.handler));
      break;
    default: {
      int number = 0;
      const std::string_view name = item.read_enumerator(stream_, context_, number);
      // A number without an enumerator's name is written as the number itself.
      if (name.empty()) {
        appendIntJson(line_, number);
      } else {
        appendJsonText(line_, name);
      }
      break;
    }
  }
}

void RegionLines::value(const CaptureItem& item, const CaptureReader& reader) {
  // Another value after the held one settles that the held line stands, and it must go out first
  // to keep the lines in the order of the capture.
  release();
  const WireLayout& layout = reader.layout();
  // Called for its effect: region looks paths up through paths_of_, which must be this layout by
  // then.
  pathOf(layout, 0);
  begin(item.offset, item.size);
  line_ += ",\"number\":";
  appendJsonNumber(line_, item.number);
  if (!item.suspect.empty()) {
    line_ += ",\"suspect\":";
    appendJsonText(line_, item.suspect);
  }
  line_ += ',';
  for (const Region& each : item.walk->regions) {
    const WireItem& field = layout[each.item];
    const std::string message = each.status == RegionStatus::not_canonical
                                    ? notCanonical(field, item.bytes[each.offset])
                                    : "";
    region(item.offset + each.offset, item.bytes + each.offset,
           static_cast<std::size_t>(each.length), statusName(each.status), &field, true,
           message);
  }
  end();
  // held_ is empty after the release above, so the swap hands line_ an empty string and copies
  // nothing.
  held_.swap(line_);
  if (!reader.options().keep_going) {
    release();
  }
}

void RegionLines::release() {
  if (!held_.empty()) {
    write(held_);
    held_.clear();
  }
}

void RegionLines::damage(const CaptureItem& item, const CaptureReader& reader) {
  if (item.kind == CaptureItem::Kind::unparsed) {
    unparsed(item.bytes, static_cast<std::size_t>(item.size), item.offset, item.told);
    return;
  }
  // The damage reaches back over the value held, so its line is dropped; otherwise that value
  // stands and is written ahead of the damage.
  if (item.takes_back) {
    held_.clear();
  } else {
    release();
  }
  damagedRange(item.damage, *item.walk, reader.layout(), item.bytes, item.offset, item.size,
               item.stops ? std::string() : item.told);
}

void RegionLines::end(const CaptureReader& /*reader*/) { release(); }

void RegionLines::damagedRange(const Damage& damage, const Walk& walk, const WireLayout& layout,
                               const unsigned char* bytes, std::uint64_t from,
                               std::uint64_t size, const std::string& passed) {
  pathOf(layout, 0);
  const bool own = from == damage.offset;  // the walk's regions lie in the range
  const Region* first = own && !walk.regions.empty() ? &walk.regions[0] : nullptr;
  // Bytes at the end of the input that hold not even a value's first field.
  const bool trailing = first != nullptr && walk.bad == 0 &&
                        first->status == RegionStatus::truncated && !first->prefix_whole &&
                        first->length == size;
  // What lies in this line: the walk's regions, then a piece of the bytes after them.
  std::uint64_t covered = 0;
  std::size_t kept = 0;  // the walk's regions in the line
  if (own && !trailing) {
    // Keeps the leading regions that end within the range, one that ends exactly at its end
    // included. With a size of 10 and regions at 0 to 4, 4 to 8 and 8 to 12, the third is left
    // out: kept is 2, covered is 8, and bytes 8 and 9 go out as unparsed.
    for (const Region& each : walk.regions) {
      if (each.offset + lengthOf(each) > size) {
        break;
      }
      covered = each.offset + lengthOf(each);
      ++kept;
    }
  }
  // The input that ends where a field starts leaves that field no bytes: the damage is told
  // on the region before it, the last bytes there are.
  std::size_t told_on = kept;
  // With three regions kept and the last one truncated at length 0, kept falls to 2 and told_on
  // becomes 1. Otherwise told_on equals kept, an index the loop below does not reach.
  if (kept != 0 && walk.regions[kept - 1].status == RegionStatus::truncated &&
      walk.regions[kept - 1].length == 0) {
    --kept;
    told_on = kept - 1;
  }
  // The line takes at most kPiece bytes beyond the regions. With a size of 200000 and 100 bytes
  // covered, piece is 65536 and in_line is 65636; the other 134364 bytes go to unparsed, as lines
  // of 65536, 65536 and 3292.
  const std::uint64_t piece = std::min<std::uint64_t>(size - covered, kPiece);
  const std::uint64_t in_line = trailing ? size : covered + piece;
  begin(from, in_line);
  line_ += ",\"damage\":";
  appendJsonText(line_, trailing ? "trailing bytes" : damage.kind);
  line_ += ',';
  if (trailing) {
    region(from, bytes, static_cast<std::size_t>(size), "trailing", nullptr, false,
           std::to_string(size) + (size == 1 ? " byte" : " bytes") + " at offset " +
               std::to_string(from) + " hold no " + type_ + ": a " + type_ + " needs at least " +
               std::to_string(walk.at_least) + " bytes");
  } else {
    for (std::size_t i = 0; i < kept; ++i) {
      const Region& each = walk.regions[i];
      const WireItem& item = layout[each.item];
      const char* status = statusName(each.status);
      std::string message;
      if (each.status == RegionStatus::not_canonical) {
        // No warning where no value is: the byte is damage with the rest.
        status = "in_damaged_value";
        message = notCanonical(item, bytes[each.offset]);
      } else if (each.status == RegionStatus::bad_length) {
        message = "the length prefix " + damage.expected;
      } else if (each.status == RegionStatus::truncated || i == told_on) {
        status = statusName(RegionStatus::truncated);
        message = damage.message;
      } else if (each.status == RegionStatus::ok) {
        // Whole, but part of no value: every byte of a damaged range is told as damaged.
        status = "in_damaged_value";
      }
      // Goes by the region's own status, not by the one written: a whole field told as truncated
      // or in_damaged_value still shows its decoded value, while a cut field or a bad length
      // prefix shows null.
      const bool whole = each.status == RegionStatus::ok ||
                         each.status == RegionStatus::not_canonical;
      region(from + each.offset, bytes + each.offset, static_cast<std::size_t>(lengthOf(each)),
             status, &item, whole, message);
    }
    if (piece != 0) {
      region(from + covered, bytes + covered, static_cast<std::size_t>(piece), "unparsed",
             nullptr, false, passed);
    }
  }
  end();
  write(line_);
  if (in_line < size) {
    unparsed(bytes + in_line, static_cast<std::size_t>(size - in_line), from + in_line, passed);
  }
}

// Needs no layout, since its regions have no item. A size of 0 writes no line.
void RegionLines::unparsed(const unsigned char* bytes, std::size_t size, std::uint64_t offset,
                           const std::string& message) {
  for (std::size_t at = 0; at < size; at += kPiece) {
    const std::size_t piece = std::min(size - at, kPiece);
    begin(offset + at, piece);
    line_ += ",\"damage\":\"unparsed\",";
    region(offset + at, bytes + at, piece, "unparsed", nullptr, false, message);
    end();
    write(line_);
  }
}

// A buffered stream may take every write and fail first here, so the state is checked again.
void RegionLines::flush() {
  out_.flush();
  if (!out_) {
    throw IoError("cannot write the output");
  }
}

// For a stream that does not throw by itself. One that lets badbit throw, as runProcess sets up,
// has already thrown the IoError with its reason out of the write above.
void RegionLines::write(const std::string& text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out_) {
    throw IoError("cannot write the output");
  }
}

}  // namespace markora_tool
