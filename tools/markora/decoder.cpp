#include "decoder.h"

#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <string>

namespace markora_tool {

void decodeValues(const std::string& type, ByteSource& input, std::ostream& out,
                  const DecodeRequest& request) {
  const bool known = catalog::visitTypeNamed(type, [&](auto tag) {
    decodeValuesOf<typename decltype(tag)::type>(input, out, request);
  });
  if (!known) {
    throw UsageError("unknown type '" + escapeControls(type) + "'; the types are " +
                     catalog::typeNames());
  }
}

}  // namespace markora_tool
