/*
 * Renders what a comparison found, as text or as JSON Lines, through one interface. For each run
 * beginRun() stores the kind in kind_, value() chooses by that kind what to write, and endRun()
 * closes the run; a value() without its beginRun() would use the kind of an earlier run. The text
 * view writes straight to the stream, while the JSON view gathers a line in line_ and can write it
 * out in pieces. Both find the differing fields of a changed pair through a PairAnnotator.
 */
#include "diff_report.h"

#include "json_mapping.h"
#include "region_lines.h"
#include "text_display.h"
#include "value_differences.h"
#include "value_printer.h"

#include <ostream>
#include <utility>

namespace markora_tool {

namespace {

using Kind = AlignedRun::Kind;

// An equal run is told as "same". Kind::changed leaves the switch for the last return, so a kind
// without a case of its own would be told as "changed" too.
const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::equal:
      return "same";
    case Kind::removed:
      return "removed";
    case Kind::added:
      return "added";
    case Kind::changed:
      break;
  }
  return "changed";
}

// "#3 (offset 120)", "#3 to #5 (offsets 120 to 240)"
std::string valuesText(std::size_t begin, std::size_t count,
                       const std::vector<std::uint64_t>& offsets) {
  // begin is an index from 0 and the printed numbers start at 1: begin 2 with count 3 gives #3 to
  // #5, and the last offset is offsets[4]. count must be at least 1, or the last index would fall
  // before begin.
  std::string text = "#" + std::to_string(begin + 1);
  if (count == 1) {
    return text + " (offset " + std::to_string(offsets[begin]) + ")";
  }
  return text + " to #" + std::to_string(begin + count) + " (offsets " +
         std::to_string(offsets[begin]) + " to " + std::to_string(offsets[begin + count - 1]) +
         ")";
}

// Where a run of the other capture falls in this one, before its value of index before.
std::string placeIn(const std::string& name, std::size_t before, std::size_t total) {
  // Asked first, because with total 0 before is 0 as well, and the next test would answer with
  // "#0, its last".
  if (total == 0) {
    return name + " has no values";
  }
  if (before == total) {
    return "after " + name + " #" + std::to_string(total) + ", its last";
  }
  return "before " + name + " #" + std::to_string(before + 1);
}

// Keeps references to the stream and the type, which must outlive the report, but its own copies
// of the names.
class TextDiffReport : public DiffReport {
 public:
  TextDiffReport(std::ostream& out, const CaptureType& type, std::string name_a,
                 std::string name_b)
      : out_(out), type_(type), name_a_(std::move(name_a)), name_b_(std::move(name_b)) {}

  void byPosition(std::size_t max_edits) override {
    out_ << "more than " << max_edits
         << " values removed and added (--max-edits): the values are compared by position\n";
  }

  void beginRun(const AlignedRun& run, const std::vector<std::uint64_t>& offsets_a,
                const std::vector<std::uint64_t>& offsets_b) override {
    // A run of equal or changed values gets no heading here: each of its values writes a line with
    // its own numbers and offsets.
    kind_ = run.kind;
    if (run.kind == Kind::removed) {
      out_ << "removed from " << name_a_ << ": "
           << valuesText(run.a_begin, run.a_count, offsets_a) << ", "
           << placeIn(name_b_, run.b_begin, offsets_b.size()) << '\n';
    } else if (run.kind == Kind::added) {
      out_ << "added in " << name_b_ << ": " << valuesText(run.b_begin, run.b_count, offsets_b)
           << ", " << placeIn(name_a_, run.a_begin, offsets_a.size()) << '\n';
    }
  }

  // Equal and changed values need both pointers, which are followed without a test; a removed or
  // added value needs just one of them.
  void value(const CaptureItem* a, const CaptureItem* b) override {
    switch (kind_) {
      case Kind::removed:
      case Kind::added: {
        const CaptureItem& item = a != nullptr ? *a : *b;
        out_ << "  #" << item.number << ": ";
        writeEscaped(out_, item.value->text());
        out_ << '\n';
        return;
      }
      case Kind::equal:
        out_ << "same: " << name_a_ << " #" << a->number << " (offset " << a->offset << "), "
             << name_b_ << " #" << b->number << " (offset " << b->offset << "): ";
        writeEscaped(out_, a->value->text());
        out_ << '\n';
        return;
      case Kind::changed:
        changed(*a, *b);
        return;
    }
  }

