// decode's views of a capture: a line a value (its text form, after its bytes in hex, or after
// a line a field), or a JSON object a value and a damaged range.
#ifndef MARKORA_TOOL_VALUE_PRINTER_H
#define MARKORA_TOOL_VALUE_PRINTER_H

#include "annotated_decode.h"
#include "capture_view.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace markora_tool {

class JsonObjectWriter;

// The members of decode --json's object of a damaged range, from "damage" to "expected", into
// line: diff writes the same. range_offset is the range's, told where it takes back the value
// before it.
void appendDamageMembers(JsonObjectWriter& line, std::string_view type, const Damage& damage,
                         bool takes_back, std::uint64_t range_offset);

enum class DecodeView {
  text,      // the value's one-line text form
  hex,       // its bytes, then its text form
  annotate,  // every field with its offset, bytes and value, then the text form
};

// Each value's lines are made in one buffer, reused from value to value, and written at once;
// a long text goes out in pieces of kPiece bytes.
class ValuePrinter : public CaptureView {
 public:
  ValuePrinter(std::ostream& out, DecodeView view, bool json)
      : out_(out), view_(view), json_(json) {}

  void value(const CaptureItem& item, const CaptureReader& reader) override;
  // The JSON view's object of a damaged range; the annotated view's fields there are of the
  // damaged value and, where decoding goes on, a line that says where.
  void damage(const CaptureItem& item, const CaptureReader& reader) override;
  void flush() override;

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  static constexpr std::size_t kKeptCapacity = 4 * kPiece;

  void appendTitle(std::string_view type, std::uint64_t number, std::uint64_t offset);
  void fields(const Annotation& annotation, std::uint64_t offset, const WireField* corrupt,
              const Damage* damage);
  void write();
  void check();

  std::ostream& out_;
  DecodeView view_;
  bool json_;
  std::string line_;  // the lines of the value being printed
  Annotator annotator_;
};

}  // namespace markora_tool

#endif  // MARKORA_TOOL_VALUE_PRINTER_H
