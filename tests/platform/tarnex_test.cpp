// The IPC runtime stand-in: its byte stream, the fixed bytes of its primitive marshallers, and
// that an operation which runs out of memory changes nothing.

#include <tarnex/tarnex.h>

#include <gtest/gtest.h>

#include "../support/allocation_counter.h"
#include "../support/allocation_sweep.h"
#include "../support/case_name.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace tx = velt::proglibs::tarnex;

using Bytes = std::vector<unsigned char>;
using Stream = std::shared_ptr<tx::ByteStream>;

// Returns a shared pointer because the marshallers take their stream as one; the default argument
// gives an empty stream to encode into.
Stream makeStream(Bytes bytes = {}) {
  return std::make_shared<tx::ByteStream>(std::move(bytes));
}

// Read hands back a pointer rather than a container, so the bytes are copied out at once and later
// calls on the stream cannot affect the comparison. If Read throws, the exception passes straight
// through to the test.
Bytes readBytes(tx::ByteStream& stream, unsigned int count) {
  const unsigned char* data = stream.Read(count);
  return Bytes(data, data + count);
}

// The message of the StreamError that action throws, or a failure if it throws none.
template <typename Action>
std::string streamErrorMessage(Action action) {
  // Only StreamError is caught. Any other exception leaves the helper and fails the test under its
  // own name instead of being taken for the expected one.
  try {
    action();
  } catch (const tx::StreamError& error) {
    return error.what();
  }
  // ADD_FAILURE does not stop the test: the caller goes on with an empty message, so its checks
  // for text within the message fail as well.
  ADD_FAILURE() << "no StreamError thrown";
  return std::string();
}

// Returns an AssertionResult instead of a bool so that a failed EXPECT_TRUE prints both the
// message and the text sought in it.
testing::AssertionResult mentions(const std::string& message, const std::string& part) {
  if (message.find(part) != std::string::npos) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "\"" << message << "\" does not mention " << part;
}

// Copies the representation with memcpy, which is defined behaviour where a pointer cast would
// break aliasing rules. Comparing the integers tells 0.0 from -0.0, which == treats as equal, and
// lets a NaN match itself, which == never does.
std::uint64_t bitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// ---- ByteStream ----

TEST(ByteStreamTest, StartsEmpty) {
  tx::ByteStream stream;
  EXPECT_TRUE(stream.Bytes().empty());
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_THROW(stream.Read(1), tx::StreamError);
}

TEST(ByteStreamTest, ConstructedFromBytesReadsThemFromTheStart) {
  tx::ByteStream stream(Bytes{1, 2, 3});
  EXPECT_EQ(stream.Bytes(), (Bytes{1, 2, 3}));
  EXPECT_EQ(stream.Remaining(), 3u);
  EXPECT_EQ(readBytes(stream, 3), (Bytes{1, 2, 3}));
}

TEST(ByteStreamTest, WriteAppendsAfterWhatIsHeld) {
  tx::ByteStream stream(Bytes{1});
  const unsigned char first[] = {2, 3};
  const unsigned char second[] = {4};
  stream.Write(first, 2);
  stream.Write(second, 1);
  EXPECT_EQ(stream.Bytes(), (Bytes{1, 2, 3, 4}));
  // Remaining counts unread bytes; nothing has been read, so it is 1 + 2 + 1 = 4.
  EXPECT_EQ(stream.Remaining(), 4u);
}

TEST(ByteStreamTest, ReadReturnsTheBytesInOrderAndAdvances) {
  tx::ByteStream stream(Bytes{10, 20, 30, 40, 50});
  EXPECT_EQ(readBytes(stream, 2), (Bytes{10, 20}));
  EXPECT_EQ(stream.Remaining(), 3u);
  EXPECT_EQ(readBytes(stream, 1), (Bytes{30}));
  EXPECT_EQ(readBytes(stream, 2), (Bytes{40, 50}));
  EXPECT_EQ(stream.Remaining(), 0u);
  // Bytes already read stay held.
  EXPECT_EQ(stream.Bytes(), (Bytes{10, 20, 30, 40, 50}));
}

