#include "capture_reader.h"

#include "damage_text.h"
#include "tool_errors.h"

#include <algorithm>
#include <string>
#include <utility>

namespace markora_tool {
namespace {

// Values at least this long are searched for the values they may have swallowed: a shorter one
// costs the search more than it could hide.
constexpr std::size_t kSearchedSize = 256;

// Where the values that a value of size bytes swallowed begin, or size.
std::size_t swallowedIn(const WireLayout& layout, const unsigned char* bytes, std::size_t size,
                        std::uint64_t max_length, Walk& other) {
  return size >= kSearchedSize ? swallowed(bytes, size, layout, max_length, other) : size;
}

// later: where the values the value swallowed begin, or size.
std::string suspicionOf(const WireLayout& layout, const Walk& walk, const unsigned char* bytes,
                        std::size_t size, std::uint64_t offset, std::size_t later) {
  if (const Region* region = implausibleRegion(layout, walk, bytes)) {
    return "field " + layout[region->item].path + " at offset " +
           std::to_string(offset + region->offset) + " is not what a program sends";
  }
  if (later < size) {
    return "its bytes from offset " + std::to_string(offset + later) +
           " read better as whole values";
  }
  return {};
}

// The string whose length makes a whole value reach over the values it swallowed from later
// on: the first whose bytes reach past it. nullptr where none does.
Region* swallowingString(const WireLayout& layout, Walk& walk, std::size_t later) {
  for (Region& region : walk.regions) {
    if (layout[region.item].kind == catalog::WireKind::string &&
        region.offset + region.length > later) {
      return &region;
    }
  }
  return nullptr;
}

ToolError disagreement(std::string_view type, std::uint64_t number) {
  return ToolError(kExitInternal, "the walk of " + std::string(type) + " #" +
                                      std::to_string(number) +
                                      " disagrees with the library's Decode");
}

}  // namespace

std::string summaryText(const ReadSummary& summary) {
  std::string text = std::to_string(summary.values) +
                     (summary.values == 1 ? " value" : " values") + " decoded, " +
                     std::to_string(summary.bytes) + (summary.bytes == 1 ? " byte" : " bytes") +
                     " read, " + std::to_string(summary.damaged.size()) +
                     (summary.damaged.size() == 1 ? " damaged range" : " damaged ranges");
  const char* separator = ": ";
  for (const DamagedRange& range : summary.damaged) {
    text += separator + std::to_string(range.offset) + " to " +
            std::to_string(range.offset + range.size - 1) + " (" + std::to_string(range.size) +
            (range.size == 1 ? " byte)" : " bytes)");
    separator = ", ";
  }
  if (summary.noncanonical != 0) {
    text += "; " + std::to_string(summary.noncanonical) +
            (summary.noncanonical == 1 ? " presence byte" : " presence bytes") +
            " not canonical (read as present)";
  }
  if (summary.suspect != 0) {
    text += "; " + std::to_string(summary.suspect) +
            (summary.suspect == 1 ? " value suspect" : " values suspect");
  }
  return text;
}

std::vector<NonCanonicalByte> nonCanonical(const Walk& walk, const WireLayout& layout,
                                           const unsigned char* bytes, std::uint64_t offset) {
  std::vector<NonCanonicalByte> found;
  if (walk.status != RegionStatus::not_canonical) {
    return found;
  }
  constexpr std::string_view kPresence = " presence";
  for (const Region& region : walk.regions) {
    if (region.status == RegionStatus::not_canonical) {
      const std::string& path = layout[region.item].path;
      found.push_back(NonCanonicalByte{path.substr(0, path.size() - kPresence.size()),
                                       offset + region.offset, bytes[region.offset]});
    }
  }
  return found;
}

CaptureReader::CaptureReader(const CaptureType& type, ByteSource& source,
                             const ReadOptions& options, std::function<void()> before_wait,
                             const WireLayout* layout)
    : type_(type),
      layout_(layout != nullptr ? *layout : *type.layout),
      source_(source),
      options_(options),
      input_(source, std::move(before_wait)),
      value_(type.make_value()) {}

bool CaptureReader::walkNext() {
  if (input_.size() == kept_ && !input_.readMore()) {
    return false;
  }
  for (;;) {
    walkValue(layout_, input_.data() + kept_, input_.size() - kept_, options_.max_length, walk_);
    if (walk_.status != RegionStatus::truncated || input_.ended()) {
      return true;
    }
    input_.hold(kept_ + walk_.at_least);
  }
}

const CaptureItem* CaptureReader::next() {
  if (!started_) {
    started_ = true;
    if (!input_.skip(options_.skip)) {
      throw DamagedInput("input ends after " + std::to_string(input_.base()) +
                         " bytes, before the " + std::to_string(options_.skip) +
                         " that --skip passes");
    }
    summary_.bytes = input_.base();
  }
  input_.drop(drop_);
  drop_ = 0;
  if (stopped_) {
    return rest();
  }
  if ((options_.count && summary_.values >= *options_.count) || !walkNext()) {
    return nullptr;
  }
  // The reading past damage: its next value is read in turn, its next bytes in none are damage.
  bool read = false;
  if (!reading_.empty()) {
    const ReadingPiece& piece = reading_.front();
    if (piece.offset != input_.base() + kept_) {
      reading_.clear();
    } else if (!piece.value) {
      return damaged();
    } else {
      reading_.pop_front();
      read = true;
    }
  }
  if (walk_.status != RegionStatus::ok && walk_.status != RegionStatus::not_canonical) {
    return damaged();
  }
  const unsigned char* first = input_.data() + kept_;
  const auto size = static_cast<std::size_t>(walk_.consumed);
  const std::size_t later = swallowedIn(layout_, first, size, options_.max_length, other_);
  if (options_.keep_going && later < size) {
    if (Region* string = swallowingString(layout_, walk_, later)) {
      reading_.clear();
      return swallowing(*string, later);
    }
  }
  last_read_ = read;
  item_.kind = CaptureItem::Kind::value;
  item_.number = summary_.values + 1;
  item_.offset = input_.base() + kept_;
  item_.size = size;
  item_.bytes = item_.walked = first;
  item_.walked_size = size;
  item_.walk = &walk_;
  item_.takes_back = item_.stops = false;
  if (!value_->decode(first, size)) {
    throw disagreement(type_.name, item_.number);
  }
  item_.value = value_.get();
  // The value before is forgotten; this one is held past damage, which may reach back into it.
  drop_ = kept_;
  kept_ = options_.keep_going ? size : 0;
  drop_ += options_.keep_going ? 0 : size;
  ++summary_.values;
  summary_.bytes = item_.offset + size;
  last_noncanonical_ = 0;
  if (walk_.status == RegionStatus::not_canonical) {
    for (const Region& region : walk_.regions) {
      last_noncanonical_ += region.status == RegionStatus::not_canonical ? 1 : 0;
    }
  }
  summary_.noncanonical += last_noncanonical_;
  item_.suspect = suspicionOf(layout_, walk_, first, size, item_.offset, later);
  last_suspect_ = !item_.suspect.empty();
  summary_.suspect += last_suspect_ ? 1 : 0;
  return &item_;
}

const CaptureItem* CaptureReader::damaged() {
  const std::size_t held = input_.size() - kept_;
  const std::uint64_t offset = input_.base() + kept_;
  item_.kind = CaptureItem::Kind::damaged;
  item_.value = nullptr;
  item_.suspect.clear();
  item_.walk = &walk_;
  // Bytes in no value of the reading past damage, where the walk may read a whole value.
  const bool in_none = !reading_.empty() && !reading_.front().value &&
                       reading_.front().offset == offset;
  std::size_t extent = 0;
  if (in_none &&
      (walk_.status == RegionStatus::ok || walk_.status == RegionStatus::not_canonical)) {
    item_.damage = misfitOf(type_.name, summary_.values + 1, offset, walk_.consumed,
                            reading_.front().offset + reading_.front().size);
    walk_.status = RegionStatus::ok;
    walk_.regions.clear();
  } else {
    item_.damage = damageOf(walk_, layout_, held, options_.max_length, type_.name, offset,
                            summary_.values + 1);
    // The walk read the value up to its damage: all there is of it where the input ends, the
    // corrupt length prefix's own four bytes, whatever more is held.
    Region& bad = walk_.regions[walk_.bad];
    if (walk_.status == RegionStatus::bad_length) {
      bad.length = 4;
    }
    extent = walk_.status == RegionStatus::truncated ? held
                                                     : static_cast<std::size_t>(bad.offset + 4);
  }
  walked_.assign(input_.data() + kept_, input_.data() + kept_ + extent);
  item_.walked = walked_.data();
  item_.walked_size = extent;
  if (!options_.keep_going) {
    item_.offset = offset;
    item_.size = extent;
    item_.bytes = walked_.data();
    item_.takes_back = false;
    item_.stops = stopped_ = true;
    item_.told = item_.damage.message;
    summary_.bytes = offset + extent;
    summary_.stopped = item_.damage.message;
    drop_ = kept_ + extent;
    return &item_;
  }
  // The value yielded before starts the held bytes; the resync may go back into it.
  const std::uint64_t before = input_.base();
  passed_.clear();
  input_.recordDropped(options_.range_bytes ? &passed_ : nullptr);
  ValueBefore value_before = ValueBefore::kept;
  if (in_none) {
    const ReadingPiece none = reading_.front();
    reading_.pop_front();
    input_.hold(kept_ + none.size);
    input_.drop(static_cast<std::size_t>(kept_ + none.size));
  } else {
    // A value of an earlier reading is not read again: each reading starts past the last.
    reading_.clear();
    if (last_read_ || kept_ > kReadingSure) {
      input_.drop(kept_);
      kept_ = 0;
    }
    const std::vector<ReadingPiece> found = resyncByReading(
        input_, layout_, options_.max_length, options_.resync_run, kept_, value_before);
    reading_.assign(found.begin(), found.end());
    value_before = kept_ == 0 ? ValueBefore::kept : value_before;
  }
  input_.recordDropped(nullptr);
  kept_ = 0;
  last_read_ = false;
  const std::uint64_t resumed = input_.base();
  // The value before is taken back where the reading goes on inside it, or finds its length
  // prefix made smaller.
  const bool kept = value_before == ValueBefore::kept ||
                    (resumed >= offset && value_before != ValueBefore::shortened);
  const std::uint64_t from = kept ? offset : before;
  item_.takes_back = from < offset;
  if (item_.takes_back) {
    // Not counted, and the next value takes its number, as if the damage started there.
    --summary_.values;
    summary_.noncanonical -= last_noncanonical_;
    summary_.suspect -= last_suspect_ ? 1 : 0;
  }
  item_.bytes = options_.range_bytes ? passed_.data() + (from - before) : nullptr;
  return tellRange(from, resumed);
}

const CaptureItem* CaptureReader::tellRange(std::uint64_t from, std::uint64_t resumed) {
  item_.offset = from;
  item_.size = resumed - from;
  item_.stops = false;
  item_.damage.size = item_.size;
  summary_.damaged.push_back(DamagedRange{from, item_.size});
  summary_.bytes = std::max(summary_.bytes, resumed);
  item_.range = (item_.takes_back ? "the value printed at offset " + std::to_string(from) +
                                        " is damaged too: "
                                  : std::string()) +
                noValueIn(from, item_.size) + ", decoding goes " +
                (item_.takes_back ? "back to" : "on at") + " offset " + std::to_string(resumed);
  item_.told = item_.damage.message + "; " + item_.range;
  return &item_;
}

const CaptureItem* CaptureReader::swallowing(Region& string, std::size_t later) {
  const std::uint64_t offset = input_.base() + kept_;
  item_.kind = CaptureItem::Kind::damaged;
  item_.value = nullptr;
  item_.suspect.clear();
  item_.damage = swallowingOf(string, layout_[string.item].path, type_.name, summary_.values + 1,
                              offset, later);
  // Told as a corrupt length prefix is: the walk up to the prefix's own four bytes.
  walk_.status = string.status = RegionStatus::bad_length;
  string.length = 4;
  walk_.bad = static_cast<std::size_t>(&string - walk_.regions.data());
  walk_.regions.resize(walk_.bad + 1);
  walk_.consumed = string.offset;
  const unsigned char* first = input_.data() + kept_;
  walked_.assign(first, first + string.offset + 4);
  item_.walk = &walk_;
  item_.walked = walked_.data();
  item_.walked_size = walked_.size();
  passed_.assign(first, first + (options_.range_bytes ? later : 0));
  item_.bytes = options_.range_bytes ? passed_.data() : nullptr;
  item_.takes_back = false;
  // The value before is forgotten with the range: reading goes on at the values swallowed.
  drop_ = kept_ + later;
  kept_ = 0;
  return tellRange(offset, offset + later);
}

const CaptureItem* CaptureReader::rest() {
  // In pieces of one size, whatever the reads give.
  constexpr std::size_t kPiece = 64 * 1024;
  if (!options_.rest || (!input_.hold(kPiece) && input_.size() == 0)) {
    return nullptr;
  }
  item_.kind = CaptureItem::Kind::unparsed;
  item_.suspect.clear();
  item_.offset = input_.base();
  item_.size = std::min(input_.size(), kPiece);
  item_.bytes = item_.walked = input_.data();
  item_.walked_size = static_cast<std::size_t>(item_.size);
  item_.walk = nullptr;
  item_.told = "decoding stops at the damage at offset " + std::to_string(item_.damage.offset) +
               ": --keep-going goes on past it";
  drop_ = item_.walked_size;
  summary_.bytes = item_.offset + item_.size;
  return &item_;
}

}  // namespace markora_tool
