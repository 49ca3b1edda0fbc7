// The tool's annotated decode held to the library's own Decode: on whole values, values cut
// short at every byte, and damaged bytes, both take the same bytes, give the same value, and
// stop at the same field.

#include "annotated_decode.h"

#include <markora_catalog/samples.h>
#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include "support/catalog_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;
using markora_tool::annotateValue;
using markora_catalog::Bytes;
using markora_catalog::wireForm;

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The library's Decode on bytes: the value when it succeeds, and the bytes it consumed either
// way (a failed Decode leaves consumed what its earlier fields read).
template <typename T>
struct LibraryDecode {
  std::optional<T> value;
  std::size_t consumed = 0;
};

template <typename T>
LibraryDecode<T> libraryDecode(const Bytes& bytes) {
  const auto stream = std::make_shared<tx::ByteStream>(bytes);
  LibraryDecode<T> result;
  try {
    result.value = markora_catalog::Wire<T>::decode(stream, markora_catalog::WireContext());
  } catch (const tx::StreamError&) {
  }
  result.consumed = bytes.size() - stream->Remaining();
  return result;
}

template <typename T>
void expectAgreement(const Bytes& bytes) {
  SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
  const LibraryDecode<T> library = libraryDecode<T>(bytes);
  const auto walked = annotateValue<T>(bytes.data(), bytes.size());
  const auto& annotation = walked.annotation;
  ASSERT_EQ(walked.value.has_value(), library.value.has_value());
  ASSERT_EQ(annotation.shortfall.has_value(), !library.value.has_value());
  if (library.value) {
    EXPECT_EQ(annotation.consumed, library.consumed);
    // Bytes, not ==: a NaN equals nothing, and the sign of a zero must survive too.
    EXPECT_EQ(wireForm(*walked.value), wireForm(*library.value));
    EXPECT_EQ(mk::ToString(*walked.value), mk::ToString(*library.value));
  } else {
    // The failing field starts right after the bytes the library consumed.
    EXPECT_EQ(annotation.shortfall->offset, library.consumed);
    EXPECT_EQ(annotation.consumed, library.consumed);
    EXPECT_GT(annotation.shortfall->at_least, bytes.size());
  }
  // The fields cover the bytes walked, one after another, from the first byte on.
  std::size_t next = 0;
  for (const auto& field : annotation.fields) {
    EXPECT_EQ(field.offset, next) << field.name;
    ASSERT_LE(field.offset + field.size, bytes.size());
    // It keeps its first bytes, for a line of hex.
    ASSERT_EQ(field.bytes.size(), std::min(field.size, markora_tool::kFieldBytesKept));
    EXPECT_EQ(field.bytes, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(field.offset),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(
                                                     field.offset + field.bytes.size())))
        << field.name;
    next = field.offset + field.size;
  }
}

// The catalog's samples of T, and for some types a few more that the annotation shows
// differently: control bytes and a string beyond one hex column.
template <typename T>
std::vector<T> samples() {
  return markora_catalog::sampleValues<T>();
}

template <>
std::vector<mk::TextParams> samples() {
  std::vector<mk::TextParams> values = markora_catalog::sampleValues<mk::TextParams>();
  values.push_back(mk::TextParams(
      std::string("a\0\n\r\x1a", 5), mk::Box(4, 3, 2, 1), static_cast<mk::VerticalAlignment>(-1),
      static_cast<mk::HorizontalAlignment>(7), std::string(300, 'f'), INT_MIN));
  return values;
}

template <typename T>
class AnnotatedDecodeAgreement : public testing::Test {};

TYPED_TEST_SUITE(AnnotatedDecodeAgreement, markora_test::AllTypes, markora_test::CatalogName);

TYPED_TEST(AnnotatedDecodeAgreement, OnWholeValuesWithMoreBytesAfterThem) {
  for (const TypeParam& value : samples<TypeParam>()) {
    SCOPED_TRACE(mk::ToString(value));
    const Bytes bytes = wireForm(value);
    expectAgreement<TypeParam>(bytes);
    expectAgreement<TypeParam>(concat(bytes, Bytes{0xFF, 0x00, 0x7F}));
    EXPECT_EQ(annotateValue<TypeParam>(bytes.data(), bytes.size()).annotation.consumed,
              bytes.size());
  }
}

TYPED_TEST(AnnotatedDecodeAgreement, OnEveryCutShortOfAWholeValue) {
  for (const TypeParam& value : samples<TypeParam>()) {
    SCOPED_TRACE(mk::ToString(value));
    const Bytes bytes = wireForm(value);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      expectAgreement<TypeParam>(Bytes(bytes.data(), bytes.data() + size));
    }
  }
}

// Every byte of a value in turn replaced by 00, FF and 02: presence bytes other than 00 and
// 01, length prefixes far beyond the input, enumerations that name nothing.
TYPED_TEST(AnnotatedDecodeAgreement, OnEveryByteDamaged) {
  for (const TypeParam& value : samples<TypeParam>()) {
    SCOPED_TRACE(mk::ToString(value));
    const Bytes bytes = wireForm(value);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      for (const unsigned char damage : Bytes{0x00, 0xFF, 0x02}) {
        Bytes damaged = bytes;
        damaged[at] = damage;
        SCOPED_TRACE(testing::Message() << "byte " << at << " = " << int{damage});
        expectAgreement<TypeParam>(damaged);
      }
    }
  }
}

// ---- What the annotation says ----

struct ExpectedField {
  std::string name;
  std::size_t offset;
  std::size_t size;
  std::string value;
};