TEST(ByteStreamTest, WritesAfterReadsAreReadNext) {
  tx::ByteStream stream;
  const unsigned char first[] = {1, 2};
  const unsigned char second[] = {3, 4};
  stream.Write(first, 2);
  EXPECT_EQ(readBytes(stream, 1), (Bytes{1}));
  stream.Write(second, 2);
  // One byte is left of the first write and two came with the second, so 3 remain. The read below
  // crosses the seam between the two writes and must still return one contiguous run.
  EXPECT_EQ(stream.Remaining(), 3u);
  EXPECT_EQ(readBytes(stream, 3), (Bytes{2, 3, 4}));
}

TEST(ByteStreamTest, ReadOfZeroBytesConsumesNothing) {
  tx::ByteStream stream(Bytes{7});
  stream.Read(0);
  EXPECT_EQ(stream.Remaining(), 1u);
  EXPECT_EQ(readBytes(stream, 1), (Bytes{7}));
  stream.Read(0);  // also at the end
  EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(ByteStreamTest, ReadPastTheEndThrowsNamingWantedAndLeftAndConsumesNothing) {
  // Thirteen bytes with the values 0 to 12. Reading one first makes the count left (12) differ
  // from the count held (13), so a message that named the size of the whole stream would not pass.
  Bytes bytes(13);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(i);
  }
  tx::ByteStream stream(bytes);
  stream.Read(1);

  const std::string message = streamErrorMessage([&] { stream.Read(1000); });
  EXPECT_TRUE(mentions(message, "1000"));
  EXPECT_TRUE(mentions(message, "12"));
  EXPECT_EQ(stream.Remaining(), 12u);

  // A count near the top of unsigned int must not wrap the bound.
  EXPECT_THROW(stream.Read(UINT_MAX), tx::StreamError);
  // Thirteen is the number of bytes held but one more than is left, so the bound has to be
  // measured from the read position and not from the start.
  EXPECT_THROW(stream.Read(13), tx::StreamError);
  EXPECT_EQ(stream.Remaining(), 12u);
  // Reading all that is left proves that none of the refused reads moved the position: the values
  // must be exactly 1 to 12.
  EXPECT_EQ(readBytes(stream, 12), Bytes(bytes.begin() + 1, bytes.end()));
}

TEST(ByteStreamTest, AppendAddsRoomAtTheEndForTheCallerToFill) {
  tx::ByteStream stream(Bytes{1});
  // Puts the read position at the end, so the appended room is the next thing to be read.
  stream.Read(1);
  // The room is filled before the stream is used again, since a later call that grows the buffer
  // could move it and leave this pointer dangling.
  unsigned char* room = stream.Append(3);
  room[0] = 7;
  room[1] = 8;
  room[2] = 9;
  EXPECT_EQ(stream.Bytes(), (Bytes{1, 7, 8, 9}));
  EXPECT_EQ(readBytes(stream, 3), (Bytes{7, 8, 9}));
  stream.Append(0);
  EXPECT_EQ(stream.Bytes().size(), 4u);
  // A count the stream could never hold is refused, not wrapped into a small one.
  EXPECT_THROW(stream.Append(std::numeric_limits<std::size_t>::max()), tx::StreamError);
  EXPECT_EQ(stream.Bytes(), (Bytes{1, 7, 8, 9}));
}

// More than a stream can hold is refused with StreamError, not the vector's length_error, and
// changes nothing. A Write's 32-bit count reaches that limit on a 32-bit host only.
TEST(ByteStreamTest, MoreThanAStreamCanHoldIsAStreamErrorThatChangesNothing) {
  tx::ByteStream stream(Bytes{1, 2});
  // With one of two bytes read, the checks below notice a changed read position as well as changed
  // content.
  stream.Read(1);
  // Runs one operation that must be refused, then checks the state. A std::length_error is not
  // caught here, so it would escape and fail the test. All calls share one stream, so each refusal
  // also has to leave it fit for the next.
  const auto expectRefused = [&](const char* what, auto operation) {
    SCOPED_TRACE(what);
    try {
      operation();
      ADD_FAILURE() << "nothing thrown";
    } catch (const tx::StreamError& error) {
      EXPECT_NE(std::string(error.what()).find("exceed what a stream can hold"),
                std::string::npos)
          << error.what();
    }
    EXPECT_EQ(stream.Bytes(), (Bytes{1, 2}));
    EXPECT_EQ(stream.Remaining(), 1u);
  };
  expectRefused("Reserve", [&] { stream.Reserve(std::numeric_limits<std::size_t>::max()); });
  expectRefused("Append", [&] { stream.Append(std::numeric_limits<std::size_t>::max()); });
  // Counts the empty stream could hold but this one cannot, beside the bytes it has.
  const std::size_t room = stream.Bytes().max_size() - stream.Bytes().size();
  for (const std::size_t count : {room + 1, stream.Bytes().max_size()}) {
    // The temporary string behind c_str() lives until the end of the full expression, which is
    // after expectRefused has returned.
    expectRefused(("Append of " + std::to_string(count)).c_str(), [&] { stream.Append(count); });
  }
  if (std::numeric_limits<unsigned int>::max() > stream.Bytes().max_size()) {
    // One byte is enough as a source although the count claims far more: the refusal has to come
    // before anything is copied from it.
    const unsigned char byte = 0;
    expectRefused("Write",
                  [&] { stream.Write(&byte, std::numeric_limits<unsigned int>::max()); });
  }
}

