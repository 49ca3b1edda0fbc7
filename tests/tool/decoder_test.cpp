// The decode command's loop: values printed as they arrive, whatever pieces the input comes
// in, the values before damage kept, and no read past what --count asks for.

#include "decoder.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/wire.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <regex>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;
using markora_catalog::Bytes;
using markora_catalog::wireForm;
using markora_tool::DecodeRequest;
using markora_tool::DecodeView;

// Hands out its bytes at most piece bytes a read; fails the test if read after reads_allowed.
class PiecewiseSource : public markora_tool::ByteSource {
 public:
  PiecewiseSource(Bytes bytes, std::size_t piece,
                  std::optional<std::size_t> reads_allowed = std::nullopt)
      : bytes_(std::move(bytes)), piece_(piece), reads_allowed_(reads_allowed) {}

  std::size_t readSome(unsigned char* buffer, std::size_t size) override {
    ++reads_;
    if (reads_allowed_ && reads_ > *reads_allowed_) {
      ADD_FAILURE() << "read " << reads_ << " times, " << *reads_allowed_ << " allowed";
    }
    const std::size_t count = std::min({size, piece_, bytes_.size() - next_});
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(next_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(next_ + count), buffer);
    next_ += count;
    return count;
  }

  std::size_t consumed() const { return next_; }

 private:
  Bytes bytes_;
  std::size_t piece_;
  std::optional<std::size_t> reads_allowed_;
  std::size_t next_ = 0;
  std::size_t reads_ = 0;
};

Bytes settingsStream() {
  Bytes bytes;
  for (const auto& value : {mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Page ",
                                                   "", "Arial", std::nullopt),
                            mk::PageNumberSettings(),
                            mk::PageNumberSettings(1, static_cast<mk::PageNumberLocation>(17),
                                                   "a\nb", "", std::nullopt, 12)}) {
    const Bytes one = wireForm(value);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

struct Decoded {
  std::string out;
  std::optional<std::string> damage;  // DamagedInput's message
};

Decoded decode(const std::string& type, markora_tool::ByteSource& input, DecodeRequest request) {
  std::ostringstream out;
  Decoded decoded;
  try {
    markora_tool::decodeValues(type, input, out, request);
  } catch (const markora_tool::DamagedInput& error) {
    decoded.damage = error.what();
  }
  decoded.out = out.str();
  return decoded;
}

Decoded decode(const std::string& type, const Bytes& bytes, DecodeView view,
               std::size_t piece = 1 << 20) {
  PiecewiseSource input(bytes, piece);
  DecodeRequest request;
  request.view = view;
  return decode(type, input, request);
}

TEST(Decoder, PrintsOneLineAValueWithControlBytesEscaped) {
  EXPECT_EQ(decode("PageNumberSettings", settingsStream(), DecodeView::text).out,
            "PageNumberSettings; starting_number=3; location=PAGENUMBERLOCATION_TOP_RIGHT; "
            "prefix=Page ; suffix=; font=Arial; font_size='none'\n"
            "PageNumberSettings; starting_number=0; location=PAGENUMBERLOCATION_TOP_LEFT; "
            "prefix=; suffix=; font='none'; font_size='none'\n"
            "PageNumberSettings; starting_number=1; location=unknown PageNumberLocation; "
            "prefix=a\\x0ab; suffix=; font='none'; font_size=12\n"
            "  suspect: field location at offset 54 is not what a program sends\n");
}

TEST(Decoder, PrintsTheSameWhateverPiecesTheInputArrivesIn) {
  const Bytes bytes = settingsStream();
  for (const DecodeView view : {DecodeView::text, DecodeView::hex, DecodeView::annotate}) {
    const std::string whole = decode("PageNumberSettings", bytes, view).out;
    for (const std::size_t piece : {1u, 2u, 3u, 5u, 17u, 64u}) {
      SCOPED_TRACE(testing::Message()
                   << "view " << static_cast<int>(view) << ", " << piece << " bytes a read");
      const Decoded decoded = decode("PageNumberSettings", bytes, view, piece);
      EXPECT_EQ(decoded.out, whole);
      EXPECT_FALSE(decoded.damage);
    }
  }
}

// Every view makes a value's lines in a buffer it keeps from value to value, and the annotated
// view walks every value with one reader: whatever the values before it, a value prints as it
// prints alone.
TEST(Decoder, PrintsEachValueAsAloneWhateverTheValuesBeforeIt) {
  const std::vector<mk::PageNumberSettings> values = {
      mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "a long prefix of the page",
                             " of 10", "Arial", 12),
      mk::PageNumberSettings(),
      mk::PageNumberSettings(1, static_cast<mk::PageNumberLocation>(17), "a\nb", "",
                             std::nullopt, -1),
      mk::PageNumberSettings(-5, mk::PAGENUMBERLOCATION_BOTTOM_LEFT, "", "s",
                             std::string(40, 'f'), std::nullopt),
      mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "p", "", "Arial", 12)};
  for (const DecodeView view : {DecodeView::text, DecodeView::hex, DecodeView::annotate}) {
    Bytes all;
    std::string alone;
    std::uint64_t offset = 0;
    for (const mk::PageNumberSettings& value : values) {
      const Bytes one = wireForm(value);
      std::string printed = decode("PageNumberSettings", one, view).out;
      if (view == DecodeView::annotate) {
        // Alone, a value is the first at offset 0.
        const std::string first = "PageNumberSettings #1 at offset 0,";
        ASSERT_EQ(printed.rfind(first, 0), 0u) << printed;
        printed.replace(0, first.size(),
                        "PageNumberSettings #" + std::to_string(&value - values.data() + 1) +
                            " at offset " + std::to_string(offset) + ",");
        // The offsets column counts from the input's first byte.
        std::string shifted;
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);) {
          if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] >= '0' && line[2] <= '9') {
            const std::size_t end = line.find(' ', 2);
            const std::string field_offset =
                std::to_string(std::stoull(line.substr(2, end - 2)) + offset);
            line = "  " + field_offset + line.substr(2 + field_offset.size());
          }
          shifted += line + "\n";
        }
        printed = shifted;
      }
      // So does a suspect value's line.
      const std::string suspect = "  suspect: field location at offset ";
      if (const std::size_t at = printed.find(suspect); at != std::string::npos) {
        const std::size_t number = at + suspect.size();
        const std::size_t end = printed.find(' ', number);
        printed.replace(
            number, end - number,
            std::to_string(std::stoull(printed.substr(number, end - number)) + offset));
      }
      alone += printed;
      all.insert(all.end(), one.begin(), one.end());
      offset += one.size();
    }
    EXPECT_EQ(decode("PageNumberSettings", all, view).out, alone)
        << "view " << static_cast<int>(view);
  }
}

