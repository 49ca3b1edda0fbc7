// Wire forms of the interface's types, checked against the stand-in runtime's fixed bytes: an
// int is 4 bytes and a double 8 bytes, least significant first; a string is a 4-byte length,
// least significant first, then its bytes.

#include <markora/markora.h>
#include <tarnex/tarnex.h>

#include <markora_catalog/samples.h>
#include <markora_catalog/wire.h>

#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "support/catalog_types.h"
#include "support/log_capture.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;
namespace catalog = markora_catalog;

using catalog::Bytes;
using catalog::Stream;
using catalog::Wire;
using catalog::wireForm;
using Handler = catalog::Handler;
using Brokers = catalog::Brokers;

// Takes the bytes by value and moves them on, so a temporary is handed over without a further copy
// here and a named vector stays the caller's own. With no argument the stream starts empty, ready
// to be encoded into.
Stream makeStream(Bytes bytes = {}) { return catalog::streamOf(std::move(bytes)); }
Handler makeHandler() { return std::make_shared<tx::ConnectionHandler>(); }

// Joins the parts in the order given. A part written as {0x00} is a vector holding one zero byte,
// not an empty one, which is how the expected bytes below spell a lone presence byte.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

Bytes zeros(std::size_t count) { return Bytes(count, 0x00); }

// Copies the object representation with memcpy, because reading a double through an integer
// pointer would break the aliasing rules. Comparing the results tells apart values that == treats
// as equal, such as 0.0 and -0.0.
std::uint64_t bitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A value decoded back is the value encoded: equal, or where a NaN equals nothing, the same
// bytes, the sign of a zero and a NaN's bits included.
template <typename T>
void expectSameValue(const T& decoded, const T& value) {
  // False only for a value that does not equal itself. EXPECT_EQ would then fail even on a perfect
  // round trip, so the other branch encodes both values again and compares their bytes.
  if (value == value) {
    EXPECT_EQ(decoded, value);
  } else {
    EXPECT_EQ(wireForm(decoded), wireForm(value)) << testing::PrintToString(value);
  }
}

// ---- What every marshaller promises ----

template <typename T>
class MarshallerContractTest : public testing::Test {};

// Each TYPED_TEST of this suite is instantiated once for every type in the list, so its body may
// use only what Wire offers for all of them.
TYPED_TEST_SUITE(MarshallerContractTest, markora_test::AllTypes, markora_test::CatalogName);

TYPED_TEST(MarshallerContractTest, SizeOfEqualsTheBytesEncodeAppends) {
  using W = Wire<TypeParam>;
  // Non-zero bytes already on the stream show that Encode appends. With an empty stream, an Encode
  // that cleared the stream or wrote from its start would go unnoticed.
  const Bytes lead{0xAB, 0xCD, 0xEF};
  for (const auto& value : catalog::sampleValues<TypeParam>()) {
    SCOPED_TRACE(testing::PrintToString(value));
    const Stream stream = makeStream(lead);
    W::encode(stream, value, makeHandler(), mk::MakeInterfaceBrokers());
    const Bytes& bytes = stream->Bytes();
    // Must be a fatal assertion: std::equal below reads three bytes from the start of the stream's
    // content, and the subtraction after it would wrap round if the stream were shorter than the
    // lead.
    ASSERT_GE(bytes.size(), lead.size());
    EXPECT_TRUE(std::equal(lead.begin(), lead.end(), bytes.begin()))
        << "Encode overwrote bytes already on the stream";
    // Only the growth counts: a 4-byte enumeration leaves 7 bytes on the stream, and 7 - 3 = 4
    // must be what sizeOf reports.
    EXPECT_EQ(static_cast<std::size_t>(W::sizeOf(value)), bytes.size() - lead.size());
  }
}