TEST(ByteStreamTest, WriteFromNullThrowsAndChangesNothing) {
  tx::ByteStream stream(Bytes{1});
  // Null is refused only together with a count above zero; the same pointer with a count of 0 is
  // accepted below.
  EXPECT_THROW(stream.Write(nullptr, 4), tx::StreamError);
  EXPECT_EQ(stream.Bytes(), (Bytes{1}));
  stream.Write(nullptr, 0);  // nothing to copy
  EXPECT_EQ(stream.Bytes(), (Bytes{1}));
}

TEST(ByteStreamTest, ClearDropsEveryByteAndTheStreamKeepsWorking) {
  tx::ByteStream stream(Bytes{1, 2, 3});
  // Moves the read position to 2 so that Clear has to reset it. Were it kept, the two bytes
  // written afterwards would count as already read and Remaining would be 0 instead of 2.
  stream.Read(2);
  stream.Reserve(64);
  EXPECT_EQ(stream.Bytes(), (Bytes{1, 2, 3}));  // a capacity hint changes no content
  stream.Clear();
  EXPECT_TRUE(stream.Bytes().empty());
  EXPECT_EQ(stream.Remaining(), 0u);

  const unsigned char again[] = {9, 8};
  stream.Write(again, 2);
  EXPECT_EQ(stream.Remaining(), 2u);
  EXPECT_EQ(readBytes(stream, 2), (Bytes{9, 8}));
}

TEST(ByteStreamTest, StreamErrorIsCaughtAsRuntimeError) {
  tx::ByteStream stream;
  try {
    stream.Read(4);
    ADD_FAILURE() << "no exception thrown";
  } catch (const std::runtime_error& error) {
    // Catching by reference keeps the dynamic type, so the cast can confirm that the object is
    // still a StreamError behind its base class.
    EXPECT_NE(dynamic_cast<const tx::StreamError*>(&error), nullptr);
    EXPECT_STRNE(error.what(), "");
  }
}

// ---- IntMarshaller ----

