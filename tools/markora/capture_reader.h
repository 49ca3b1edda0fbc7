// The one reader of a capture: it holds the input, walks each value, tells damage, goes on
// past it (resync.h), steps back into a value that turns out damaged, and keeps every count.
// It yields items in input order, the same whatever pieces the input arrives in; the views
// (capture_view.h) only render them.
#ifndef MARKORA_TOOL_CAPTURE_READER_H
#define MARKORA_TOOL_CAPTURE_READER_H

#include "capture_type.h"
#include "held_input.h"
#include "json_mapping.h"
#include "resync.h"
#include "wire_walk.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace markora_tool {

// A string longer than this is rare in a capture; a length prefix that says more is taken for
// corrupt rather than waited for.
constexpr std::uint64_t kDefaultMaxLength = 64 * 1024 * 1024;

struct ReadOptions {
  std::uint64_t max_length = kDefaultMaxLength;  // the most bytes a length prefix may say
  std::uint64_t skip = 0;  // bytes of the input before the first value, which offsets count
  std::optional<std::uint64_t> count;  // stop after this many values
  // Past damage, go on where resync (resync.h) finds a value.
  bool keep_going = false;
  std::size_t resync_run = kDefaultResyncRun;
  // Without keep_going, the input after the damage that stops the reading is read to its end
  // and yielded as unparsed items (the regions hold every byte).
  bool rest = false;
  // A damaged range's bytes are kept for its item (the regions show them); without, its item
  // has none, and nothing is held past --max-length and the resync's window.
  bool range_bytes = false;
};

// Where a value's bytes end or turn corrupt: what a message, a JSON object and a region say.
struct Damage {
  std::string kind;                   // "input ends" or "corrupt length prefix"
  std::uint64_t number = 0;           // the number the damaged value would have had
  std::uint64_t offset = 0;           // of the damaged value
  std::optional<std::uint64_t> size;  // of the damaged range, where it is known
  std::string field;
  std::uint64_t field_offset = 0;
  std::string expected;
  std::string message;  // "corrupt length prefix in TextParams #1 (offset 0): field text ..."
};

struct CaptureItem {
  enum class Kind {
    value,     // a whole value
    damaged,   // a range of bytes that holds no value
    unparsed,  // bytes after the damage that stopped the reading
  };
  Kind kind = Kind::value;
  std::uint64_t number = 0;  // a value's
  std::uint64_t offset = 0;  // of the value or the range, in the input
  std::uint64_t size = 0;
  // size of them, valid until the next item (a damaged range's with range_bytes alone)
  const unsigned char* bytes = nullptr;
  // The bytes the walk read: a value's own; a damaged range's, those of the damaged value up
  // to its damage (to the end of the input, or to the end of its corrupt length prefix).
  const unsigned char* walked = nullptr;
  std::size_t walked_size = 0;
  // A value's walk; a damaged range's is the walk of the damaged value, at damage.offset.
  const Walk* walk = nullptr;
  const DecodedValue* value = nullptr;  // a value's, decoded by the library
  // A value that looks like none a program sends, or whose bytes read better as other values:
  // what makes it suspect ("field font is no plausible text"), or empty. It is printed as the
  // wire holds it all the same.
  std::string suspect;
  // A damaged range's (or an unparsed piece's: only its message).
  Damage damage;
  bool takes_back = false;  // the value before it turned out damaged: the range starts there
  bool stops = false;       // no keep-going: the reading ends here
  // "3 bytes from offset 32 hold no value, decoding goes on at offset 35"
  std::string range;
  std::string told;  // the damage's message and the range: a report, the regions' message
};

// A range of the input that holds no value, from offset on for size bytes.
struct DamagedRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// What a reading found: values, bytes of the input looked at (skipped ones included), the
// damaged ranges, and the damage that stopped it.
struct ReadSummary {
  std::uint64_t values = 0;
  std::uint64_t bytes = 0;
  std::vector<DamagedRange> damaged;
  // Presence bytes other than 00 and 01 in the values: a warning, not damage, since the
  // library reads each as present and the value is whole.
  std::uint64_t noncanonical = 0;
  std::uint64_t suspect = 0;  // values told as suspect
  std::optional<std::string> stopped;
};

// "5 values decoded, 300 bytes read, 2 damaged ranges: 57 to 69 (13 bytes), 120 to 124 (5
// bytes)", then "; 1 presence byte not canonical (read as present)" and "; 1 value suspect"
// where there are such
std::string summaryText(const ReadSummary& summary);

// The presence bytes other than 00 and 01 in a whole value's walk, at their input offsets.
std::vector<NonCanonicalByte> nonCanonical(const Walk& walk, const WireLayout& layout,
                                           const unsigned char* bytes, std::uint64_t offset);

class CaptureReader {
 public:
  // before_wait is called before each read that may wait. layout, when given, walks the
  // values instead of the type's own (a test's, that disagrees with the library on purpose).
  CaptureReader(const CaptureType& type, ByteSource& source, const ReadOptions& options,
                std::function<void()> before_wait = {}, const WireLayout* layout = nullptr);
  CaptureReader(const CaptureReader&) = delete;
  CaptureReader& operator=(const CaptureReader&) = delete;

  // The next item, valid until the next call; nullptr at the end (of the input, of count
  // values, or of the reading after damage without keep-going). Throws DamagedInput when the
  // input ends before skip, a ToolError with exit code 4 when the walk disagrees with the
  // library's Decode, IoError when the input cannot be read.
  const CaptureItem* next();

  const ReadSummary& summary() const { return summary_; }
  const CaptureType& type() const { return type_; }
  const WireLayout& layout() const { return layout_; }
  const ReadOptions& options() const { return options_; }
  std::optional<std::uint64_t> captureSize() const { return source_.knownSize(); }

 private:
  bool walkNext();
  const CaptureItem* damaged();
  // A whole value whose string swallowed whole values from later on, told as damage.
  const CaptureItem* swallowing(Region& string, std::size_t later);
  // The damaged range yielded last, from `from` to where reading goes on: counted and told.
  const CaptureItem* tellRange(std::uint64_t from, std::uint64_t resumed);
  const CaptureItem* rest();

  const CaptureType& type_;
  const WireLayout& layout_;
  ByteSource& source_;
  ReadOptions options_;
  HeldInput input_;
  std::unique_ptr<DecodedValue> value_;
  Walk walk_;
  CaptureItem item_;
  ReadSummary summary_;
  bool started_ = false;
  bool stopped_ = false;
  std::size_t kept_ = 0;  // the bytes of the value yielded last, held first past damage
  std::size_t drop_ = 0;  // bytes to forget before the next item
  std::uint64_t last_noncanonical_ = 0;  // the value yielded last's presence bytes not canonical
  bool last_suspect_ = false;
  // The pieces of the reading past damage (resyncByReading()) not yet read: the values it
  // found are read in turn, and its bytes in none are the next damage.
  std::deque<ReadingPiece> reading_;
  bool last_read_ = false;             // the value yielded last is one of the reading's
  Walk other_;                         // the walks that look into a value
  std::vector<unsigned char> passed_;  // the bytes of the damaged range yielded last
  std::vector<unsigned char> walked_;  // those of the damaged value
};

}  // namespace markora_tool

#endif  // MARKORA_TOOL_CAPTURE_READER_H