// A suspect value is told in every view, on a line after its own (the JSON view: a member of
// its object), and the value not suspect before it prints as it always has.
TEST(Decoder, TellsASuspectValueInEveryView) {
  const Bytes plain = wireForm(
      mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "p", "", "Arial", 12));
  const Bytes suspect = wireForm(
      mk::PageNumberSettings(1, static_cast<mk::PageNumberLocation>(17), "p", "", "Arial", 12));
  Bytes both = plain;
  both.insert(both.end(), suspect.begin(), suspect.end());
  const std::string told = "field location at offset 36 is not what a program sends";
  for (const bool json : {false, true}) {
    for (const DecodeView view : {DecodeView::text, DecodeView::hex, DecodeView::annotate}) {
      SCOPED_TRACE(testing::Message() << "view " << static_cast<int>(view) << ", json " << json);
      DecodeRequest request;
      request.view = view;
      request.json = json;
      PiecewiseSource plain_input(plain, 1 << 20);
      const std::string alone = decode("PageNumberSettings", plain_input, request).out;
      PiecewiseSource both_input(both, 1 << 20);
      const std::string out = decode("PageNumberSettings", both_input, request).out;
      ASSERT_EQ(out.rfind(alone, 0), 0u) << out;
      const std::string after = out.substr(alone.size());
      if (json) {
        EXPECT_NE(after.find(",\"suspect\":\"" + told + "\""), std::string::npos) << after;
      } else {
        const std::string line = "\n  suspect: " + told + "\n";
        ASSERT_GE(after.size(), line.size());
        EXPECT_EQ(after.substr(after.size() - line.size()), line) << after;
      }
    }
  }
}

