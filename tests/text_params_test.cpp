// TextParams: its six fields, the deep copy of its nested box, and its order: the text as
// unsigned bytes first, then the box, the alignments, the font and the font size.

#include <markora/text_params.h>

#include <gtest/gtest.h>

#include "support/comparison.h"

#include "support/allocation_counter.h"

#include <climits>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace {

namespace mk = velt::iface::markora;
using mk::Box;
using mk::HorizontalAlignment;
using mk::TextParams;
using mk::VerticalAlignment;
using markora_test::AllocationCounter;
using namespace std::string_literals;

// Every comparison with a NaN is false, so a box that holds one is neither less than, equal to nor
// greater than another.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();  // quiet: survives x87
// The order rows below need these three numbers to ascend from top to bottom, with -1 below them
// and 3 above.
constexpr VerticalAlignment kTop = mk::VERTICALALIGNMENT_TOP;
constexpr VerticalAlignment kMiddle = mk::VERTICALALIGNMENT_MIDDLE;
constexpr VerticalAlignment kBottom = mk::VERTICALALIGNMENT_BOTTOM;
constexpr HorizontalAlignment kLeft = mk::HORIZONTALALIGNMENT_LEFT;
constexpr HorizontalAlignment kCenter = mk::HORIZONTALALIGNMENT_CENTER;
constexpr HorizontalAlignment kRight = mk::HORIZONTALALIGNMENT_RIGHT;

// A record whose fields after the given ones are at their defaults.
TextParams params(std::string text, Box box = Box(), VerticalAlignment vertical = kTop,
                  HorizontalAlignment horizontal = kLeft, std::string font = "", int size = 0) {
  // The strings and the box arrive by value and are moved on, so a row that passes temporaries
  // does not copy them again here.
  return TextParams(std::move(text), std::move(box), vertical, horizontal, std::move(font),
                    size);
}

using markora_test::expectRelation;
using markora_test::Relation;
using markora_test::expectRelationBothWays;
using markora_test::RelationRow;

// ---- Fields ----

TEST(TextParamsTest, DefaultHoldsDefaults) {
  // The record is const, so this also fails to compile if a getter stops being callable on a const
  // record.
  const TextParams value;
  EXPECT_EQ(value.getText(), "");
  EXPECT_EQ(value.getTextBox(), Box());
  EXPECT_EQ(value.getVerticalAlignment(), kTop);
  EXPECT_EQ(value.getHorizontalAlignment(), kLeft);
  EXPECT_EQ(value.getFont(), "");
  EXPECT_EQ(value.getFontSize(), 0);
  expectRelation(value, TextParams(), Relation::kEqual);
}

// Runs the same six checks on a record built by the constructor and on one filled by setters, so a
// field dropped or swapped in either path shows.
TEST(TextParamsTest, ValueConstructorAndSettersStoreFieldsUnchanged) {
  struct Fields {
    std::string text;
    Box box;
    VerticalAlignment vertical;
    HorizontalAlignment horizontal;
    std::string font;
    int size;
  };
  // The second row holds values that a check or a clamp would alter: a text of 43 bytes with a
  // zero byte inside, a box whose min_x 5 exceeds its max_x 1, alignment numbers without a name,
  // and the lowest int. Both strings are long, so they do not fit the small buffer common in
  // string classes.
  const Fields rows[] = {
      {"Hello", Box(1, 2, 3, 4), kBottom, kRight, "Serif", 12},
      {"a\0b"s + std::string(40, 't'), Box(5, -5, 1, -1), static_cast<VerticalAlignment>(-1),
       static_cast<HorizontalAlignment>(42), std::string(40, 'f'), INT_MIN},
  };
  for (const Fields& row : rows) {
    SCOPED_TRACE(row.text);
    // Starts from the defaults, which differ from the row in each field, so a setter that does
    // nothing is caught.
    TextParams set;
    set.setText(row.text);
    set.setTextBox(row.box);
    set.setVerticalAlignment(row.vertical);
    set.setHorizontalAlignment(row.horizontal);
    set.setFont(row.font);
    set.setFontSize(row.size);
    const TextParams constructed(row.text, row.box, row.vertical, row.horizontal, row.font,
                                 row.size);
    // Pointers let one loop check both records without copying them, which would test the copy
    // constructor as well.
    const TextParams* const values[] = {&constructed, &set};
    for (const TextParams* value : values) {
      EXPECT_EQ(value->getText(), row.text);
      EXPECT_EQ(value->getTextBox(), row.box);
      EXPECT_EQ(value->getVerticalAlignment(), row.vertical);
      EXPECT_EQ(value->getHorizontalAlignment(), row.horizontal);
      EXPECT_EQ(value->getFont(), row.font);
      EXPECT_EQ(value->getFontSize(), row.size);
    }
  }
}