TYPED_TEST(MarshallerContractTest, ValuesBackToBackDecodeInOrderEachRightAfterThePrevious) {
  using W = Wire<TypeParam>;
  const auto values = catalog::sampleValues<TypeParam>();
  const Stream stream = makeStream();
  const Handler handler = makeHandler();
  const Brokers brokers = mk::MakeInterfaceBrokers();
  for (const auto& value : values) {
    W::encode(stream, value, handler, brokers);
  }

  // Holds the bytes that should still be unread. Each pass takes off the size of the value just
  // decoded, so two 4-byte values give 8, 4, 0. A decode that reads too much or too little fails
  // at its own value instead of upsetting a later one.
  std::size_t remaining = stream->Bytes().size();
  for (const auto& value : values) {
    expectSameValue(W::decode(stream, handler, brokers), value);
    remaining -= static_cast<std::size_t>(W::sizeOf(value));
    EXPECT_EQ(stream->Remaining(), remaining) << "after " << testing::PrintToString(value);
  }
}

// Under the sanitizers this also shows that a decode abandoned part-way leaks nothing.
TYPED_TEST(MarshallerContractTest, EveryTruncatedEncodingThrowsStreamError) {
  using W = Wire<TypeParam>;
  for (const auto& value : catalog::sampleValues<TypeParam>()) {
    SCOPED_TRACE(testing::PrintToString(value));
    const Bytes full = wireForm(value);
    // Starts at the empty stream and stops one byte short of the full encoding, which would
    // decode. A 32-byte value therefore gives 32 cuts, and these fall inside fields as well as
    // between them.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
      // A new stream for each cut, so that no read position left by the previous failed decode can
      // affect this one.
      const Stream stream =
          makeStream(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
      EXPECT_THROW(
          static_cast<void>(W::decode(stream, makeHandler(), mk::MakeInterfaceBrokers())),
          tx::StreamError)
          << "stream cut to " << cut << " of " << full.size() << " bytes";
    }
  }
}

TYPED_TEST(MarshallerContractTest, EmptyHandlerAndBrokersAreAccepted) {
  using W = Wire<TypeParam>;
  for (const auto& value : catalog::sampleValues<TypeParam>()) {
    SCOPED_TRACE(testing::PrintToString(value));
    const Stream stream = makeStream();
    // The null handler and brokers must change nothing: the bytes are compared with wireForm's,
    // and the decode that follows has to use up the whole stream.
    W::encode(stream, value, nullptr, nullptr);
    EXPECT_EQ(stream->Bytes(), wireForm(value));
    expectSameValue(W::decode(stream, nullptr, nullptr), value);
    EXPECT_EQ(stream->Remaining(), 0u);
  }
}

// ---- Enumerations ----

template <typename E>
class EnumerationMarshallerTest : public testing::Test {};

TYPED_TEST_SUITE(EnumerationMarshallerTest, markora_test::Enumerations,
                 markora_test::CatalogName);