// A text longer than the tool's pieces of output goes out whole, escaped as everywhere.
TEST(Decoder, PrintsATextLongerThanItsPiecesOfOutputWhole) {
  std::string text;
  while (text.size() < 300000) {
    text += "plain words \\ \x01\xce\xa9\xe2\x80\xae ";
  }
  const mk::TextParams value(text, mk::Box(0, 0, 100, 20), mk::VERTICALALIGNMENT_MIDDLE,
                             mk::HORIZONTALALIGNMENT_CENTER, "Arial", 12);
  const std::string shown = markora_tool::escapeControls(mk::ToString(value));
  // Its control bytes make it no text a program sends.
  const std::string suspect = "  suspect: field text at offset 0 is not what a program sends\n";
  EXPECT_EQ(decode("TextParams", wireForm(value), DecodeView::text).out, shown + "\n" + suspect);
  const std::string annotated = decode("TextParams", wireForm(value), DecodeView::annotate).out;
  EXPECT_EQ(annotated.substr(annotated.find("\n  = ") + 5), shown + "\n" + suspect);
}

// A stream that takes nothing, and only sets badbit, as one without exceptions does.
class RefusingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(Decoder, TellsAWriteThatFailsInEveryView) {
  for (const DecodeView view : {DecodeView::text, DecodeView::hex, DecodeView::annotate}) {
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    PiecewiseSource input(settingsStream(), 1 << 20);
    DecodeRequest request;
    request.view = view;
    try {
      markora_tool::decodeValues("PageNumberSettings", input, out, request);
      ADD_FAILURE() << "no IoError, view " << static_cast<int>(view);
    } catch (const markora_tool::IoError& error) {
      EXPECT_STREQ(error.what(), "cannot write the output");
    }
  }
}

TEST(Decoder, StopsAfterCountValuesWithoutWaitingForMoreInput) {
  const Bytes one = wireForm(mk::VERTICALALIGNMENT_BOTTOM);
  Bytes bytes = one;
  bytes.insert(bytes.end(), one.begin(), one.end());
  bytes.push_back(0x01);  // a value the input would end inside
  // Both values come in the first read; a second read would wait on a live pipe.
  PiecewiseSource input(bytes, bytes.size(), 1);
  DecodeRequest request;
  request.count = 2;
  const Decoded decoded = decode("VerticalAlignment", input, request);
  EXPECT_EQ(decoded.out, "VERTICALALIGNMENT_BOTTOM\nVERTICALALIGNMENT_BOTTOM\n");
  EXPECT_FALSE(decoded.damage);
}

TEST(Decoder, KeepsTheValuesBeforeTheInputEndsInsideOne) {
  Bytes bytes = wireForm(mk::Box(1, 2, 3, 4));
  const Bytes second = wireForm(mk::Box(5, 6, 7, 8));
  bytes.insert(bytes.end(), second.begin(), second.begin() + 12);
  for (const std::size_t piece : {1u, 7u, 1000u}) {
    SCOPED_TRACE(piece);
    const Decoded text = decode("Box", bytes, DecodeView::text, piece);
    EXPECT_EQ(text.out, "Box; min_x=1; min_y=2; max_x=3; max_y=4\n");
    EXPECT_EQ(text.damage,
              "input ends after 12 of at least 32 bytes of Box #2 (offset 32): field min_y at "
              "offset 40 needs 8 bytes, 4 are left");
  }
  const Decoded annotated = decode("Box", bytes, DecodeView::annotate);
  EXPECT_NE(annotated.out.find("Box #2 at offset 32, incomplete:\n"
                               "  32      min_x  00 00 00 00 00 00 14 40  5\n"
                               "  40      min_y  00 00 00 00              input ends: needs 8 "
                               "bytes, 4 are left\n"),
            std::string::npos)
      << annotated.out;
}