// ---- The nested box ----

TEST(TextParamsTest, GetTextBoxIsADeepCopy) {
  TextParams value = params("t", Box(1, 2, 3, 4));
  Box box = value.getTextBox();
  // Changes only the local box. If the getter shared its storage with the record, the next check
  // would see 100 instead of 1.
  box.setMinX(100);
  EXPECT_EQ(value.getTextBox(), Box(1, 2, 3, 4));
  value.setTextBox(box);
  EXPECT_EQ(value.getTextBox(), Box(100, 2, 3, 4));
  box.setMaxY(-1);  // the record took a copy of the argument
  EXPECT_EQ(value.getTextBox(), Box(100, 2, 3, 4));
}

// Pins the cost of the two calls: reading the box makes one allocation, and handing a box back by
// move makes none.
TEST(TextParamsTest, GetTextBoxAllocatesOneBoxAndSetTextBoxTakesItOver) {
  // The counts mean something only where the counter can see allocations made inside the library;
  // elsewhere the test is skipped.
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  TextParams value = params("t", Box(1, 2, 3, 4));
  // An optional lets the box be created inside the first counted scope and still live on for the
  // second one.
  std::optional<Box> box;
  {
    const AllocationCounter counter;
    // The getter's result is moved into the optional. The total of 1 therefore also shows that
    // moving a Box allocates nothing.
    box.emplace(value.getTextBox());
    // The count is stored before the assertion, so nothing the assertion allocates can enter it.
    const long made = counter.count();
    EXPECT_EQ(made, 1);
  }
  // Makes the box differ from the one already in the record; otherwise the last check would pass
  // even if the setter ignored its argument.
  box->setMinX(7);
  {
    const AllocationCounter counter;
    // The move leaves the local box without a value to rely on, so it is not read after this.
    value.setTextBox(std::move(*box));
    const long made = counter.count();
    EXPECT_EQ(made, 0);
  }
  EXPECT_EQ(value.getTextBox(), Box(7, 2, 3, 4));
}

// ---- Order ----