// The four bytes of 0x12345678 all differ, so any wrong byte order shows, while -1 and INT_MIN
// check that the sign survives. The raw numbers are cast straight to the enumeration, and Decode
// has to return each one as it stands.
TYPED_TEST(EnumerationMarshallerTest, WritesTheSignedValueInFourBytesLeastSignificantFirst) {
  using W = Wire<TypeParam>;
  const struct {
    int raw;
    Bytes bytes;
  } cases[] = {
      {2, {0x02, 0x00, 0x00, 0x00}},       {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {99, {0x63, 0x00, 0x00, 0x00}},      {0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {INT_MIN, {0x00, 0x00, 0x00, 0x80}}, {INT_MAX, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const auto value = static_cast<TypeParam>(c.raw);
    EXPECT_EQ(wireForm(value), c.bytes);
    EXPECT_EQ(W::sizeOf(value), 4);
    // Decodes the literal bytes, not the encoder's output; otherwise a mistake made the same way
    // in both directions would cancel out.
    const Stream stream = makeStream(c.bytes);
    EXPECT_EQ(static_cast<int>(W::decode(stream, nullptr, nullptr)), c.raw);
  }
}

TYPED_TEST(EnumerationMarshallerTest, DecodesFFFFFFFFAsMinusOneAndStopsAfterIt) {
  using W = Wire<TypeParam>;
  // Two values back to back, -1 and then 2. After the first decode 4 of the 8 bytes must remain; a
  // decode that took more would spoil the second value.
  const Stream stream = makeStream({0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00});
  EXPECT_EQ(static_cast<int>(W::decode(stream, nullptr, nullptr)), -1);
  EXPECT_EQ(stream->Remaining(), 4u);
  EXPECT_EQ(static_cast<int>(W::decode(stream, nullptr, nullptr)), 2);
  EXPECT_EQ(stream->Remaining(), 0u);
}

// ---- Box ----

const Bytes kBox1234 = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,  // 2.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x40,  // 3.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40,  // 4.0
};

// Four different coordinates, so that any two fields exchanged in either direction change the
// result. The bytes of 1.0 end in F0 3F because its bit pattern is 0x3FF0000000000000, written
// from the low end.
TEST(BoxMarshallerTest, WritesMinXMinYMaxXMaxYAsDoubles) {
  const mk::Box box(1, 2, 3, 4);
  EXPECT_EQ(wireForm(box), kBox1234);
  EXPECT_EQ(mk::BoxMarshaller::SizeOf(box), 32);

  const mk::Box decoded = mk::BoxMarshaller::Decode(makeStream(kBox1234), nullptr, nullptr);
  EXPECT_EQ(decoded.getMinX(), 1.0);
  EXPECT_EQ(decoded.getMinY(), 2.0);
  EXPECT_EQ(decoded.getMaxX(), 3.0);
  EXPECT_EQ(decoded.getMaxY(), 4.0);
}

// The marshaller passes coordinates through without putting them in order or refusing them, so a
// box whose minimum lies above its maximum comes back exactly as it went in.
TEST(BoxMarshallerTest, KeepsMinimumAboveMaximumUnswapped) {
  const Stream stream = makeStream();
  mk::BoxMarshaller::Encode(stream, mk::Box(4, 3, 2, 1), nullptr, nullptr);
  const mk::Box decoded = mk::BoxMarshaller::Decode(stream, nullptr, nullptr);
  EXPECT_EQ(decoded.getMinX(), 4.0);
  EXPECT_EQ(decoded.getMinY(), 3.0);
  EXPECT_EQ(decoded.getMaxX(), 2.0);
  EXPECT_EQ(decoded.getMaxY(), 1.0);
}

// Equality cannot tell -0.0 from 0.0 nor compare NaNs, so the bit patterns are compared.
TEST(BoxMarshallerTest, KeepsTheSignOfZeroAndQuietNaNBits) {
  // A quiet NaN is used because passing a signalling one through a floating-point unit can set its
  // quiet bit and so change the pattern. Negating it gives a second pattern that differs in the
  // sign bit.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const mk::Box box(-0.0, nan, 0.0, -nan);
  const Stream stream = makeStream();
  mk::BoxMarshaller::Encode(stream, box, nullptr, nullptr);
  const mk::Box decoded = mk::BoxMarshaller::Decode(stream, nullptr, nullptr);
  EXPECT_EQ(bitsOf(decoded.getMinX()), bitsOf(-0.0));
  EXPECT_EQ(bitsOf(decoded.getMinY()), bitsOf(nan));
  EXPECT_EQ(bitsOf(decoded.getMaxX()), bitsOf(0.0));
  EXPECT_EQ(bitsOf(decoded.getMaxY()), bitsOf(-nan));
}

// ---- TextParams ----

// "ab", Box(1, 2, 3, 4), VERTICALALIGNMENT_MIDDLE, HORIZONTALALIGNMENT_RIGHT, "F", 12.
mk::TextParams sampleTextParams() {
  // The two alignments have different wire values, 1 and 2, so an encoder or decoder that took
  // them in the wrong order would be caught. The values must stay in step with the bytes in
  // sampleTextParamsBytes.
  return mk::TextParams("ab", mk::Box(1, 2, 3, 4), mk::VERTICALALIGNMENT_MIDDLE,
                        mk::HORIZONTALALIGNMENT_RIGHT, "F", 12);
}
constexpr std::size_t kTextPrefixOffset = 0;
// The text takes 4 + 2 = 6 bytes, the box 32 and the two alignments 8, so the font's length starts
// at byte 46. Changing the sample's text or the field order moves it.
constexpr std::size_t kFontPrefixOffset = 6 + 32 + 8;

// Written out by hand so that the format is checked against something other than the encoder. The
// parts add up as 6 + 32 + 4 + 4 + 5 + 4.
Bytes sampleTextParamsBytes() {
  return concat({
      {0x02, 0x00, 0x00, 0x00, 'a', 'b'},  // text
      kBox1234,                            // text box
      {0x01, 0x00, 0x00, 0x00},            // vertical alignment, before the horizontal one
      {0x02, 0x00, 0x00, 0x00},            // horizontal alignment
      {0x01, 0x00, 0x00, 0x00, 'F'},       // font
      {0x0C, 0x00, 0x00, 0x00},            // font size
  });
}

TEST(TextParamsMarshallerTest, ReadsTheSixFieldsInDeclarationOrder) {
  const Stream stream = makeStream(sampleTextParamsBytes());
  const mk::TextParams decoded = mk::TextParamsMarshaller::Decode(stream, nullptr, nullptr);
  EXPECT_EQ(decoded.getText(), "ab");
  EXPECT_EQ(decoded.getTextBox(), mk::Box(1, 2, 3, 4));
  EXPECT_EQ(decoded.getVerticalAlignment(), mk::VERTICALALIGNMENT_MIDDLE);
  EXPECT_EQ(decoded.getHorizontalAlignment(), mk::HORIZONTALALIGNMENT_RIGHT);
  EXPECT_EQ(decoded.getFont(), "F");
  EXPECT_EQ(decoded.getFontSize(), 12);
  EXPECT_EQ(stream->Remaining(), 0u);
}

// A length of 4 GiB must be refused by the runtime before anything is allocated for it: the
// error is StreamError, not an allocation failure, and nothing is read past the end.
TEST(TextParamsMarshallerTest, DamagedStringLengthThrowsStreamError) {
  // The first offset damages the very first field. The second lets the text, box and alignments
  // decode before the failure, so the error must also come through when part of the record has
  // already been read.
  for (const std::size_t offset : {kTextPrefixOffset, kFontPrefixOffset}) {
    SCOPED_TRACE(offset);
    Bytes bytes = sampleTextParamsBytes();
    // Turns the length, 2 for the text or 1 for the font, into FF FF FF FF. The bytes are copied
    // afresh in each pass, so only one length is damaged at a time.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), 4, std::uint8_t{0xFF});
    EXPECT_THROW(
        static_cast<void>(mk::TextParamsMarshaller::Decode(makeStream(bytes), nullptr, nullptr)),
        tx::StreamError);
  }
}

// ---- PageNumberSettings ----

struct PageNumberSettingsGolden {
  // Becomes the last part of the test's name, so it must be unique among the goldens and hold only
  // characters googletest accepts there, that is letters, digits and underscores.
  const char* name;
  mk::PageNumberSettings value;
  Bytes bytes;
};

// Googletest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct would be shown as a dump of its raw bytes.
void PrintTo(const PageNumberSettingsGolden& golden, std::ostream* out) { *out << golden.name; }

const Bytes kZeroPlainFields = zeros(16);  // starting number 0, location 0, two empty strings

// An absent optional is a single 0x00 with nothing after it; a present one is 0x01 and then its
// value. The default thus takes 16 + 1 + 1 = 18 bytes, and a font "Ab" without a size 16 + 1 + 6 +
// 1 = 24. WireGolden takes the entry at index 1, so a change of order here changes that golden
// too.
std::vector<PageNumberSettingsGolden> pageNumberSettingsGoldens() {
  mk::PageNumberSettings font_only;
  font_only.setFont("Ab");
  mk::PageNumberSettings size_only;
  size_only.setFontSize(12);
  // Both optionals are given values before being cleared, so a marshaller that wrote the old font
  // or size would produce more than the default's 18 bytes.
  mk::PageNumberSettings cleared;
  cleared.setFont("x");
  cleared.setFontSize(3);
  cleared.clearFont();
  cleared.clearFontSize();

  return {
      {"Default", mk::PageNumberSettings(), concat({kZeroPlainFields, {0x00}, {0x00}})},
      {"BottomRightAfterStartingNumber",
       mk::PageNumberSettings(7, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, "p", "s", std::nullopt,
                              std::nullopt),
       concat({{0x07, 0x00, 0x00, 0x00},
               {0x05, 0x00, 0x00, 0x00},
               {0x01, 0x00, 0x00, 0x00, 'p'},
               {0x01, 0x00, 0x00, 0x00, 's'},
               {0x00},
               {0x00}})},
      {"FontWithoutSize", font_only,
       concat({kZeroPlainFields, {0x01}, {0x02, 0x00, 0x00, 0x00, 'A', 'b'}, {0x00}})},
      {"SizeWithoutFont", size_only,
       concat({kZeroPlainFields, {0x00}, {0x01}, {0x0C, 0x00, 0x00, 0x00}})},
      {"PresentEmptyFontAndNegativeSize",
       mk::PageNumberSettings(0, mk::PAGENUMBERLOCATION_TOP_LEFT, "", "", std::string(), -1),
       concat({kZeroPlainFields,
               {0x01},
               {0x00, 0x00, 0x00, 0x00},
               {0x01},
               {0xFF, 0xFF, 0xFF, 0xFF}})},
      {"SetThenClearedLikeNeverSet", cleared, concat({kZeroPlainFields, {0x00}, {0x00}})},
  };
}

class PageNumberSettingsGoldenTest : public testing::TestWithParam<PageNumberSettingsGolden> {};

TEST_P(PageNumberSettingsGoldenTest, EncodesToTheGoldenBytes) {
  const auto& golden = GetParam();
  EXPECT_EQ(wireForm(golden.value), golden.bytes);
  EXPECT_EQ(static_cast<std::size_t>(mk::PageNumberSettingsMarshaller::SizeOf(golden.value)),
            golden.bytes.size());
}

TEST_P(PageNumberSettingsGoldenTest, DecodesTheGoldenBytesWithTheSamePresence) {
  const auto& golden = GetParam();
  const Stream stream = makeStream(golden.bytes);
  const mk::PageNumberSettings decoded =
      mk::PageNumberSettingsMarshaller::Decode(stream, nullptr, nullptr);
  EXPECT_EQ(decoded, golden.value);
  EXPECT_EQ(decoded.hasFont(), golden.value.hasFont());
  EXPECT_EQ(decoded.hasFontSize(), golden.value.hasFontSize());
  // The fallbacks are values that no golden holds. An empty string or -1 would not do, since
  // PresentEmptyFontAndNegativeSize has exactly those as present values and a lost optional would
  // look the same.
  EXPECT_EQ(decoded.getOrDefaultFont("<absent>"), golden.value.getOrDefaultFont("<absent>"));
  EXPECT_EQ(decoded.getOrDefaultFontSize(-99), golden.value.getOrDefaultFontSize(-99));
  EXPECT_EQ(stream->Remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Values, PageNumberSettingsGoldenTest,
                         testing::ValuesIn(pageNumberSettingsGoldens()),
                         [](const testing::TestParamInfo<PageNumberSettingsGolden>& case_info) {
                           return std::string(case_info.param.name);
                         });

TEST(PageNumberSettingsMarshallerTest, AnyPresenceByteButZeroMeansPresent) {
  // 0x02 and 0x80 have their lowest bit clear, 0x80 and 0xFF are negative as a signed char, and
  // none of the four is 1. A decoder that tested for 1, for the low bit or for a positive value
  // would fail on at least one.
  for (const unsigned char flag : std::initializer_list<unsigned char>{0x02, 0x7F, 0x80, 0xFF}) {
    // Cast to int so that the trace shows a number instead of a character.
    SCOPED_TRACE(static_cast<int>(flag));
    const Stream stream = makeStream(concat({kZeroPlainFields,
                                             {flag},
                                             {0x01, 0x00, 0x00, 0x00, 'x'},
                                             {flag},
                                             {0x05, 0x00, 0x00, 0x00}}));
    const mk::PageNumberSettings decoded =
        mk::PageNumberSettingsMarshaller::Decode(stream, nullptr, nullptr);
    EXPECT_TRUE(decoded.hasFont());
    EXPECT_EQ(decoded.getOrDefaultFont("<absent>"), "x");
    EXPECT_TRUE(decoded.hasFontSize());
    EXPECT_EQ(decoded.getOrDefaultFontSize(-99), 5);
    EXPECT_EQ(stream->Remaining(), 0u);
  }
}

// Reading an absent optional makes a fatal report; sizing and writing must test presence first.
TEST(PageNumberSettingsMarshallerTest, AbsentOptionalsAreNeverRead) {
  // Declared before the record is sized, written and read back, so that a report made in any of
  // these steps is in the log when it is checked at the end.
  const markora_test::LogCapture log;
  const mk::PageNumberSettings value(1, mk::PAGENUMBERLOCATION_TOP_RIGHT, "a", "b", std::nullopt,
                                     std::nullopt);
  const Stream stream = makeStream();
  // Starting number, location, two one-letter strings of 4 + 1 bytes each, and one presence byte
  // for each absent optional: 20 bytes.
  EXPECT_EQ(mk::PageNumberSettingsMarshaller::SizeOf(value), 4 + 4 + 5 + 5 + 2);
  mk::PageNumberSettingsMarshaller::Encode(stream, value, nullptr, nullptr);
  EXPECT_EQ(mk::PageNumberSettingsMarshaller::Decode(stream, nullptr, nullptr), value);
  // Googletest evaluates the streamed part only when the assertion fails, and then there is at
  // least one record, so front() is not called on an empty list.
  EXPECT_TRUE(log.records().empty()) << log.records().front();
}

// ---- Every record's golden bytes ----

// Each record's golden value and its literal bytes; a record of the catalog without them fails
// to compile.
template <typename R>
struct WireGolden {
  // The condition depends on R, so it is evaluated only when the primary template is instantiated.
  // A plain false could be rejected at once, even with every specialisation in place.
  static_assert(sizeof(R) == 0, "a record of the catalog without its WireGolden here");
};

// A specialisation supplies value() and bytes(), which must describe the same record. The
// Marshaller that RecordGoldenTest uses comes from the FactsOf base.
template <>
struct WireGolden<mk::Box> : markora_test::FactsOf<mk::Box> {
  static mk::Box value() { return mk::Box(1, 2, 3, 4); }
  static Bytes bytes() { return kBox1234; }
};

template <>
struct WireGolden<mk::TextParams> : markora_test::FactsOf<mk::TextParams> {
  static mk::TextParams value() { return sampleTextParams(); }
  static Bytes bytes() { return sampleTextParamsBytes(); }  // 55 bytes
};

template <>
struct WireGolden<mk::PageNumberSettings> : markora_test::FactsOf<mk::PageNumberSettings> {
  // Uses BottomRightAfterStartingNumber, whose plain fields are all non-zero or non-empty. bytes()
  // must take the same index, or the value would be compared with another entry's bytes.
  static mk::PageNumberSettings value() { return pageNumberSettingsGoldens().at(1).value; }
  static Bytes bytes() { return pageNumberSettingsGoldens().at(1).bytes; }
};

template <typename Golden>
class RecordGoldenTest : public testing::Test {};
// Must come after the specialisations above: a specialisation declared after the template has
// already been instantiated for that record is ill-formed.
TYPED_TEST_SUITE(RecordGoldenTest, markora_test::FactsOfEveryRecord<WireGolden>,
                 markora_test::FactsName);

TYPED_TEST(RecordGoldenTest, EncodesToItsGoldenBytesAndDecodesThemBack) {
  using Marshaller = typename TypeParam::Marshaller;
  const auto value = TypeParam::value();
  const Bytes bytes = TypeParam::bytes();
  EXPECT_EQ(wireForm(value), bytes);
  EXPECT_EQ(static_cast<std::size_t>(Marshaller::SizeOf(value)), bytes.size());
  const Stream stream = makeStream(bytes);
  EXPECT_EQ(Marshaller::Decode(stream, nullptr, nullptr), value);
  EXPECT_EQ(stream->Remaining(), 0u);
}

// ---- Sizes beyond int ----

// Two strings of 1 GiB each take a record's wire size past INT_MAX: SizeOf refuses it rather
// than wrapping to a negative or small size, with the exception the runtime throws for a single
// string too large, so one catch serves both. Only a 64-bit process can hold them.
TEST(RecordMarshallerSizeTest, TotalBeyondIntIsRefusedNotWrapped) {
  if (sizeof(void*) < 8) {
    GTEST_SKIP() << "two 1 GiB strings do not fit a 32-bit address space";
  }
  constexpr std::size_t kGiB = std::size_t{1} << 30;
  // Returns the message of the StreamError, so that the caller can check its text. If nothing is
  // thrown, it records a failure and returns an empty string, which then fails the searches as
  // well. Any other exception passes through and fails the test.
  const auto refusal = [](auto size_of) -> std::string {
    try {
      static_cast<void>(size_of());
    } catch (const tx::StreamError& error) {
      return error.what();
    }
    ADD_FAILURE() << "no StreamError thrown";
    return std::string();
  };
  {
    // The two strings alone make 2^31 bytes, one more than INT_MAX, and the other fields add 52,
    // giving 2147483700. Wrapped to an int that would be -2147483596. The enclosing braces free
    // this record before the next one allocates its own 2 GiB.
    mk::TextParams value;
    value.setText(std::string(kGiB, 't'));
    value.setFont(std::string(kGiB, 'f'));
    const std::string message = refusal([&] { return mk::TextParamsMarshaller::SizeOf(value); });
    // The text must name the marshaller that refused, which also shows that the error came from
    // the record's sum and not from one of its strings.
    EXPECT_NE(message.find("TextParamsMarshaller::SizeOf"), std::string::npos) << message;
    EXPECT_NE(message.find("2147483647"), std::string::npos) << message;
  }
  {
    mk::PageNumberSettings value;
    value.setPrefix(std::string(kGiB, 'p'));
    value.setSuffix(std::string(kGiB, 's'));
    const std::string message =
        refusal([&] { return mk::PageNumberSettingsMarshaller::SizeOf(value); });
    EXPECT_NE(message.find("PageNumberSettingsMarshaller::SizeOf"), std::string::npos)
        << message;
  }
}

// The edge itself: a total of exactly INT_MAX is a size, one byte more is refused. Two strings
// of about 1 GiB, each far from a string's own limit, so that only the record's sum is at it.
TEST(RecordMarshallerSizeTest, TotalOfExactlyIntMaxIsSizedAndOneByteMoreIsRefused) {
  if (sizeof(void*) < 8) {
    GTEST_SKIP() << "two 1 GiB strings do not fit a 32-bit address space";
  }
  // Starting number, location, both prefixes, two presence bytes and the empty font's prefix.
  constexpr std::size_t kFixed = 4 + 4 + 4 + 4 + 1 + 4 + 1;
  constexpr std::size_t kPrefix = std::size_t{1} << 30;
  // Fills up whatever the limit leaves: 2147483647 - 22 - 1073741824 = 1073741801 bytes. A new
  // field in the record changes kFixed, and this length follows from it.
  constexpr std::size_t kSuffix = std::size_t{INT_MAX} - kFixed - kPrefix;
  try {
    mk::PageNumberSettings value;
    value.setPrefix(std::string(kPrefix, 'p'));
    value.setSuffix(std::string(kSuffix, 's'));
    // A font that is present but empty adds its 4-byte length and no characters, which lets the
    // next step raise the total by exactly one byte.
    value.setFont("");
    EXPECT_EQ(mk::PageNumberSettingsMarshaller::SizeOf(value), INT_MAX);
    // One character more makes the total 2147483648, the smallest size an int cannot hold.
    value.setFont("f");
    EXPECT_THROW(mk::PageNumberSettingsMarshaller::SizeOf(value), tx::StreamError);
  } catch (const std::bad_alloc&) {
    GTEST_SKIP() << "this machine cannot give the 3 GiB the two strings and a copy take";
  }
}

// ---- InterfaceBrokers ----

TEST(MakeInterfaceBrokersTest, EachCallGivesANewObjectWithASingleOwner) {
  // Both objects are kept alive together. If the first were released before the second call, the
  // allocator could reuse its address and the comparison of pointers would prove nothing. A use
  // count of 1 shows that the factory keeps no reference of its own.
  const Brokers first = mk::MakeInterfaceBrokers();
  const Brokers second = mk::MakeInterfaceBrokers();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first.use_count(), 1);
  EXPECT_EQ(second.use_count(), 1);
}

TEST(MakeInterfaceBrokersTest, ObjectAndCountsShareOneAllocation) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  // Starts counting immediately before the call, so that only the factory's own work is measured.
  // Creating the object and its reference counts separately would make two allocations; a single
  // one is what std::make_shared typically gives.
  const markora_test::AllocationCounter counter;
  const Brokers brokers = mk::MakeInterfaceBrokers();
  EXPECT_EQ(counter.count(), 1);
}

}  // namespace
