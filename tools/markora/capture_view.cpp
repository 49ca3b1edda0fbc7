/*
 * Pulls items from a reader one at a time and passes each to the view, then ends and flushes the
 * view. A failed write takes precedence over damage, and stopping damage is thrown only after the
 * final flush.
 */
#include "capture_view.h"

#include "tool_errors.h"

#include <optional>

namespace markora_tool {

ReadSummary readCapture(const CaptureType& type, ByteSource& source, const ReadOptions& options,
                        CaptureView& view, const std::function<void(const std::string&)>& report,
                        const WireLayout* layout) {
  std::optional<IoError> unwritten;
  CaptureReader reader(
      type, source, options,
      [&] {
        // Only the first failure is kept, and no later wait flushes again.
        if (!unwritten) {
          try {
            view.flush();
          } catch (const IoError& failure) {
            unwritten = failure;
          }
        }
      },
      layout);
  while (const CaptureItem* item = reader.next()) {
    if (item->kind == CaptureItem::Kind::value) {
      if (unwritten) {
        throw *unwritten;
      }
      view.value(*item, reader);
      continue;
    }
    try {
      if (unwritten) {
        // Caught just below, so a held failure also leaves with this item's damage message.
        throw *unwritten;
      }
      view.damage(*item, reader);
      if (report || item->stops) {
        view.flush();
      }
    } catch (const IoError& failure) {
      throw IoErrorAtDamage(unwritten ? *unwritten : failure, item->damage.message);
    }
    if (report && item->kind == CaptureItem::Kind::damaged) {
      report(item->told);
    }
  }
  // Reached with a held failure when the wait brought the end of input instead of another item.
  if (unwritten) {
    throw *unwritten;
  }
  const ReadSummary& summary = reader.summary();
  try {
    view.end(reader);
    view.flush();
  } catch (const IoError& failure) {
    if (summary.stopped) {
      throw IoErrorAtDamage(failure, *summary.stopped);
    }
    throw;
  }
  if (summary.stopped) {
    throw DamagedInput(*summary.stopped);
  }
  return summary;
}

}  // namespace markora_tool