struct IntCase {
  int value;
  Bytes bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IntCase; otherwise failures would print the raw bytes of the struct.
void PrintTo(const IntCase& c, std::ostream* out) { *out << c.value; }

class IntMarshallerGoldenTest : public testing::TestWithParam<IntCase> {};

// The bytes are compared with the fixed ones as well as decoded again: an Encode and a Decode that
// shared the same wrong byte order would pass a round trip alone.
TEST_P(IntMarshallerGoldenTest, WritesFourBytesLeastSignificantFirstAndReadsThemBack) {
  const auto& c = GetParam();
  const Stream stream = makeStream();
  tx::IntMarshaller::Encode(stream, c.value, nullptr);
  EXPECT_EQ(stream->Bytes(), c.bytes);
  EXPECT_EQ(tx::IntMarshaller::SizeOf(c.value), 4);
  EXPECT_EQ(tx::IntMarshaller::Decode(stream, nullptr), c.value);
  EXPECT_EQ(stream->Remaining(), 0u);
}

// 0x12345678 has four different bytes, so any change of order shows. The negative values fix two's
// complement: INT_MIN is 0x80000000, so its only set bit lands in the last byte as 0x80.
INSTANTIATE_TEST_SUITE_P(Values, IntMarshallerGoldenTest,
                         testing::Values(IntCase{0, {0x00, 0x00, 0x00, 0x00}},
                                         IntCase{1, {0x01, 0x00, 0x00, 0x00}},
                                         IntCase{-1, {0xFF, 0xFF, 0xFF, 0xFF}},
                                         IntCase{0x12345678, {0x78, 0x56, 0x34, 0x12}},
                                         IntCase{INT_MIN, {0x00, 0x00, 0x00, 0x80}},
                                         IntCase{INT_MAX, {0xFF, 0xFF, 0xFF, 0x7F}}),
                         markora_test::PrintedName());

// ---- DoubleMarshaller ----

struct DoubleCase {
  const char* name;
  double value;
  Bytes bytes;
};

void PrintTo(const DoubleCase& c, std::ostream* out) { *out << c.name; }

class DoubleMarshallerGoldenTest : public testing::TestWithParam<DoubleCase> {};

// Bit patterns are compared, so that the sign of zero and NaN payloads count.
TEST_P(DoubleMarshallerGoldenTest, WritesTheBitPatternLeastSignificantFirstAndReadsItBack) {
  const auto& c = GetParam();
  const Stream stream = makeStream();
  tx::DoubleMarshaller::Encode(stream, c.value, nullptr);
  EXPECT_EQ(stream->Bytes(), c.bytes);
  EXPECT_EQ(tx::DoubleMarshaller::SizeOf(c.value), 8);
  EXPECT_EQ(bitsOf(tx::DoubleMarshaller::Decode(stream, nullptr)), bitsOf(c.value));
  EXPECT_EQ(stream->Remaining(), 0u);
}

// 1.5 has the biased exponent 0x3FF and the top fraction bit set, giving 0x3FF8000000000000, so F8
// 3F come last. AllBytesDistinct is 0x3FF23456789ABCDE, where no byte repeats and any swap shows.
INSTANTIATE_TEST_SUITE_P(
    Values, DoubleMarshallerGoldenTest,
    testing::Values(
        DoubleCase{"Zero", 0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        DoubleCase{"NegativeZero", -0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
        DoubleCase{"OneAndAHalf", 1.5, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}},
        DoubleCase{"MinusTwo", -2.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}},
        DoubleCase{"AllBytesDistinct",
                   0x1.23456789abcdep+0,
                   {0xDE, 0xBC, 0x9A, 0x78, 0x56, 0x34, 0xF2, 0x3F}},
        DoubleCase{"SmallestSubnormal",
                   std::numeric_limits<double>::denorm_min(),
                   {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        DoubleCase{"Infinity",
                   std::numeric_limits<double>::infinity(),
                   {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x7F}},
        DoubleCase{"MinusInfinity",
                   -std::numeric_limits<double>::infinity(),
                   {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xFF}},
        DoubleCase{"QuietNaN",
                   std::numeric_limits<double>::quiet_NaN(),
                   {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x7F}},
        DoubleCase{"NegativeQuietNaN",
                   -std::numeric_limits<double>::quiet_NaN(),
                   {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF}}),
    [](const testing::TestParamInfo<DoubleCase>& case_info) {
      return std::string(case_info.param.name);
    });

// ---- StringMarshaller ----

struct StringCase {
  const char* name;
  std::string value;
  Bytes prefix;  // the length, least significant first; the string's bytes follow
};

void PrintTo(const StringCase& c, std::ostream* out) { *out << c.name; }

std::string allByteValues() {
  std::string text;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int byte = 0; byte < 256; ++byte) {
    text += static_cast<char>(byte);
  }
  return text;
}

class StringMarshallerGoldenTest : public testing::TestWithParam<StringCase> {};

TEST_P(StringMarshallerGoldenTest, WritesTheLengthThenTheBytesAndReadsThemBack) {
  const auto& c = GetParam();
  Bytes expected = c.prefix;
  expected.insert(expected.end(), c.value.begin(), c.value.end());

  const Stream stream = makeStream();
  tx::StringMarshaller::Encode(stream, c.value, nullptr);
  EXPECT_EQ(stream->Bytes(), expected);
  // SizeOf counts the prefix too: "abc" takes 4 + 3 = 7 bytes.
  EXPECT_EQ(static_cast<std::size_t>(tx::StringMarshaller::SizeOf(c.value)), expected.size());
  EXPECT_EQ(tx::StringMarshaller::Decode(stream, nullptr), c.value);
  EXPECT_EQ(stream->Remaining(), 0u);
}

// ZeroBytesInside passes its length explicitly, since construction from a plain literal would stop
// at the first zero byte. The last two cases need the second prefix byte: 256 is 0x0100, written
// 00 01, and 0x0203 is 515 characters, written 03 02.
INSTANTIATE_TEST_SUITE_P(
    Values, StringMarshallerGoldenTest,
    testing::Values(
        StringCase{"Empty", "", {0x00, 0x00, 0x00, 0x00}},
        StringCase{"Short", "abc", {0x03, 0x00, 0x00, 0x00}},
        StringCase{"ZeroBytesInside", std::string("\0a\0", 3), {0x03, 0x00, 0x00, 0x00}},
        StringCase{"EveryByteValue", allByteValues(), {0x00, 0x01, 0x00, 0x00}},
        StringCase{"LengthInTwoBytes", std::string(0x0203, 'z'), {0x03, 0x02, 0x00, 0x00}}),
    [](const testing::TestParamInfo<StringCase>& case_info) {
      return std::string(case_info.param.name);
    });

struct BadStringCase {
  const char* name;
  Bytes bytes;
  std::string claimed;  // the length the message must name
  std::string left;     // and what it must say is left
};

void PrintTo(const BadStringCase& c, std::ostream* out) { *out << c.name; }

// Appends count filler characters to a hand-written prefix, giving a body of known length.
Bytes withTail(Bytes head, std::size_t count) {
  head.insert(head.end(), count, 'x');
  return head;
}

class StringMarshallerBadInputTest : public testing::TestWithParam<BadStringCase> {};

// Checked before anything is consumed or allocated: a damaged length costs an exception, not
// a read past the end or an allocation of gigabytes.
TEST_P(StringMarshallerBadInputTest, ThrowsNamingClaimedAndLeftAndConsumesNothing) {
  const auto& c = GetParam();
  const Stream stream = makeStream(c.bytes);
  const std::string message =
      streamErrorMessage([&] { tx::StringMarshaller::Decode(stream, nullptr); });
  EXPECT_TRUE(mentions(message, c.claimed));
  EXPECT_TRUE(mentions(message, c.left));
  // The whole input must remain, prefix included, so Decode may not step past the prefix before it
  // knows that the body is there.
  EXPECT_EQ(stream->Remaining(), c.bytes.size());
}

// In the first two cases the prefix is whole and the body too short: 0xFFFFFFFF claims 4294967295
// with 3 bytes behind it, and 0x12 claims 18 with 17. In the last two the prefix itself is short,
// so the message names the 4 bytes it needs.
INSTANTIATE_TEST_SUITE_P(
    Values, StringMarshallerBadInputTest,
    testing::Values(BadStringCase{"LengthFarBeyondTheEnd",
                                  {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'},
                                  "4294967295",
                                  "3"},
                    BadStringCase{"LengthOneBeyondTheEnd",
                                  withTail({0x12, 0x00, 0x00, 0x00}, 17), "18", "17"},
                    BadStringCase{"PrefixCutShort", {0x01, 0x00, 0x00}, "4", "3"},
                    BadStringCase{"NothingLeft", {}, "4", "0"}),
    [](const testing::TestParamInfo<BadStringCase>& case_info) {
      return std::string(case_info.param.name);
    });

// The longest string whose wire size, prefix included, an int holds: INT_MAX - 4 bytes size to
// INT_MAX, one byte more is refused. Only a 64-bit process holds them; they are made one after
// the other, as SizeOf takes each by value.
TEST(StringMarshallerSizeTest, LongestStringSizesToIntMaxAndOneByteMoreIsRefused) {
  if (sizeof(void*) < 8) {
    GTEST_SKIP() << "a string of 2 GiB does not fit a 32-bit address space";
  }
  constexpr std::size_t kLongest = std::size_t{INT_MAX} - 4;
  // Returns an empty string if memory runs out. That cannot be mistaken for a result, as both
  // sizes asked for are far above zero.
  const auto make = [](std::size_t size) {
    std::string value;
    try {
      value.assign(size, 's');
    } catch (const std::bad_alloc&) {
    }
    return value;
  };
  std::string longest = make(kLongest);
  if (longest.empty()) {
    GTEST_SKIP() << "this machine cannot give the 2 GiB the string takes";
  }
  // Moving hands over the buffer without a second copy of 2 GiB, and the parameter is destroyed
  // before the next string is made. The sum is 2147483643 + 4 = 2147483647.
  EXPECT_EQ(tx::StringMarshaller::SizeOf(std::move(longest)), INT_MAX);

  std::string beyond = make(kLongest + 1);
  if (beyond.empty()) {
    GTEST_SKIP() << "this machine cannot give the 2 GiB the string takes";
  }
  const std::string message =
      streamErrorMessage([&] { tx::StringMarshaller::SizeOf(std::move(beyond)); });
  EXPECT_TRUE(mentions(message, "StringMarshaller::SizeOf")) << message;
  EXPECT_TRUE(mentions(message, std::to_string(kLongest + 1))) << message;
}

// Sizes an int cannot hold at all, not only one byte beyond the largest: a size that wrapped
// to a negative or small int would pass a bound checked after the conversion.
TEST(StringMarshallerSizeTest, StringsOf2GiBAndMoreAreRefused) {
  if (sizeof(void*) < 8) {
    GTEST_SKIP() << "a string of 2 GiB does not fit a 32-bit address space";
  }
  // These two wrap in different ways when narrowed to a 32-bit int: 2^31 becomes negative, while
  // 2^32 + 4 becomes a harmless-looking 4.
  for (const std::uint64_t wanted : {std::uint64_t{1} << 31, (std::uint64_t{1} << 32) + 4}) {
    const auto size = static_cast<std::size_t>(wanted);  // a 64-bit process, as checked above
    SCOPED_TRACE(size);
    std::string value;
    try {
      value.assign(size, 's');
    } catch (const std::bad_alloc&) {
      // Returns from the whole test, so a size that cannot be allocated also ends the loop.
      GTEST_SKIP() << "this machine cannot give the " << size << " bytes the string takes";
    }
    const std::string message =
        streamErrorMessage([&] { tx::StringMarshaller::SizeOf(std::move(value)); });
    EXPECT_TRUE(mentions(message, "StringMarshaller::SizeOf")) << message;
    EXPECT_TRUE(mentions(message, std::to_string(size))) << message;
  }
}

// ---- Every primitive ----

TEST(PrimitiveMarshallerTest, ShortDecodeThrowsAndConsumesNothing) {
  // Each count is below what the type needs first: 4 bytes for an int or a string's prefix, 8 for
  // a double. A double from 4 bytes would expose a decoder that reads in two halves and consumes
  // the first before failing.
  const struct {
    const char* name;
    std::size_t available;
    void (*decode)(const Stream&);
  } cases[] = {
      {"int", 3, [](const Stream& s) { tx::IntMarshaller::Decode(s, nullptr); }},
      {"int", 0, [](const Stream& s) { tx::IntMarshaller::Decode(s, nullptr); }},
      {"double", 7, [](const Stream& s) { tx::DoubleMarshaller::Decode(s, nullptr); }},
      {"double", 4, [](const Stream& s) { tx::DoubleMarshaller::Decode(s, nullptr); }},
      {"string", 3, [](const Stream& s) { tx::StringMarshaller::Decode(s, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.available) + " bytes");
    // Parentheses select the constructor taking a count and a value; braces would make a vector of
    // two elements.
    const Stream stream = makeStream(Bytes(c.available, 0x01));
    EXPECT_THROW(c.decode(stream), tx::StreamError);
    EXPECT_EQ(stream->Remaining(), c.available);
  }
}

TEST(PrimitiveMarshallerTest, ValuesBackToBackDecodeInOrderEachConsumingItsOwnBytes) {
  const Stream stream = makeStream();
  // A real handler is passed here where the other tests pass null; the bytes and values expected
  // are the same.
  const auto handler = std::make_shared<tx::ConnectionHandler>();
  tx::IntMarshaller::Encode(stream, -7, handler);
  tx::StringMarshaller::Encode(stream, "hi", handler);
  tx::DoubleMarshaller::Encode(stream, 2.25, handler);
  tx::StringMarshaller::Encode(stream, "", handler);
  tx::IntMarshaller::Encode(stream, 42, handler);
  // An int takes 4 bytes, "hi" 4 + 2, the double 8, the empty string its prefix alone, and the
  // last int 4: 26 in all. Each check below subtracts the size of the value just decoded.
  ASSERT_EQ(stream->Remaining(), 4u + 6u + 8u + 4u + 4u);

  EXPECT_EQ(tx::IntMarshaller::Decode(stream, handler), -7);
  EXPECT_EQ(stream->Remaining(), 22u);
  EXPECT_EQ(tx::StringMarshaller::Decode(stream, handler), "hi");
  EXPECT_EQ(stream->Remaining(), 16u);
  EXPECT_EQ(tx::DoubleMarshaller::Decode(stream, handler), 2.25);
  EXPECT_EQ(stream->Remaining(), 8u);
  EXPECT_EQ(tx::StringMarshaller::Decode(stream, handler), "");
  EXPECT_EQ(stream->Remaining(), 4u);
  EXPECT_EQ(tx::IntMarshaller::Decode(stream, handler), 42);
  EXPECT_EQ(stream->Remaining(), 0u);
}

// ---- Exhausted memory ----

// A field goes onto the stream whole or not at all: a length prefix without its string would
// leave the next reader half a field.
TEST(TarnexAllocationFailure, FailedEncodeLeavesTheStreamAsItWas) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  const Bytes before = {0x01, 0x02, 0x03};  // no spare capacity: every encode grows the buffer
  const std::string value(100, 's');
  const struct {
    const char* name;
    // std::function instead of a plain function pointer, because the string case captures value.
    std::function<void(const Stream&)> encode;
  } cases[] = {
      {"IntMarshaller::Encode",
       [](const Stream& s) { tx::IntMarshaller::Encode(s, -1, nullptr); }},
      {"DoubleMarshaller::Encode",
       [](const Stream& s) { tx::DoubleMarshaller::Encode(s, 0.5, nullptr); }},
      {"StringMarshaller::Encode",
       [&](const Stream& s) { tx::StringMarshaller::Encode(s, value, nullptr); }},
  };
  for (const auto& c : cases) {
    markora_test::sweepAllocationFailuresOn(
        c.name, markora_test::Absorption::kNever, [&] { return makeStream(before); },
        [&](const Stream& stream) { c.encode(stream); },
        [&](const Stream& stream, markora_test::FailureOutcome) {
          // For the string this rules out a prefix left behind when room for the 100 characters
          // cannot be had.
          EXPECT_EQ(stream->Bytes(), before);
        });
  }
}

// A stream that cannot grow for want of memory throws std::bad_alloc (which the sweep
// requires) and keeps its bytes and its read position.
TEST(TarnexAllocationFailure, FailedGrowthOfAStreamLeavesItAsItWas) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  const Bytes before = {0x01, 0x02, 0x03};  // no spare capacity: every growth reallocates
  const Bytes more(100, 0xAB);
  const struct {
    const char* name;
    std::function<void(const Stream&)> grow;
  } cases[] = {
      {"ByteStream::Write", [&](const Stream& s) { s->Write(more.data(), 100); }},
      {"ByteStream::Append", [](const Stream& s) { s->Append(100); }},
      {"ByteStream::Reserve", [](const Stream& s) { s->Reserve(100); }},
  };
  for (const auto& c : cases) {
    markora_test::sweepAllocationFailuresOn(
        c.name, markora_test::Absorption::kNever,
        [&] {
          Stream stream = makeStream(before);
          // A position other than 0 lets the check below tell a kept position from a reset one: 3
          // - 1 = 2 bytes must remain.
          stream->Read(1);
          return stream;
        },
        [&](const Stream& stream) { c.grow(stream); },
        [&](const Stream& stream, markora_test::FailureOutcome) {
          EXPECT_EQ(stream->Bytes(), before);
          EXPECT_EQ(stream->Remaining(), 2u);
        });
  }
}

TEST(TarnexAllocationFailure, FailedStringDecodeConsumesNothing) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  // Long enough that the decoded string needs heap memory; a few characters could fit inside the
  // string object and leave no allocation to fail.
  const std::string value(100, 's');
  // The input is encoded once, ahead of the sweep, so the operation swept is the decoding alone.
  const Stream reference = makeStream();
  tx::StringMarshaller::Encode(reference, value, nullptr);
  const Bytes encoded = reference->Bytes();
  markora_test::sweepAllocationFailuresOn(
      "StringMarshaller::Decode", markora_test::Absorption::kNever,
      [&] { return makeStream(encoded); },
      [&](const Stream& stream) {
        // Reached only if Decode returns, so these two checks cover the run in which memory
        // suffices.
        EXPECT_EQ(tx::StringMarshaller::Decode(stream, nullptr), value);
        EXPECT_EQ(stream->Remaining(), 0u);
      },
      [&](const Stream& stream, markora_test::FailureOutcome) {
        // All 4 + 100 = 104 bytes must still be unread, so the same field can be decoded again
        // once memory is available.
        EXPECT_EQ(stream->Remaining(), encoded.size());
      });
}

}  // namespace
