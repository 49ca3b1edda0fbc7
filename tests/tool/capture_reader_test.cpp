// The capture reader yields the same items, in the same order, whatever pieces its input
// arrives in: the fuzz corpus and generated damaged captures, read whole and a few bytes at a
// time, as every type, with and without keep-going.

#include "bytes_source.h"
#include "capture_reader.h"
#include "capture_type.h"
#include "damaged_captures.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using markora_catalog::Bytes;

// Two uppercase digits a byte, high half first, so 0x3F gives "3F". With size 0 the pointer is
// never read and the result is empty.
std::string hexOf(const unsigned char* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0xf];
  }
  return hex;
}

// Every item the reader yields, written out whole, then the summary.
std::vector<std::string> itemsOf(const std::string& type, const Bytes& bytes, std::size_t piece,
                                 bool keep_going, std::uint64_t max_length) {
  // The piece is the number of bytes a read may hand over; it is the one thing that differs
  // between the runs being compared.
  markora_tool_test::BytesSource source(bytes, piece);
  markora_tool::ReadOptions options;
  options.max_length = max_length;
  options.keep_going = keep_going;
  // The rest is asked for only when reading ends at the damage; with keep_going the two options
  // are never set together.
  options.rest = !keep_going;
  options.range_bytes = true;
  markora_tool::CaptureReader reader(markora_tool::captureType(type), source, options);
  std::vector<std::string> items;
  // Each item is written out as text before next() is called again, so the comparison does not
  // depend on how long the item's pointers stay valid.
  while (const markora_tool::CaptureItem* item = reader.next()) {
    std::string told = std::to_string(static_cast<int>(item->kind)) + " #" +
                       std::to_string(item->number) + " at " + std::to_string(item->offset) +
                       " size " + std::to_string(item->size) + " " +
                       hexOf(item->bytes, static_cast<std::size_t>(item->size));
    if (item->kind != markora_tool::CaptureItem::Kind::value) {
      told += " walked " + hexOf(item->walked, item->walked_size) +
              (item->takes_back ? " back" : "") + (item->stops ? " stops" : "") + " " +
              item->told;
    }
    // An item may come without a walk; its regions are added only when there is one, each as
    // offset+length and status, so a shifted boundary shows up as a different string.
    if (item->walk != nullptr) {
      for (const markora_tool::Region& region : item->walk->regions) {
        told += " " + std::to_string(region.offset) + "+" + std::to_string(region.length) +
                markora_tool::statusName(region.status);
      }
    }
    items.push_back(told);
  }
  const markora_tool::ReadSummary& summary = reader.summary();
  // The summary is read after the last item and always appended, so the result is never empty and
  // back() is the summary. Without a stop reason the line still ends in a space, which exact
  // comparisons must include.
  items.push_back(markora_tool::summaryText(summary) + " " + summary.stopped.value_or(""));
  return items;
}

void expectTheSameItemsInAnyPieces(const std::string& type, const Bytes& bytes,
                                   const std::string& name, std::uint64_t max_length = 4096) {
  for (const bool keep_going : {false, true}) {
    // A read of 1 MiB takes a capture up to that size in one piece, and this run is the reference
    // for the smaller pieces.
    const std::vector<std::string> whole = itemsOf(type, bytes, 1 << 20, keep_going, max_length);
    // One byte a read puts a boundary between every two bytes; 3 and 7 make boundaries fall at
    // shifting places inside the values.
    for (const std::size_t piece : {1u, 3u, 7u}) {
      const std::vector<std::string> pieces =
          itemsOf(type, bytes, piece, keep_going, max_length);
      // With both ends given, mismatch stops at the end of the shorter list. If whole has five
      // items and pieces only the first four, differ.first is the fifth and differ.second is the
      // end, told as "none".
      const auto differ =
          std::mismatch(whole.begin(), whole.end(), pieces.begin(), pieces.end());
      // Both iterators must be at their ends, as one alone would let a missing or extra item pass.
      // A failed ASSERT leaves only this helper, so the caller goes on with its next type or
      // capture.
      ASSERT_TRUE(differ.first == whole.end() && differ.second == pieces.end())
          << name << " as " << type << ", " << piece << " bytes a read"
          << (keep_going ? ", keep-going" : "") << ": item " << (differ.first - whole.begin())
          << " is\n  "
          << (differ.second == pieces.end() ? "none" : differ.second->substr(0, 600))
          << "\nwhere read whole it is\n  "
          << (differ.first == whole.end() ? "none" : differ.first->substr(0, 600));
    }
  }
}

TEST(CaptureReader, YieldsTheSameItemsWhateverPiecesTheCorpusArrivesIn) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MARKORA_TOOL_VIEWS_CORPUS)) {
    std::ifstream file(entry.path(), std::ios::binary);
    // The stream buffer iterators take the raw bytes; formatted reading would skip those that look
    // like whitespace.
    const Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ++files;
    // Whatever type the file's own format names, its bytes are a capture of every type.
    markora_catalog::forEachType([&](auto tag) {
      // The tag carries the type only at compile time, and its name is what captureType looks up
      // at run time.
      const std::string type(markora_catalog::nameOf<typename decltype(tag)::type>());
      expectTheSameItemsInAnyPieces(type, bytes, entry.path().filename().string());
    });
  }
  // An empty corpus directory would run no comparison at all and pass, so at least one file is
  // required.
  EXPECT_NE(files, 0u);
}

TEST(CaptureReader, YieldsTheSameItemsWhateverPiecesDamagedCapturesArriveIn) {
  using markora_tool_test::CaptureSet;
  markora_tool_test::CaptureGenerator generator(30);
  for (const CaptureSet set :
       {CaptureSet::short_exchange, CaptureSet::every_third, CaptureSet::every_second,
        CaptureSet::length_prefix, CaptureSet::two_types}) {
    for (const auto& capture : generator.captures(set, 6)) {
      expectTheSameItemsInAnyPieces(capture.type, capture.bytes,
                                    "set " + std::to_string(static_cast<int>(set)));
    }
  }
}

// A run's values are looked for within a window of the candidate, whatever is held: here the
// window of 16 bytes past the damage must not end the run early through a pipe alone.
TEST(CaptureReader, YieldsTheSameItemsPastDamageWhateverIsHeld) {
  // The three damaged bytes take offsets 0 to 2, and the first of the four values starts at offset
  // 3.
  Bytes bytes{0xFF, 0xFF, 0xFF};
  for (int number = 1; number <= 4; ++number) {
    const Bytes one = markora_catalog::wireForm(velt::iface::markora::PageNumberSettings(
        number, velt::iface::markora::PAGENUMBERLOCATION_TOP_LEFT, "Page ", "", "Serif",
        std::nullopt));
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  expectTheSameItemsInAnyPieces("PageNumberSettings", bytes, "FF FF FF and four values", 16);
  // Equal items alone would also hold if every run ended early in the same way, so the summary is
  // pinned: all four values decoded, every byte read, and one damaged range whose last offset is
  // inclusive.
  EXPECT_EQ(itemsOf("PageNumberSettings", bytes, 3, true, 16).back(),
            "4 values decoded, " + std::to_string(bytes.size()) +
                " bytes read, 1 damaged range: 0 to 2 (3 bytes) ");
}

}  // namespace