TEST(Decoder, TellsWhatALengthPrefixBeyondTheInputSays) {
  // The prefix says 4 GiB less one, which the limit lets through; three bytes follow it.
  const Bytes bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'};
  PiecewiseSource input(bytes, 2);
  DecodeRequest request;
  request.view = DecodeView::hex;
  request.max_length = 0xFFFFFFFF;
  const Decoded decoded = decode("TextParams", input, request);
  EXPECT_EQ(decoded.out, "");
  EXPECT_EQ(
      decoded.damage,
      "input ends after 7 of at least 4294967347 bytes of TextParams #1 (offset 0): the "
      "length prefix of field text at offset 0 says 4294967295 bytes, 3 are left after it");
  // Beyond the limit, the prefix is corrupt, also where the input ends after it.
  PiecewiseSource again(bytes, 2);
  request.max_length = 0xFFFFFFFE;
  EXPECT_EQ(decode("TextParams", again, request).damage,
            "corrupt length prefix in TextParams #1 (offset 0): field text at offset 0 says "
            "4294967295 bytes, beyond --max-length 4294967294");
}

// The limit holds for a whole value too: a string longer than it is corrupt, whatever the
// input holds after it; one as long as the limit is fine.
TEST(Decoder, TellsAStringBeyondTheLimitInAWholeValue) {
  Bytes bytes = wireForm(mk::PageNumberSettings(1, mk::PAGENUMBERLOCATION_TOP_LEFT, "four", "",
                                                std::string("fives"), std::nullopt));
  for (const DecodeView view : {DecodeView::text, DecodeView::annotate}) {
    PiecewiseSource input(bytes, bytes.size());
    DecodeRequest request;
    request.view = view;
    request.max_length = 4;
    const Decoded decoded = decode("PageNumberSettings", input, request);
    EXPECT_EQ(decoded.damage,
              "corrupt length prefix in PageNumberSettings #1 (offset 0): field font at offset "
              "21 says 5 bytes, beyond --max-length 4");
    if (view == DecodeView::text) {
      EXPECT_EQ(decoded.out, "");
    }
  }
  PiecewiseSource input(bytes, bytes.size());
  DecodeRequest request;
  request.max_length = 5;
  EXPECT_FALSE(decode("PageNumberSettings", input, request).damage);
}

// A field's hex shows its first bytes and how many more there are.
TEST(Decoder, ShowsAtMostTheFirstBytesOfALongField) {
  const Bytes bytes =
      wireForm(mk::TextParams(std::string(100, 'a'), mk::Box(), mk::VERTICALALIGNMENT_TOP,
                              mk::HORIZONTALALIGNMENT_LEFT, "", 0));
  const std::string out = decode("TextParams", bytes, DecodeView::annotate).out;
  EXPECT_NE(
      out.find("  0       text                  64 00 00 00 61 61 61 61 61 61 61 61 61 61 61 "
               "61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 and 72 more bytes  \"aaaa"),
      std::string::npos)
      << out;
}

// A length prefix beyond --max-length is damage, told at once: no waiting for the bytes it
// says, which on a pipe may never come, and no holding them. The field is its prefix's four
// bytes, whatever happens to be held after them.
TEST(Decoder, TellsACorruptLengthPrefixAtOnce) {
  Bytes bytes(1000, 0x00);
  bytes[0] = bytes[1] = bytes[2] = 0xFF;
  bytes[3] = 0x7F;
  for (const DecodeView view : {DecodeView::text, DecodeView::annotate}) {
    PiecewiseSource input(bytes, 64, 1);
    DecodeRequest request;
    request.view = view;
    const Decoded decoded = decode("TextParams", input, request);
    EXPECT_EQ(decoded.damage,
              "corrupt length prefix in TextParams #1 (offset 0): field text at offset 0 says "
              "2147483647 bytes, beyond --max-length 67108864");
    if (view == DecodeView::annotate) {
      EXPECT_EQ(decoded.out,
                "TextParams #1 at offset 0, incomplete:\n"
                "  0       text  FF FF FF 7F  corrupt: the length prefix says 2147483647 bytes, "
                "beyond --max-length 67108864\n");
    }
  }
}

// Output that shows only what was flushed, as a pipe to another program does.
class FlushedOutput : public std::streambuf {
 public:
  FlushedOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  const std::string& flushed() const { return flushed_; }

