// markora encode: one value from options, or a capture from JSON Lines.
#include "command_parsing.h"

#include "json_encode.h"
#include "decoder.h"
#include "text_display.h"
#include "tool_errors.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <map>
#include <string>

namespace markora_tool {
namespace {

using catalog::Bytes;

void writeBytes(CommandOutput& out, const Bytes& bytes) {
  out.stream().write(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<std::streamsize>(bytes.size()));
}

// Encodes for one catalog type T along one of two paths: with --json the lines of the input give
// the values, otherwise a single value comes from the operand (an enumeration) or from the options
// (a record).
template <typename T>
void encodeType(const Command& command, const Parsed& parsed, const ToolStreams& streams) {
  const std::string type(catalog::nameOf<T>());
  const bool json = parsed.has(kEncodeJson);
  // With --json, the one operand names the JSON file; an enumeration's VALUE otherwise.
  const std::size_t takes = json || catalog::is_enumeration<T> ? 1 : 0;
  if (parsed.operands.size() > takes) {
    if (json) {
      throw UsageError("--json reads one FILE, and more words follow it" +
                       helpHint(command.path));
    }
    // Without --json a record takes no operand. When none stood before --, the message tells that
    // -- ended the options, since a --FIELD after it is read as an operand.
    if (catalog::is_record<T> && parsed.before_dashes == 0) {
      throw UsageError(singleQuoted(parsed.operands.front()) +
                       " comes after --, which ends the options, and a " + type +
                       " takes nothing but options: markora encode " + type +
                       " [--FIELD VALUE ...]");
    }
    throw unexpected(command.path, parsed.operands, takes);
  }
  const bool force = parsed.has(kForceOutput);
  const std::string output = parsed.has(kEncodeOutput) ? *parsed.value(kEncodeOutput) : "-";
  if (json) {
    for (const Option& option : command.options) {
      // A field's option would have no effect on this path, so it is refused rather than silently
      // dropped; the three named here go with --json.
      if (parsed.has(option) && option.name != kEncodeOutput.name &&
          option.name != kForceOutput.name && option.name != kEncodeJson.name) {
        throw UsageError("--json takes every value from its lines, not from " + option.name +
                         helpHint(command.path));
      }
    }
    const std::string file = parsed.operands.empty() ? "-" : parsed.operands.front();
    refuseEmptyName("FILE", file);
    // JSON is text, which a person may type: a terminal is read too.
    readInput(file, streams.input, true, [&](ByteSource& input, const std::string& shown) {
      CommandOutput out(output, streams, {{shown, input}}, true, force);
      encodeJsonLines(type, input, [&](const Bytes& bytes) { writeBytes(out, bytes); });
      // Reached once the whole input is encoded: a bad line throws out of encodeJsonLines() before
      // this.
      out.commit();
    });
    return;
  }
  Bytes bytes;
  // The branch not taken is never instantiated, so parseEnumeration needs to compile for
  // enumerations alone and valueFromFields for records alone.
  if constexpr (catalog::is_enumeration<T>) {
    if (parsed.operands.empty()) {
      throw UsageError("VALUE is required" + helpHint(command.path));
    }
    bytes = catalog::wireForm(parseEnumeration<T>("VALUE", parsed.operands.front()));
  } else {
    std::map<std::string, std::string> given;
    for (const FieldOption& field : fieldOptionsOf<T>()) {
      // Only fields given on the command line enter the map; valueFromFields decides about the
      // rest.
      if (const std::string* value = parsed.value(Option{optionName(field.label)})) {
        given.emplace(field.label, *value);
      }
    }
    bytes = catalog::wireForm(valueFromFields<T>(given));
  }
  // Made after bytes, so that a value that is refused throws before this output is opened.
  CommandOutput out(output, streams, {}, true, force);
  writeBytes(out, bytes);
  out.commit();
}

}  // namespace

// command.name is the type's name; the type of the tag turns it into the template argument.
void encodeBody(const Command& command, const Parsed& parsed, const ToolStreams& streams) {
  catalog::visitTypeNamed(command.name, [&](auto tag) {
    encodeType<typename decltype(tag)::type>(command, parsed, streams);
  });
}

}  // namespace markora_tool
