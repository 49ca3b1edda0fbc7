// The decode command's loop: values printed as they arrive, whatever pieces the input comes
// in, the values before damage kept, and no read past what --count asks for.

#include "decoder.h"
#include "tool_errors.h"

#include <markora_catalog/wire.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <sstream>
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
  for (const auto& value :
       {mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Page ", "", "Arial",
                               std::nullopt),
        mk::PageNumberSettings(),
        mk::PageNumberSettings(1, static_cast<mk::PageNumberLocation>(17), "a\nb", "", std::nullopt,
                               12)}) {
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
            "prefix=a\\x0ab; suffix=; font='none'; font_size=12\n");
}

TEST(Decoder, PrintsTheSameWhateverPiecesTheInputArrivesIn) {
  const Bytes bytes = settingsStream();
  for (const DecodeView view : {DecodeView::text, DecodeView::hex, DecodeView::annotate}) {
    const std::string whole = decode("PageNumberSettings", bytes, view).out;
    for (const std::size_t piece : {1u, 2u, 3u, 5u, 17u, 64u}) {
      SCOPED_TRACE(testing::Message() << "view " << static_cast<int>(view) << ", " << piece
                                      << " bytes a read");
      const Decoded decoded = decode("PageNumberSettings", bytes, view, piece);
      EXPECT_EQ(decoded.out, whole);
      EXPECT_FALSE(decoded.damage);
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
  // The prefix says 4 GiB less one; three bytes follow it.
  const Bytes bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'};
  const Decoded decoded = decode("TextParams", bytes, DecodeView::hex, 2);
  EXPECT_EQ(decoded.out, "");
  EXPECT_EQ(decoded.damage,
            "input ends after 7 of at least 4294967347 bytes of TextParams #1 (offset 0): the "
            "length prefix of field text at offset 0 says 4294967295 bytes, 3 are left after it");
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