void expectFields(const markora_tool::Annotation& annotation,
                  const std::vector<ExpectedField>& expected) {
  ASSERT_EQ(annotation.fields.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(annotation.fields[i].name, expected[i].name);
    EXPECT_EQ(annotation.fields[i].offset, expected[i].offset);
    EXPECT_EQ(annotation.fields[i].size, expected[i].size);
    EXPECT_EQ(annotation.fields[i].value, expected[i].value);
  }
}

TEST(AnnotatedDecode, NamesEveryFieldOfATextParamsWithItsOffsetAndValue) {
  const Bytes bytes =
      wireForm(mk::TextParams("Hi\n\"", mk::Box(0, 0.5, 100, 20), mk::VERTICALALIGNMENT_MIDDLE,
                              static_cast<mk::HorizontalAlignment>(9), "", 12));
  const auto walked = annotateValue<mk::TextParams>(bytes.data(), bytes.size());
  expectFields(walked.annotation,
               {{"text", 0, 8, R"("Hi\x0a\"")"},
                {"text_box.min_x", 8, 8, "0"},
                {"text_box.min_y", 16, 8, "0.5"},
                {"text_box.max_x", 24, 8, "100"},
                {"text_box.max_y", 32, 8, "20"},
                {"vertical_alignment", 40, 4, "VERTICALALIGNMENT_MIDDLE (1)"},
                {"horizontal_alignment", 44, 4, "unknown HorizontalAlignment (9)"},
                {"font", 48, 4, R"("")"},
                {"font_size", 52, 4, "12"}});
  EXPECT_EQ(walked.annotation.consumed, 56u);
  EXPECT_FALSE(walked.annotation.shortfall);
}

// A presence byte other than 01 is present all the same, and marked as not canonical: the
// library writes 01.
TEST(AnnotatedDecode, ShowsPresenceBytesAndTakesAnyButZeroAsPresent) {
  Bytes bytes =
      wireForm(mk::PageNumberSettings(1, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, "", "", "F", 7));
  const std::size_t font_presence = 16;
  ASSERT_EQ(bytes[font_presence], 0x01);
  bytes[font_presence] = 0xFF;
  const auto walked = annotateValue<mk::PageNumberSettings>(bytes.data(), bytes.size());
  expectFields(walked.annotation, {{"starting_number", 0, 4, "1"},
                                   {"location", 4, 4, "PAGENUMBERLOCATION_BOTTOM_RIGHT (5)"},
                                   {"prefix", 8, 4, R"("")"},
                                   {"suffix", 12, 4, R"("")"},
                                   {"font presence", 16, 1, "present, not canonical"},
                                   {"font", 17, 5, R"("F")"},
                                   {"font_size presence", 22, 1, "present"},
                                   {"font_size", 23, 4, "7"}});
  ASSERT_TRUE(walked.value);
  EXPECT_EQ(walked.value->getFont(), "F");
}

// What the value needs at least: the fields there are, the field cut short, and the smallest
// wire form of each field after it, an optional one as a presence byte alone.
TEST(AnnotatedDecode, CountsWhatACutShortValueNeedsAtLeast) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string field;
    std::size_t offset;
    std::uint64_t needs;
    bool length_prefix;
    std::uint64_t at_least;
  };
  const Bytes hello = wireForm(mk::TextParams("Hello", mk::Box(), mk::VERTICALALIGNMENT_TOP,
                                              mk::HORIZONTALALIGNMENT_LEFT, "", 0));
  const Bytes settings = wireForm(
      mk::PageNumberSettings(0, mk::PAGENUMBERLOCATION_TOP_LEFT, "", "", "Arial", std::nullopt));
  const Case cases[] = {
      {"no byte of a TextParams", {}, "text", 0, 4, false, 4 + 32 + 4 + 4 + 4 + 4},
      {"half a min_x after the text", Bytes(hello.begin(), hello.begin() + 13), "text_box.min_x",
       9, 8, false, 9 + 32 + 4 + 4 + 4 + 4},
      {"a text whose prefix says 1000", Bytes{0xE8, 0x03, 0x00, 0x00, 'a', 'b', 'c'}, "text", 0,
       1004, true, 1004 + 32 + 4 + 4 + 4 + 4},
      {"a prefix saying 4 GiB less one", Bytes{0xFF, 0xFF, 0xFF, 0xFF}, "text", 0,
       4 + std::uint64_t{0xFFFFFFFF}, true, 4 + std::uint64_t{0xFFFFFFFF} + 48},
      {"a present font without its string", Bytes(settings.begin(), settings.begin() + 17),
       "font", 17, 4, false, 17 + 4 + 1},
      {"a font cut inside its bytes", Bytes(settings.begin(), settings.begin() + 24), "font", 17,
       9, true, 17 + 9 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes& bytes = c.bytes;
    const auto annotation =
        c.field == "font"
            ? annotateValue<mk::PageNumberSettings>(bytes.data(), bytes.size()).annotation
            : annotateValue<mk::TextParams>(bytes.data(), bytes.size()).annotation;
    ASSERT_TRUE(annotation.shortfall);
    EXPECT_EQ(annotation.shortfall->field, c.field);
    EXPECT_EQ(annotation.shortfall->offset, c.offset);
    EXPECT_EQ(annotation.shortfall->needs, c.needs);
    EXPECT_EQ(annotation.shortfall->left, bytes.size() - c.offset);
    EXPECT_EQ(annotation.shortfall->length_prefix.has_value(), c.length_prefix);
    EXPECT_EQ(annotation.shortfall->at_least, c.at_least);
    // The field cut short is the last one shown, with the bytes there are of it.
    ASSERT_FALSE(annotation.fields.empty());
    EXPECT_EQ(annotation.fields.back().name, c.field);
    EXPECT_EQ(annotation.fields.back().bytes.size(), bytes.size() - c.offset);
  }
}

}  // namespace
