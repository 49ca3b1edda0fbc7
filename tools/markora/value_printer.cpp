/*
 * Prints decoded values and damaged ranges to a stream by way of one shared buffer, line_. value
 * and damage each start it afresh, then either make a JSON object or append what the chosen view
 * shows; fields lays out the annotated columns for both. write sends the buffer out and checks the
 * stream, so a failed write ends in an exception at the value where it is noticed.
 */
#include "value_printer.h"

#include "json_mapping.h"
#include "text_display.h"
#include "tool_errors.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace markora_tool {
namespace {

// Hex of more bytes than this is not padded into a column: a long string runs on.
constexpr std::size_t kHexColumnBytes = 16;

// Counts by dividing by ten, starting from 1 so that 0 has one digit: 1000 goes to 100, 10, 1 and
// gives 4.
std::size_t digitCount(std::uint64_t number) {
  std::size_t count = 1;
  for (; number >= 10; number /= 10) {
    ++count;
  }
  return count;
}

// " and 968 more bytes", after the hex of the bytes a field's annotation keeps; empty when it
// keeps them all.
std::string_view moreBytes(const WireField& field, char (&room)[40]) {
  // This test also keeps the unsigned subtraction below from wrapping.
  if (field.size <= field.bytes.size()) {
    return {};
  }
  std::string_view text = " and ";
  std::memcpy(room, text.data(), text.size());
  // The longest text fits in room: 5 characters before the number, up to 20 digits and 11 after
  // make 36 of 40.
  char* at = std::to_chars(room + text.size(), room + sizeof room,
                           static_cast<std::uint64_t>(field.size - field.bytes.size()))
                 .ptr;
  text = " more bytes";
  std::memcpy(at, text.data(), text.size());
  // The view points into the caller's room, so it is good only as long as that array lives.
  return std::string_view(room, static_cast<std::size_t>(at + text.size() - room));
}

}  // namespace

void ValuePrinter::value(const CaptureItem& item, const CaptureReader& reader) {
  line_.clear();
  // JSON returns before view_ is looked at, so the view makes no difference to it.
  if (json_) {
    item.value->appendJson(line_, item.number, item.offset, item.size,
                           nonCanonical(*item.walk, reader.layout(), item.bytes, item.offset),
                           item.suspect);
    line_ += '\n';
    write();
    return;
  }
  switch (view_) {
    case DecodeView::text:
      break;
    case DecodeView::hex:
      appendHexBytes(line_, item.bytes, static_cast<std::size_t>(item.size));
      line_ += "  ";
      break;
    case DecodeView::annotate:
      appendTitle(reader.type().name, item.number, item.offset);
      line_ += ", ";
      appendDecimal(line_, item.size);
      line_ += " bytes:\n";
      // The item's offset is added to each field's, so the column counts from the same start as
      // the title. With no corrupt field and no damage, the lines show the fields' own values.
      fields(annotator_.annotate(*item.walk, reader.layout(), item.bytes,
                                 static_cast<std::size_t>(item.size)),
             item.offset, nullptr, nullptr);
      line_ += "  = ";
      break;
  }
  const std::string text = item.value->text();
  std::size_t at = 0;
  // appendEscapedControls returns where in text it stopped. The buffer goes out only while text is
  // left, so the last piece stays in it and is written together with the newline and any suspect
  // line; whatever the view put before the text leaves with the first piece.
  while (at < text.size()) {
    at = appendEscapedControls(line_, text, at, kPiece);
    if (at < text.size()) {
      write();
      line_.clear();
    }
  }
  line_ += '\n';
  if (!item.suspect.empty()) {
    // A line of its own, so that the lines of values not suspect stay as they are.
    line_ += "  suspect: ";
    line_ += item.suspect;
    line_ += '\n';
  }
  write();
}

void appendDamageMembers(JsonObjectWriter& line, std::string_view type, const Damage& damage,
                         bool takes_back, std::uint64_t range_offset) {
  appendJsonText(line.key("damage"), damage.kind);
  appendJsonText(line.key("type"), type);
  appendJsonNumber(line.key("number"), damage.number);
  appendJsonNumber(line.key("offset"), damage.offset);
  // range_offset depends on the size as well: without a size neither member is written, even when
  // takes_back is true.
  if (damage.size) {
    if (takes_back) {
      appendJsonNumber(line.key("range_offset"), range_offset);
    }
    appendJsonNumber(line.key("size"), *damage.size);
  }
  appendJsonText(line.key("field"), damage.field);
  appendJsonNumber(line.key("field_offset"), damage.field_offset);
  appendJsonText(line.key("expected"), damage.expected);
}

