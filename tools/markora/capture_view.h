// What renders a capture reader's items: decode's views, the regions, the page. A view only
// renders; what is a value, what is damage and every count come from the reader.
#ifndef MARKORA_TOOL_CAPTURE_VIEW_H
#define MARKORA_TOOL_CAPTURE_VIEW_H

#include "capture_reader.h"

#include <functional>
#include <string>

namespace markora_tool {

class CaptureView {
 public:
  virtual ~CaptureView() = default;
  // A whole value.
  virtual void value(const CaptureItem& item, const CaptureReader& reader) = 0;
  // A damaged range, or a piece of the input after the damage that stopped the reading.
  virtual void damage(const CaptureItem& item, const CaptureReader& reader) = 0;
  // The end of the reading.
  virtual void end(const CaptureReader& /*reader*/) {}
  // Writes out what is buffered; throws IoError when it cannot.
  virtual void flush() = 0;
};

// Reads every item of a capture into view, flushing it before each wait for more input, and
// returns what the reader found. report, when given, is told each damaged range's sentence
// once the view has it and is flushed. Throws DamagedInput, after the view has all of it, at
// damage without keep_going. A write that fails is told first, before the damage found where
// it failed (IoErrorAtDamage): a flush that fails before a wait is held until the item waited
// for is known.
ReadSummary readCapture(const CaptureType& type, ByteSource& source, const ReadOptions& options,
                        CaptureView& view,
                        const std::function<void(const std::string&)>& report = {},
                        const WireLayout* layout = nullptr);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_CAPTURE_VIEW_H
