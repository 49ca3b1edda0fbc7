// The record types and the implementation objects that hold their fields.

#include <markora/box.h>
#include <markora/page_number_settings.h>
#include <markora/text_params.h>

#include "fatal_report.h"

#include <optional>
#include <string>
#include <utility>

namespace velt::iface::markora {

// ---- Implementation classes ----
// Each holds its record's fields in declaration order and is copied member by member; the
// virtual destructor is its one virtual operation. Final, so the owner that destroys one calls
// that destructor directly.

class BoxImpl final {
 public:
  // A declared destructor suppresses the implicit move operations, so moving an implementation
  // object would copy its members; the records' cheap moves have to come from the handle.
  virtual ~BoxImpl() = default;

  // A default-made box is all zeros. Nothing here or in the setters requires a minimum to lie
  // below its maximum.
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;
};

class TextParamsImpl final {
 public:
  virtual ~TextParamsImpl() = default;

  std::string text;
  // A complete Box record with its own handle, so the fields of the box are reached through Box's
  // public methods, not directly.
  Box text_box;
  VerticalAlignment vertical_alignment = VERTICALALIGNMENT_TOP;
  HorizontalAlignment horizontal_alignment = HORIZONTALALIGNMENT_LEFT;
  std::string font;
  int font_size = 0;
};

class PageNumberSettingsImpl final {
 public:
  virtual ~PageNumberSettingsImpl() = default;