  void endRun() override {}

  void damage(bool in_a, const DiffDamage& damage) override {
    out_ << "damaged in " << (in_a ? name_a_ : name_b_) << ": ";
    writeEscaped(out_, damage.told);
    out_ << '\n';
  }

 private:
  // Lists the fields that differ, then both values' texts, then, if the texts are the same, the
  // first region that differs, since the texts alone would show no difference.
  void changed(const CaptureItem& a, const CaptureItem& b) {
    out_ << "changed: " << name_a_ << " #" << a.number << " (offset " << a.offset << "), "
         << name_b_ << " #" << b.number << " (offset " << b.offset << ")\n";
    for (const FieldDifference& field : fields_.differingFields(*type_.layout, a, b)) {
      out_ << "  " << (field.a != nullptr ? field.a->name : field.b->name) << ": ";
      fieldIn(field.a, a, name_a_);
      out_ << ", ";
      fieldIn(field.b, b, name_b_);
      out_ << '\n';
    }
    const std::string text_a = a.value->text();
    const std::string text_b = b.value->text();
    out_ << "  " << name_a_ << ": ";
    writeEscaped(out_, text_a);
    out_ << "\n  " << name_b_ << ": ";
    writeEscaped(out_, text_b);
    out_ << '\n';
    const std::size_t region = firstDifferingRegion(a, b);
    const std::vector<Region>& regions_a = a.walk->regions;
    const std::vector<Region>& regions_b = b.walk->regions;
    // region is tested against both lists, which may differ in length, before it indexes either.
    if (text_a == text_b && region < regions_a.size() && region < regions_b.size()) {
      const Region& in_a = regions_a[region];
      const Region& in_b = regions_b[region];
      out_ << sameTextDifference((*type_.layout)[in_a.item], a.bytes + in_a.offset,
                                 static_cast<std::size_t>(in_a.length), b.bytes + in_b.offset,
                                 static_cast<std::size_t>(in_b.length), name_a_, name_b_);
    }
  }

  // "10 at offset 97 in a.bin", "absent in a.bin"
  void fieldIn(const WireField* field, const CaptureItem& item, const std::string& name) {
    if (field == nullptr) {
      out_ << "absent in " << name;
      return;
    }
    // field->offset counts from the start of the value: a field at 7 in a value at 90 is told at
    // offset 97.
    out_ << field->value << " at offset " << item.offset + field->offset << " in " << name;
  }

  std::ostream& out_;
  const CaptureType& type_;
  std::string name_a_;
  std::string name_b_;
  Kind kind_ = Kind::equal;
  PairAnnotator fields_;
};

// The numbers of a run in one capture: its first value, offset and count, or only where it
// falls (the number its next value has).
void appendSide(std::string& line, std::size_t begin, std::size_t count,
                const std::vector<std::uint64_t>& offsets) {
  JsonObjectWriter side(line);
  appendJsonNumber(side.key("number"), static_cast<std::uint64_t>(begin + 1));
  // With count 0, begin may equal offsets.size(), for a run that falls after the last value, so
  // offsets[begin] must not be read. begin 4 then gives just the number 5.
  if (count != 0) {
    appendJsonNumber(side.key("offset"), offsets[begin]);
    appendJsonNumber(side.key("count"), static_cast<std::uint64_t>(count));
  }
  side.finish();
}

// line_ holds the part of the current line that is not yet written. byPosition() and damage()
// clear it, so they must not come between beginRun() and endRun(), where the text of the open run
// would be lost.
class JsonDiffReport : public DiffReport {
 public:
  JsonDiffReport(std::ostream& out, const CaptureType& type) : out_(out), type_(type) {}

  void byPosition(std::size_t max_edits) override {
    line_.clear();
    JsonObjectWriter line(line_);
    line.key("by_position") += "true";
    appendJsonNumber(line.key("max_edits"), static_cast<std::uint64_t>(max_edits));
    line.finish();
    write();
  }