TEST(TextParamsTest, OperatorsFollowFieldOrder) {
  // Each row gives a left record, a right record and the relation of left to right. The byte 0xE9
  // is 233 and 'z' is 122, so it sorts after; read as a signed char it would be -23 and sort
  // before. Likewise "B" (66) precedes "a" (97), which a dictionary order would reverse. Where a
  // row tests one field, the later fields often point the other way: box 2,0,0,0 is greater than
  // 1,9,9,9 although the right side has larger later coordinates and a larger alignment. A new
  // field needs such rows too.
  const RelationRow<TextParams> rows[] = {
      {params("same", Box(1, 2, 3, 4), kMiddle, kCenter, "f", 3),
       params("same", Box(1, 2, 3, 4), kMiddle, kCenter, "f", 3), Relation::kEqual},
      {params("t", Box(-0.0, 0, 0, 0)), params("t", Box()), Relation::kEqual},
      // The text decides first, whatever the later fields hold.
      {params("a", Box(9, 9, 9, 9), kBottom, kRight, "z", 99), params("b", Box(-9, -9, -9, -9)),
       Relation::kLess},
      {params("a", Box(kNaN, 0, 0, 0)), params("b", Box(kNaN, 0, 0, 0)), Relation::kLess},
      // Texts as unsigned bytes, a prefix first; a zero byte is an ordinary byte.
      {params("B"), params("a"), Relation::kLess},
      {params("\xE9"), params("z"), Relation::kGreater},
      {params("ab"), params("abc"), Relation::kLess},
      {params(""), params("\x01"), Relation::kLess},
      {params("a"), params("a\0"s), Relation::kLess},
      {params("a\0b"s), params("a\0c"s), Relation::kLess},
      {params("a\0c"s, Box(), kTop, kLeft, "a"), params("a\0b"s, Box(), kTop, kLeft, "z"),
       Relation::kGreater},
      // Then the box, by its own order.
      {params("t", Box(0, 0, 0, 0), kBottom, kRight, "z", 99), params("t", Box(0, 0, 0, 1)),
       Relation::kLess},
      {params("t", Box(2, 0, 0, 0)), params("t", Box(1, 9, 9, 9), kBottom), Relation::kGreater},
      // A NaN in the box stops the order there, though later fields would decide.
      {params("t", Box(kNaN, 0, 0, 0)), params("t", Box(kNaN, 0, 0, 0)), Relation::kUnordered},
      {params("t", Box(kNaN, 0, 0, 0)), params("t", Box(0, 0, 0, 0), kBottom),
       Relation::kUnordered},
      {params("t", Box(0, 0, 0, kNaN), kTop), params("t", Box(0, 0, 0, kNaN), kBottom),
       Relation::kUnordered},
      // Then the vertical alignment, as a signed number.
      {params("t", Box(), kTop), params("t", Box(), kMiddle), Relation::kLess},
      {params("t", Box(), kMiddle), params("t", Box(), kBottom), Relation::kLess},
      {params("t", Box(), static_cast<VerticalAlignment>(-1)), params("t", Box(), kTop),
       Relation::kLess},
      {params("t", Box(), static_cast<VerticalAlignment>(3)), params("t", Box(), kBottom),
       Relation::kGreater},
      {params("t", Box(), kTop, kRight, "z", 99), params("t", Box(), kMiddle), Relation::kLess},
      // Then the horizontal alignment.
      {params("t", Box(), kTop, kLeft), params("t", Box(), kTop, kCenter), Relation::kLess},
      {params("t", Box(), kTop, kCenter), params("t", Box(), kTop, kRight), Relation::kLess},
      {params("t", Box(), kTop, static_cast<HorizontalAlignment>(-1)), params("t"),
       Relation::kLess},
      {params("t", Box(), kTop, kLeft, "z", 99), params("t", Box(), kTop, kCenter),
       Relation::kLess},
      // Then the font, as unsigned bytes.
      {params("t", Box(), kTop, kLeft, "B"), params("t", Box(), kTop, kLeft, "a"),
       Relation::kLess},
      {params("t", Box(), kTop, kLeft, "\xE9"), params("t", Box(), kTop, kLeft, "z"),
       Relation::kGreater},
      {params("t", Box(), kTop, kLeft, "f"), params("t", Box(), kTop, kLeft, "f\0"s),
       Relation::kLess},
      {params("t", Box(), kTop, kLeft, "a", 99), params("t", Box(), kTop, kLeft, "b", -99),
       Relation::kLess},
      // Last the font size, signed.
      {params("t", Box(), kTop, kLeft, "", -1), params("t", Box(), kTop, kLeft, "", 0),
       Relation::kLess},
      {params("t", Box(), kTop, kLeft, "", INT_MIN),
       params("t", Box(), kTop, kLeft, "", INT_MAX), Relation::kLess},
  };
  // The table lists a pair once; the helper also checks it with the sides exchanged.
  for (const RelationRow<TextParams>& row : rows) {
    expectRelationBothWays(row);
  }
}

// The same object stands on both sides, so a shortcut that answers "equal" when the addresses
// match would break this test.
TEST(TextParamsTest, NaNInTheBoxMakesARecordUnequalToItself) {
  // The NaN sits in the second coordinate: the first ones are equal, so the comparison has to go
  // on and reach it.
  const TextParams value = params("t", Box(0, kNaN, 0, 0));
  expectRelation(value, value, Relation::kUnordered);
}

}  // namespace