 protected:
  int_type overflow(int_type c) override {
    sync();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    flushed_.append(pbase(), pptr());
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

 private:
  char buffer_[4096];
  std::string flushed_;
};

// Hands out one value a read, and checks that every value it handed out before is printed
// and flushed: on a live pipe, the next read may wait for as long as the sender likes.
class OneValueAReadSource : public markora_tool::ByteSource {
 public:
  OneValueAReadSource(std::vector<Bytes> values, const FlushedOutput& out)
      : values_(std::move(values)), out_(out) {}

  std::size_t readSome(unsigned char* buffer, std::size_t size) override {
    const auto lines =
        static_cast<std::size_t>(std::count(out_.flushed().begin(), out_.flushed().end(), '\n'));
    EXPECT_EQ(lines, next_) << "read for value " << next_ + 1 << " before value " << next_
                            << " was printed and flushed";
    if (next_ == values_.size()) {
      return 0;
    }
    const Bytes& value = values_[next_++];
    EXPECT_LE(value.size(), size);
    std::copy(value.begin(), value.end(), buffer);
    return value.size();
  }

 private:
  std::vector<Bytes> values_;
  const FlushedOutput& out_;
  std::size_t next_ = 0;
};

TEST(Decoder, FlushesWhatItPrintedBeforeItWaitsForMoreInput) {
  FlushedOutput buffer;
  std::ostream out(&buffer);
  OneValueAReadSource input(
      {wireForm(mk::Box(1, 2, 3, 4)), wireForm(mk::Box()), wireForm(mk::Box(-1, 0, 0, 0))},
      buffer);
  markora_tool::decodeValues("Box", input, out, DecodeRequest());
  EXPECT_EQ(std::count(buffer.flushed().begin(), buffer.flushed().end(), '\n'), 3);
}

// An enumerator that is none shows its number, a negative one too.
TEST(Decoder, AnnotatesAnEnumeratorThatIsNoneWithItsNumber) {
  const Bytes bytes =
      wireForm(mk::TextParams("", mk::Box(), static_cast<mk::VerticalAlignment>(-1),
                              static_cast<mk::HorizontalAlignment>(-2147483647 - 1), "", 0));
  const std::string out = decode("TextParams", bytes, DecodeView::annotate).out;
  EXPECT_NE(out.find("  36      vertical_alignment    FF FF FF FF              unknown "
                     "VerticalAlignment (-1)\n"
                     "  40      horizontal_alignment  00 00 00 80              unknown "
                     "HorizontalAlignment (-2147483648)\n"),
            std::string::npos)
      << out;
}

// A walk that disagrees with the library's Decode is a fault of the tool, told as such,
// whether the walk took fewer bytes than the library or more.
TEST(Decoder, TellsAWalkThatDisagreesWithTheLibraryAsAFaultOfTheTool) {
  markora_tool::WireLayout shorter = markora_tool::layoutOf<mk::Box>();
  shorter.pop_back();
  markora_tool::WireLayout longer = markora_tool::layoutOf<mk::Box>();
  longer.push_back(longer.back());
  const struct {
    const markora_tool::WireLayout& layout;
    DecodeView view;
    Bytes bytes;
  } cases[] = {
      {shorter, DecodeView::annotate, wireForm(mk::Box())},
      {longer, DecodeView::text, Bytes(40, 0x00)},
  };
  for (const auto& c : cases) {
    PiecewiseSource input(c.bytes, c.bytes.size());
    std::ostringstream out;
    DecodeRequest request;
    request.view = c.view;
    try {
      markora_tool::decodeValues("Box", input, out, request, &c.layout);
      ADD_FAILURE() << "no fault told";
    } catch (const markora_tool::ToolError& error) {
      EXPECT_EQ(error.code(), markora_tool::kExitInternal);
      EXPECT_STREQ(error.what(), "the walk of Box #1 disagrees with the library's Decode");
    }
  }
}

TEST(Decoder, PrintsNothingForAnEmptyInput) {
  const Decoded decoded = decode("TextParams", Bytes{}, DecodeView::annotate);
  EXPECT_EQ(decoded.out, "");
  EXPECT_FALSE(decoded.damage);
}

TEST(Decoder, RefusesATypeThatIsNone) {
  PiecewiseSource input({}, 1);
  std::ostringstream out;
  EXPECT_THROW(markora_tool::decodeValues("Bx", input, out, DecodeRequest()),
               markora_tool::UsageError);
}

}  // namespace