  void beginRun(const AlignedRun& run, const std::vector<std::uint64_t>& offsets_a,
                const std::vector<std::uint64_t>& offsets_b) override {
    kind_ = run.kind;
    line_.clear();
    // The braces are written by hand because the object stays open, inside its values array, until
    // endRun(), past the life of a JsonObjectWriter made here.
    line_ += "{";
    appendJsonKey(line_, "diff");
    appendJsonText(line_, kindName(run.kind));
    line_ += ',';
    appendJsonKey(line_, "type");
    appendJsonText(line_, type_.name);
    line_ += ',';
    appendJsonKey(line_, "a");
    appendSide(line_, run.a_begin, run.a_count, offsets_a);
    line_ += ',';
    appendJsonKey(line_, "b");
    appendSide(line_, run.b_begin, run.b_count, offsets_b);
    line_ += ',';
    appendJsonKey(line_, "values");
    line_ += '[';
    values_ = 0;
  }

  void value(const CaptureItem* a, const CaptureItem* b) override {
    // values_ decides the comma, as line_ cannot: passOn() may have just emptied it in the middle
    // of the array.
    line_ += values_++ == 0 ? "" : ",";
    JsonObjectWriter pair(line_);
    if (a != nullptr) {
      valueSide(pair.key("a"), *a);
    }
    if (b != nullptr) {
      valueSide(pair.key("b"), *b);
    }
    // Only a changed pair lists fields. Both pointers are followed below, so this return also
    // keeps out the runs that have one side missing.
    if (kind_ != Kind::changed) {
      pair.finish();
      passOn();
      return;
    }
    std::string& fields = pair.key("fields");
    fields += '[';
    std::size_t count = 0;
    for (const FieldDifference& field : fields_.differingFields(*type_.layout, *a, *b)) {
      fields += count++ == 0 ? "" : ",";
      JsonObjectWriter member(fields);
      member.key("path") += labelsJson(field.a != nullptr ? field.a->name : field.b->name);
      fieldSide(member.key("a"), field.a, *a);
      fieldSide(member.key("b"), field.b, *b);
      member.finish();
    }
    fields += ']';
    pair.finish();
    passOn();
  }

  void endRun() override {
    line_ += "]}";
    write();
  }

  void damage(bool in_a, const DiffDamage& damage) override {
    line_.clear();
    JsonObjectWriter line(line_);
    appendJsonText(line.key("capture"), in_a ? "a" : "b");
    appendDamageMembers(line, type_.name, damage.damage, damage.takes_back, damage.offset);
    appendJsonText(line.key("message"), damage.told);
    line.finish();
    write();
  }

 private:
  static void valueSide(std::string& out, const CaptureItem& item) {
    JsonObjectWriter side(out);
    appendJsonNumber(side.key("number"), item.number);
    appendJsonNumber(side.key("offset"), item.offset);
    appendJsonNumber(side.key("size"), item.size);
    side.finish();
  }

  static void fieldSide(std::string& out, const WireField* field, const CaptureItem& item) {
    if (field == nullptr) {
      out += "null";
      return;
    }
    JsonObjectWriter side(out);
    appendJsonNumber(side.key("offset"), item.offset + field->offset);
    appendJsonNumber(side.key("size"), static_cast<std::uint64_t>(field->size));
    appendJsonText(side.key("value"), field->value);
    side.finish();
  }

  // Ends the line but leaves line_ filled; whatever starts the next line clears it first.
  void write() {
    line_ += '\n';
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  }

  // A run's line goes out in pieces as it grows, so that a run of a million values is never
  // held whole.
  void passOn() {
    // Tested after each finished value, so a piece has at least 65536 bytes, and a value larger
    // than that is still held whole.
    if (line_.size() >= kPiece) {
      out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
      line_.clear();
    }
  }

  static constexpr std::size_t kPiece = 64 * 1024;

  std::ostream& out_;
  const CaptureType& type_;
  Kind kind_ = Kind::equal;
  std::string line_;
  std::size_t values_ = 0;
  PairAnnotator fields_;
};

}  // namespace

std::unique_ptr<DiffReport> textDiffReport(std::ostream& out, const CaptureType& type,
                                           const std::string& name_a,
                                           const std::string& name_b) {
  return std::make_unique<TextDiffReport>(out, type, name_a, name_b);
}

// The JSON calls the captures "a" and "b", so the names are not used. out and type must outlive
// the report.
std::unique_ptr<DiffReport> jsonDiffReport(std::ostream& out, const CaptureType& type,
                                           const std::string& /*name_a*/,
                                           const std::string& /*name_b*/) {
  return std::make_unique<JsonDiffReport>(out, type);
}

}  // namespace markora_tool
