// encode --json: values read from JSON Lines, each written in its wire form by the library's
// own Encode, so that a capture is made from data, any number of values a run.
#ifndef MARKORA_TOOL_JSON_ENCODE_H
#define MARKORA_TOOL_JSON_ENCODE_H

#include "held_input.h"

#include <markora_catalog/wire.h>

#include <functional>
#include <string>

namespace markora_tool {

// Reads one object a line (json_mapping.h; blank lines are skipped) of the type named type,
// and hands each value's wire form to write as soon as its line is read. A line that is no
// JSON, or holds no such value, is refused with UsageError ("line 3: field font_size: ..."),
// after every value before it was written and before anything of it is.
void encodeJsonLines(const std::string& type, ByteSource& input,
                     const std::function<void(const markora_catalog::Bytes&)>& write);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_JSON_ENCODE_H