namespace {

// Past damage, decoding goes on only where a value decodes canonically: here the offset after
// the damaged one holds a value whose presence byte is 02, which the library takes for present
// and writes as 01, so the search passes it by.
TEST(Decoder, KeepsGoingOnlyAtAValueThatDecodesCanonically) {
  Bytes odd = wireForm(mk::PageNumberSettings(
      7, static_cast<mk::PageNumberLocation>(INT_MIN + 0x7F000000), "", "", "ab", std::nullopt));
  const std::size_t font_presence = 16;
  ASSERT_EQ(odd.at(font_presence), 0x01);
  odd[font_presence] = 0x02;
  // From the byte before it, the prefix's length prefix is FF 00 00 00: beyond the limit.
  Bytes bytes{0x10};
  bytes.insert(bytes.end(), odd.begin(), odd.end());
  const Bytes good = wireForm(
      mk::PageNumberSettings(5, mk::PAGENUMBERLOCATION_TOP_CENTER, "p", "s", std::nullopt, 9));
  bytes.insert(bytes.end(), good.begin(), good.end());

  PiecewiseSource input(bytes, 3);
  DecodeRequest request;
  request.json = true;
  request.keep_going = true;
  request.max_length = 16;
  std::vector<std::string> reports;
  request.report = [&](const std::string& message) { reports.push_back(message); };
  std::ostringstream out;
  const markora_tool::DecodeSummary summary =
      markora_tool::decodeValues("PageNumberSettings", input, out, request);

  ASSERT_EQ(summary.damaged.size(), 1u) << out.str();
  EXPECT_EQ(summary.damaged[0].offset, 0u);
  EXPECT_EQ(summary.damaged[0].size, 1u + odd.size());
  EXPECT_EQ(summary.values, 1u);
  EXPECT_EQ(summary.bytes, bytes.size());
  EXPECT_EQ(markora_tool::summaryText(summary),
            "1 value decoded, " + std::to_string(bytes.size()) +
                " bytes read, 1 damaged range: 0 to " + std::to_string(odd.size()) + " (" +
                std::to_string(odd.size() + 1) + " bytes)");
  EXPECT_NE(out.str().find(R"("offset":)" + std::to_string(1 + odd.size()) + R"(,"size":)" +
                           std::to_string(good.size()) + R"(,"fields":{"starting_number":5,)"),
            std::string::npos)
      << out.str();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "corrupt length prefix in PageNumberSettings #1 (offset 0): field prefix "
            "at offset 8 says 255 bytes, beyond --max-length 16; " +
                std::to_string(odd.size() + 1) +
                " bytes from offset 0 hold no value, decoding goes on at offset " +
                std::to_string(odd.size() + 1));
}

// A value whose string is longer than the limit is no place to go on either, though its bytes
// are all there: the search passes by the value at offset 11.
TEST(Decoder, KeepsGoingOnlyAtAValueWithinTheLengthLimit) {
  const Bytes long_text =
      wireForm(mk::PageNumberSettings(0x7F7F7F7F, mk::PAGENUMBERLOCATION_TOP_RIGHT,
                                      std::string(17, 'x'), "", std::nullopt, std::nullopt));
  Bytes bytes = long_text;
  bytes.insert(bytes.begin(), 11, 0xFF);
  PiecewiseSource input(bytes, 1 << 20);
  DecodeRequest request;
  request.keep_going = true;
  request.max_length = 16;
  std::ostringstream out;
  const markora_tool::DecodeSummary summary =
      markora_tool::decodeValues("PageNumberSettings", input, out, request);
  ASSERT_FALSE(summary.damaged.empty());
  EXPECT_EQ(summary.damaged[0].offset, 0u);
  EXPECT_GT(summary.damaged[0].size, 11u) << markora_tool::summaryText(summary);
}

}  // namespace