void ValuePrinter::damage(const CaptureItem& item, const CaptureReader& reader) {
  const Damage& damage = item.damage;
  if (json_) {
    line_.clear();
    JsonObjectWriter line(line_);
    appendDamageMembers(line, reader.type().name, damage, item.takes_back, item.offset);
    line.finish();
    line_ += '\n';
    write();
    return;
  }
  // The text and hex views write nothing here for damage.
  if (view_ != DecodeView::annotate) {
    return;
  }
  const Walk& walk = *item.walk;
  const Annotation& annotation =
      annotator_.annotate(walk, reader.layout(), item.walked, item.walked_size);
  line_.clear();
  appendTitle(reader.type().name, damage.number, damage.offset);
  line_ += ", incomplete:\n";
  // walk.bad is an index of regions but is used on fields, so this relies on the annotation having
  // a field for each region up to the bad one, in the same order.
  fields(annotation, damage.offset,
         walk.status == RegionStatus::bad_length ? &annotation.fields[walk.bad] : nullptr,
         &damage);
  write();
  // The assignment replaces the lines already written, so they do not go out twice.
  if (!item.stops) {
    line_ = "  damaged: ";
    line_ += item.range;
    line_ += '\n';
    write();
  }
}

// A stream may hold back what it was given, so a failure can first show when it is flushed.
void ValuePrinter::flush() {
  out_.flush();
  check();
}

// "TextParams #2 at offset 69"
void ValuePrinter::appendTitle(std::string_view type, std::uint64_t number,
                               std::uint64_t offset) {
  line_.append(type);
  line_ += " #";
  appendDecimal(line_, number);
  line_ += " at offset ";
  appendDecimal(line_, offset);
}

// A line a field, up to corrupt when it is given, in columns: offset, name, bytes (hex),
// value; the field the bytes are wrong in tells the damage. Each line is sized first and
// filled in place.
void ValuePrinter::fields(const Annotation& annotation, std::uint64_t offset,
                          const WireField* corrupt, const Damage* damage) {
  // corrupt must point into annotation.fields, as its index comes from the pointer difference; at
  // index 3, four lines are printed.
  const std::size_t count =
      corrupt != nullptr ? static_cast<std::size_t>(corrupt - annotation.fields.data()) + 1
                         : annotation.fields.size();
  std::size_t offset_width = 6;
  std::size_t name_width = 0;
  std::size_t hex_width = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const WireField& field = annotation.fields[i];
    offset_width = std::max(offset_width, digitCount(offset + field.offset));
    name_width = std::max(name_width, field.name.size());
    // A byte takes two digits and a space, less the last space: 16 bytes make 47 columns. Zero is
    // set apart because 0 * 3 - 1 would wrap.
    const std::size_t shown = std::min(field.bytes.size(), kHexColumnBytes);
    hex_width = std::max(hex_width, shown == 0 ? 0 : shown * 3 - 1);
  }
  std::string told;
  for (std::size_t i = 0; i < count; ++i) {
    const WireField& field = annotation.fields[i];
    // Without a corrupt field, a shortfall puts the damage on the last line, where the input ran
    // out.
    const bool wrong = &field == corrupt || (annotation.shortfall && i + 1 == count);
    if (wrong && damage != nullptr) {
      told = (corrupt != nullptr ? "corrupt: the length prefix " : "input ends: ") +
             damage->expected;
    }
    const std::string& value = wrong && damage != nullptr ? told : field.value;
    char room[40];
    const std::string_view more = moreBytes(field, room);
    const std::size_t hex_size =
        (field.bytes.empty() ? 0 : field.bytes.size() * 3 - 1) + more.size();
    const std::size_t start = line_.size();
    // Filling with spaces leaves only the columns' contents to copy. With widths of 6, 10 and 11
    // and a value of one character, a line takes 2+6+2+10+2+11+2+1+1 = 37 bytes.
    line_.resize(start + 2 + offset_width + 2 + name_width + 2 + std::max(hex_size, hex_width) +
                     2 + value.size() + 1,
                 ' ');
    // Taken anew for each line, since resize may move the buffer.
    char* at = &line_[start + 2];
    std::to_chars(at, at + offset_width, offset + field.offset);
    at += offset_width + 2;
    std::copy(field.name.begin(), field.name.end(), at);
    at += name_width + 2;
    writeHexBytes(at, field.bytes.data(), field.bytes.size());
    std::copy(more.begin(), more.end(), at + hex_size - more.size());
    // Hex wider than the column pushes only its own line's value to the right.
    at += std::max(hex_size, hex_width) + 2;
    std::copy(value.begin(), value.end(), at);
    at[value.size()] = '\n';
  }
}

// Callers must not count on line_ afterwards: past 256 KiB of capacity it is swapped for an empty
// string, which gives the memory back where clear would not have to.
void ValuePrinter::write() {
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  check();
  // A JSON line is made whole, as long as its strings make it; the buffer is kept for the
  // next line only when it is of the size other lines need.
  if (line_.capacity() > kKeptCapacity) {
    std::string().swap(line_);
  }
}

void ValuePrinter::check() {
  if (!out_) {
    throw IoError("cannot write the output");
  }
}

}  // namespace markora_tool
