/*
 * Picks the decodeValuesOf instance for a type named at run time, and words its summary as one
 * line of text.
 */
#include "decoder.h"

#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <string>

namespace markora_tool {

std::string summaryText(const DecodeSummary& summary) {
  std::string text = std::to_string(summary.values) +
                     (summary.values == 1 ? " value" : " values") + " decoded, " +
                     std::to_string(summary.bytes) + " bytes read, " +
                     std::to_string(summary.damaged.size()) +
                     (summary.damaged.size() == 1 ? " damaged range" : " damaged ranges");
  // The colon goes before the first range only, so a summary without damage ends at "0 damaged
  // ranges".
  const char* separator = ": ";
  for (const DamagedRange& range : summary.damaged) {
    // The end offset is inclusive: offset 57 and size 13 give "57 to 69". This needs a size of at
    // least 1, which decodeValuesOf keeps by searching from one byte past the damaged value's
    // start.
    text += separator + std::to_string(range.offset) + " to " +
            std::to_string(range.offset + range.size - 1) + " (" + std::to_string(range.size) +
            (range.size == 1 ? " byte)" : " bytes)");
    separator = ", ";
  }
  return text;
}

DecodeSummary decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                           const DecodeRequest& request) {
  DecodeSummary summary;
  const bool known = catalog::visitTypeNamed(type, [&](auto tag) {
    // The tag serves only to carry the type. The summary leaves through the capture, as
    // visitTypeNamed's own result tells whether the name was found.
    summary = decodeValuesOf<typename decltype(tag)::type>(input, out, request);
  });
  if (!known) {
    throw UsageError("unknown type '" + escapeControls(type) + "'; the types are " +
                     catalog::typeNames());
  }
  return summary;
}

}  // namespace markora_tool