namespace {

// Damage longer than any one read, arriving a few bytes at a time: the value after it is
// still found, at its own offset.
TEST(Decoder, KeepsGoingPastDamageLongerThanARead) {
  const Bytes good = wireForm(
      mk::PageNumberSettings(5, mk::PAGENUMBERLOCATION_TOP_CENTER, "p", "s", std::nullopt, 9));
  for (const int filler : {0xFF, 0x03}) {
    SCOPED_TRACE(filler);
    Bytes bytes = good;
    bytes.insert(bytes.end(), 100 * 1024, static_cast<unsigned char>(filler));
    const std::size_t after = bytes.size();
    bytes.insert(bytes.end(), good.begin(), good.end());
    PiecewiseSource input(bytes, 7);
    DecodeRequest request;
    request.json = true;
    request.keep_going = true;
    std::ostringstream out;
    const markora_tool::DecodeSummary summary =
        markora_tool::decodeValues("PageNumberSettings", input, out, request);
    EXPECT_EQ(summary.values, 2u);
    ASSERT_EQ(summary.damaged.size(), 1u);
    EXPECT_EQ(summary.damaged[0].offset, good.size());
    EXPECT_EQ(summary.damaged[0].size, after - good.size());
    EXPECT_NE(out.str().find(R"("offset":)" + std::to_string(after) + ","), std::string::npos);
  }
}

}  // namespace

namespace {

// Whether a candidate past damage is canonical is read from its bytes, never from a decode
// and encode: a signalling NaN, which comes back quiet from Decode on 32-bit x86, walks whole.
// Being no double a program sends, it makes its value implausible, so the resync goes on at
// the plausible value after it rather than at it.
TEST(Decoder, KeepsGoingPastAValueHoldingASignallingNan) {
  double signalling = 0;
  const std::uint64_t bits = 0x7FF4000000000000;
  std::memcpy(&signalling, &bits, sizeof signalling);
  const Bytes first =
      wireForm(mk::TextParams("a", mk::Box(signalling, 0, 1, 1), mk::VERTICALALIGNMENT_TOP,
                              mk::HORIZONTALALIGNMENT_LEFT, "Serif", 10));
  markora_tool::Walk walk;
  markora_tool::walkValue(markora_tool::layoutOf<mk::TextParams>(), first.data(), first.size(),
                          markora_tool::kDefaultMaxLength, walk);
  EXPECT_EQ(walk.status, markora_tool::RegionStatus::ok);
  EXPECT_FALSE(
      markora_tool::plausible(markora_tool::layoutOf<mk::TextParams>(), walk, first.data()));
  const Bytes second = wireForm(mk::TextParams());
  Bytes bytes;
  bytes.reserve(4 + first.size() + second.size());
  bytes.assign(4, 0xFF);
  bytes.insert(bytes.end(), first.begin(), first.end());
  bytes.insert(bytes.end(), second.begin(), second.end());
  PiecewiseSource input(bytes, bytes.size());
  DecodeRequest request;
  request.keep_going = true;
  std::ostringstream out;
  const markora_tool::DecodeSummary summary =
      markora_tool::decodeValues("TextParams", input, out, request);
  EXPECT_EQ(summary.values, 1u) << out.str();
  ASSERT_EQ(summary.damaged.size(), 1u);
  EXPECT_EQ(summary.damaged[0].offset, 0u);
  EXPECT_EQ(summary.damaged[0].size, 4u + first.size());
}

}  // namespace

namespace {

// The summary counts the bytes decoding looked at, not those read ahead, and a single byte in
// the singular.
TEST(Decoder, SummaryCountsTheBytesLookedAt) {
  const Bytes one = wireForm(mk::Box(1, 2, 3, 4));
  Bytes two = one;
  two.insert(two.end(), one.begin(), one.end());
  const struct {
    Bytes bytes;
    std::optional<std::uint64_t> count;
    std::string summary;
    std::vector<std::string> reports;
  } cases[] = {
      {two, 1, "1 value decoded, 32 bytes read, 0 damaged ranges", {}},
      {Bytes{0x01},
       std::nullopt,
       "0 values decoded, 1 byte read, 1 damaged range: 0 to 0 (1 byte)",
       {"input ends after 1 of at least 4 bytes of VerticalAlignment #1 (offset 0): field value "
        "at offset 0 needs 4 bytes, 1 are left; 1 byte from offset 0 holds no value, decoding "
        "goes on at offset 1"}},
  };
  for (const auto& c : cases) {
    PiecewiseSource input(c.bytes, 1 << 20);
    DecodeRequest request;
    request.keep_going = true;
    request.count = c.count;
    std::vector<std::string> reports;
    request.report = [&](const std::string& message) { reports.push_back(message); };
    std::ostringstream out;
    const std::string type = c.bytes.size() == 1 ? "VerticalAlignment" : "Box";
    EXPECT_EQ(markora_tool::summaryText(markora_tool::decodeValues(type, input, out, request)),
              c.summary);
    EXPECT_EQ(reports, c.reports);
  }
}

}  // namespace