  int starting_number = 0;
  PageNumberLocation location = PAGENUMBERLOCATION_TOP_LEFT;
  std::string prefix;
  std::string suffix;
  // Absent is a state of its own: an engaged font holding "" differs from no font in equals,
  // lessThan and toString. The same goes for a font_size of 0.
  std::optional<std::string> font;
  std::optional<int> font_size;
};

namespace {

// Strings order by their bytes taken as unsigned values, a leading part first;
// std::char_traits<char> compares exactly so, whatever the signedness of char.
int compareBytes(const std::string& a, const std::string& b) { return a.compare(b); }

// An absent string orders before every present one; two present ones as compareBytes does.
int compareOptionalBytes(const std::optional<std::string>& a,
                         const std::optional<std::string>& b) {
  if (a && b) {
    return compareBytes(*a, *b);
  }
  // Reached when at least one side is absent. Absent against present gives 0 - 1 = -1, present
  // against absent gives 1, and two absent ones give 0, which callers read as equal.
  return static_cast<int>(a.has_value()) - static_cast<int>(b.has_value());
}

}  // namespace

// The special members do what the handle does; they are defined here, where the
// implementation class is complete.
#define MARKORA_DEFINE_SPECIAL_MEMBERS(Record)                  \
  Record::Record() = default;                                   \
  Record::Record(const Record& other) = default;                \
  Record::Record(Record&& other) noexcept = default;            \
  Record& Record::operator=(const Record& other) = default;     \
  Record& Record::operator=(Record&& other) noexcept = default; \
  Record::~Record() = default;

// The six operators, derived from equals and lessThan alone.
#define MARKORA_DEFINE_COMPARISONS(Record)                                   \
  bool operator==(const Record& a, const Record& b) { return a.equals(b); }  \
  bool operator!=(const Record& a, const Record& b) { return !(a == b); }    \
  bool operator<(const Record& a, const Record& b) { return a.lessThan(b); } \
  bool operator<=(const Record& a, const Record& b) { return !(b < a); }     \
  bool operator>(const Record& a, const Record& b) { return b < a; }         \
  bool operator>=(const Record& a, const Record& b) { return !(a < b); }

// ---- Box ----

MARKORA_DEFINE_SPECIAL_MEMBERS(Box)
MARKORA_DEFINE_COMPARISONS(Box)

Box::Box(double min_x, double min_y, double max_x, double max_y) {
  // The handle is already initialised when the body runs, and it must hold an implementation
  // object by then, because this line dereferences it. The arguments are stored as given, so
  // Box(-1, -2, -3, -4) is accepted.
  BoxImpl& fields = *handle_;
  fields.min_x = min_x;
  fields.min_y = min_y;
  fields.max_x = max_x;
  fields.max_y = max_y;
}

double Box::getMinX() const { return handle_->min_x; }
double Box::getMinY() const { return handle_->min_y; }
double Box::getMaxX() const { return handle_->max_x; }
double Box::getMaxY() const { return handle_->max_y; }

void Box::setMinX(double value) { handle_->min_x = value; }
void Box::setMinY(double value) { handle_->min_y = value; }
void Box::setMaxX(double value) { handle_->max_x = value; }
void Box::setMaxY(double value) { handle_->max_y = value; }

// Exact floating-point comparison with no tolerance. A box holding a NaN is unequal even to
// itself, while 0.0 and -0.0 are equal although toString writes them as "0" and "-0". A field
// added to the record must be compared both here and in lessThan, or the two disagree.
bool Box::equals(const Box& other) const {
  const BoxImpl& a = *handle_;
  const BoxImpl& b = *other.handle_;
  return a.min_x == b.min_x && a.min_y == b.min_y && a.max_x == b.max_x && a.max_y == b.max_y;
}

// Lexicographic: the first differing field decides and later ones are not looked at. For (1, 5, 9,
// 9) against (1, 7, 0, 0), min_x ties and 5 < 7 gives true. Boxes with a NaN do not form the
// strict weak ordering that std::map or std::sort needs, so keep them out of such uses.
bool Box::lessThan(const Box& other) const {
  const BoxImpl& a = *handle_;
  const BoxImpl& b = *other.handle_;
  // Unequal includes a NaN on either side, where < is false and the order stops there.
  if (a.min_x != b.min_x) return a.min_x < b.min_x;
  if (a.min_y != b.min_y) return a.min_y < b.min_y;
  if (a.max_x != b.max_x) return a.max_x < b.max_x;
  if (a.max_y != b.max_y) return a.max_y < b.max_y;
  // All four pairs compared equal, so neither box is less; an ordering must give false for equal
  // values.
  return false;
}

// ---- TextParams ----

MARKORA_DEFINE_SPECIAL_MEMBERS(TextParams)
MARKORA_DEFINE_COMPARISONS(TextParams)

TextParams::TextParams(std::string text, Box text_box, VerticalAlignment vertical_alignment,
                       HorizontalAlignment horizontal_alignment, std::string font,
                       int font_size) {
  // The strings and the box arrive by value and are moved on, so once the arguments and the handle
  // exist, filling the fields allocates nothing.
  TextParamsImpl& fields = *handle_;
  fields.text = std::move(text);
  fields.text_box = std::move(text_box);
  fields.vertical_alignment = vertical_alignment;
  fields.horizontal_alignment = horizontal_alignment;
  fields.font = std::move(font);
  fields.font_size = font_size;
}

// Returns a copy, which may allocate for a long text; a failure there leaves the record untouched.
std::string TextParams::getText() const { return handle_->text; }
Box TextParams::getTextBox() const { return handle_->text_box; }
VerticalAlignment TextParams::getVerticalAlignment() const {
  return handle_->vertical_alignment;
}
HorizontalAlignment TextParams::getHorizontalAlignment() const {
  return handle_->horizontal_alignment;
}
std::string TextParams::getFont() const { return handle_->font; }
int TextParams::getFontSize() const { return handle_->font_size; }

// A caller's copy is made while the parameter is built, before this body runs. If that copy
// throws, the former text is still in place, and the move itself does not throw.
void TextParams::setText(std::string value) { handle_->text = std::move(value); }
void TextParams::setTextBox(Box value) { handle_->text_box = std::move(value); }
// The value is not range-checked; one outside the enumerators is kept, and toString writes it as
// "unknown VerticalAlignment".
void TextParams::setVerticalAlignment(VerticalAlignment value) {
  handle_->vertical_alignment = value;
}
void TextParams::setHorizontalAlignment(HorizontalAlignment value) {
  handle_->horizontal_alignment = value;
}
void TextParams::setFont(std::string value) { handle_->font = std::move(value); }
void TextParams::setFontSize(int value) { handle_->font_size = value; }

// The box is compared through Box's own operator, so a NaN coordinate makes the whole record
// unequal to itself.
bool TextParams::equals(const TextParams& other) const {
  const TextParamsImpl& a = *handle_;
  const TextParamsImpl& b = *other.handle_;
  return a.text == b.text && a.text_box == b.text_box &&
         a.vertical_alignment == b.vertical_alignment &&
         a.horizontal_alignment == b.horizontal_alignment && a.font == b.font &&
         a.font_size == b.font_size;
}

bool TextParams::lessThan(const TextParams& other) const {
  const TextParamsImpl& a = *handle_;
  const TextParamsImpl& b = *other.handle_;
  // One three-way comparison gives both the tie and the direction, so equal leading parts are
  // scanned once. "ab" against "abc" is negative and gives true; "Z" (90) comes before "a" (97),
  // as no locale or case folding applies.
  if (const int order = compareBytes(a.text, b.text); order != 0) return order < 0;
  // Boxes that are unequal through a NaN are ordered neither way, and the order stops here.
  if (a.text_box != b.text_box) return a.text_box < b.text_box;
  // Enumerators order by their numbers, not their names: top (0), middle (1), bottom (2).
  if (a.vertical_alignment != b.vertical_alignment) {
    return a.vertical_alignment < b.vertical_alignment;
  }
  if (a.horizontal_alignment != b.horizontal_alignment) {
    return a.horizontal_alignment < b.horizontal_alignment;
  }
  if (const int order = compareBytes(a.font, b.font); order != 0) return order < 0;
  if (a.font_size != b.font_size) return a.font_size < b.font_size;
  return false;
}

// ---- PageNumberSettings ----

MARKORA_DEFINE_SPECIAL_MEMBERS(PageNumberSettings)
MARKORA_DEFINE_COMPARISONS(PageNumberSettings)

PageNumberSettings::PageNumberSettings(int starting_number, PageNumberLocation location,
                                       std::string prefix, std::string suffix,
                                       std::optional<std::string> font,
                                       std::optional<int> font_size) {
  PageNumberSettingsImpl& fields = *handle_;
  fields.starting_number = starting_number;
  fields.location = location;
  fields.prefix = std::move(prefix);
  fields.suffix = std::move(suffix);
  // The field starts absent, so skipping the assignment keeps it so. A present string is moved out
  // of the optional, which saves a second copy.
  if (font) {
    fields.font = std::move(*font);
  }
  // Copying the whole optional carries absence over as well as a value.
  fields.font_size = font_size;
}

int PageNumberSettings::getStartingNumber() const { return handle_->starting_number; }
PageNumberLocation PageNumberSettings::getLocation() const { return handle_->location; }
std::string PageNumberSettings::getPrefix() const { return handle_->prefix; }
std::string PageNumberSettings::getSuffix() const { return handle_->suffix; }

bool PageNumberSettings::hasFont() const { return handle_->font.has_value(); }
bool PageNumberSettings::hasFontSize() const { return handle_->font_size.has_value(); }

// When the report returns, the caller gets "", the same result as for a font set to "". Only
// hasFont tells the two apart, so ask it first.
std::string PageNumberSettings::getFont() const {
  if (!hasFont()) {
    MARKORA_FATAL_REPORT("velt::iface::markora::PageNumberSettings::getFont",
                         "Optional not assigned");
    return std::string();
  }
  // The check above is what permits this dereference; on an empty optional it would be undefined
  // behaviour.
  return *handle_->font;
}

// Works as getFont does, with 0 as the result for an absent size.
int PageNumberSettings::getFontSize() const {
  if (!hasFontSize()) {
    MARKORA_FATAL_REPORT("velt::iface::markora::PageNumberSettings::getFontSize",
                         "Optional not assigned");
    return 0;
  }
  return *handle_->font_size;
}

// Testing presence first keeps getFont off its reporting path, so an absent font is an ordinary
// case here. The fallback is copied only when it is used.
std::string PageNumberSettings::getOrDefaultFont(const std::string& fallback) const {
  return hasFont() ? getFont() : fallback;
}

int PageNumberSettings::getOrDefaultFontSize(int fallback) const {
  return hasFontSize() ? getFontSize() : fallback;
}

void PageNumberSettings::setStartingNumber(int value) { handle_->starting_number = value; }
void PageNumberSettings::setLocation(PageNumberLocation value) { handle_->location = value; }
void PageNumberSettings::setPrefix(std::string value) { handle_->prefix = std::move(value); }
void PageNumberSettings::setSuffix(std::string value) { handle_->suffix = std::move(value); }
// Makes the font present whatever the value, even "": an absent one is constructed from the
// argument, a present one is overwritten. Only clearFont, or assigning another record, makes it
// absent again.
void PageNumberSettings::setFont(std::string value) { handle_->font = std::move(value); }
void PageNumberSettings::setFontSize(int value) { handle_->font_size = value; }
// Clearing an absent font changes nothing, and a cleared record equals one whose font was never
// set.
void PageNumberSettings::clearFont() { handle_->font.reset(); }
void PageNumberSettings::clearFontSize() { handle_->font_size.reset(); }

bool PageNumberSettings::equals(const PageNumberSettings& other) const {
  const PageNumberSettingsImpl& a = *handle_;
  const PageNumberSettingsImpl& b = *other.handle_;
  // std::optional equality: both absent, or both present with equal values.
  return a.starting_number == b.starting_number && a.location == b.location &&
         a.prefix == b.prefix && a.suffix == b.suffix && a.font == b.font &&
         a.font_size == b.font_size;
}

// Field by field in the order equals uses, each later field deciding only after a tie. Starting
// numbers compare as signed values, so -7 comes before 1. No field here can hold a NaN, so two
// unequal records are always ordered one way or the other.
bool PageNumberSettings::lessThan(const PageNumberSettings& other) const {
  const PageNumberSettingsImpl& a = *handle_;
  const PageNumberSettingsImpl& b = *other.handle_;
  if (a.starting_number != b.starting_number) return a.starting_number < b.starting_number;
  if (a.location != b.location) return a.location < b.location;
  if (const int order = compareBytes(a.prefix, b.prefix); order != 0) return order < 0;
  if (const int order = compareBytes(a.suffix, b.suffix); order != 0) return order < 0;
  // With all earlier fields tied, a record without a font comes before one whose font is "", which
  // in turn comes before "A".
  if (const int order = compareOptionalBytes(a.font, b.font); order != 0) return order < 0;
  // std::optional ordering: absent before every present value.
  if (a.font_size != b.font_size) return a.font_size < b.font_size;
  return false;
}

}  // namespace velt::iface::markora