namespace {

// A value cut short swallows the start of the next; the damage after it shows that it was
// damaged too. It is retracted: the damaged range starts at it, the value found next takes its
// number, and neither the summary nor --count counts it.
TEST(Decoder, KeepsGoingBackIntoAValueThatTurnsOutDamaged) {
  Bytes bytes;
  for (int i = 1; i <= 6; ++i) {
    const Bytes one = wireForm(mk::PageNumberSettings(i, mk::PAGENUMBERLOCATION_TOP_RIGHT,
                                                      "Page ", " of 6", "Serif", 10));
    bytes.insert(bytes.end(), one.begin(), one.end() - (i == 1 ? 9 : 0));
  }
  ASSERT_EQ(bytes.size(), 32u + 5 * 41);
  const struct {
    std::optional<std::uint64_t> count;
    std::vector<std::string> lines;  // number and offset of each line, and where it starts
    std::string summary;
  } cases[] = {
      {std::nullopt,
       {"value 1 at 0", "damage 2 at 41 from 0", "value 1 at 32 (2)", "value 2 at 73 (3)",
        "value 3 at 114 (4)", "value 4 at 155 (5)", "value 5 at 196 (6)"},
       "5 values decoded, 237 bytes read, 1 damaged range: 0 to 31 (32 bytes)"},
      {2,
       {"value 1 at 0", "damage 2 at 41 from 0", "value 1 at 32 (2)", "value 2 at 73 (3)"},
       "2 values decoded, 114 bytes read, 1 damaged range: 0 to 31 (32 bytes)"},
  };
  const std::regex value(R"(^\{"type":"PageNumberSettings","number":(\d+),"offset":(\d+),)"
                         R"("size":\d+,"fields":\{"starting_number":(\d+),)");
  const std::regex damage(R"(^\{"damage":"[a-z ]+","type":"PageNumberSettings","number":(\d+),)"
                          R"("offset":(\d+),"range_offset":(\d+),)");
  // The annotated view tells the step back too.
  {
    PiecewiseSource input(bytes, 5);
    DecodeRequest request;
    request.view = DecodeView::annotate;
    request.keep_going = true;
    request.report = [](const std::string&) {};
    const Decoded annotated = decode("PageNumberSettings", input, request);
    EXPECT_NE(annotated.out.find("  damaged: the value printed at offset 0 is damaged too: 32 "
                                 "bytes from offset 0 hold no value, decoding goes back to "
                                 "offset 32\n"
                                 "PageNumberSettings #1 at offset 32, 41 bytes:\n"),
              std::string::npos)
        << annotated.out;
  }
  for (const auto& c : cases) {
    PiecewiseSource input(bytes, 5);
    DecodeRequest request;
    request.json = true;
    request.keep_going = true;
    request.count = c.count;
    std::vector<std::string> reports;
    request.report = [&](const std::string& message) { reports.push_back(message); };
    std::ostringstream out;
    const std::string summary = markora_tool::summaryText(
        markora_tool::decodeValues("PageNumberSettings", input, out, request));
    std::vector<std::string> lines;
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);) {
      std::smatch m;
      if (std::regex_search(line, m, value)) {
        lines.push_back("value " + m[1].str() + " at " + m[2].str() +
                        (m[2] == "0" ? "" : " (" + m[3].str() + ")"));
      } else if (std::regex_search(line, m, damage)) {
        lines.push_back("damage " + m[1].str() + " at " + m[2].str() + " from " + m[3].str());
      } else {
        lines.push_back(line);
      }
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(summary, c.summary);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("the value printed at offset 0 is damaged too: 32 bytes from "
                              "offset 0 hold no value, decoding goes back to offset 32"),
              std::string::npos)
        << reports[0];
  }
}

}  // namespace
