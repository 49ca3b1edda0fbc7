// markora encode: one value from options, or a capture from JSON Lines.
#include "command_parsing.h"

#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"
#include "json_encode.h"
#include "platform_io.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace markora_tool {
namespace {

using catalog::Bytes;

// Where encode's bytes go, standard output or the --output file, made and checked for a
// terminal before the first value is written; the file is none of inputs, and is in place
// once close() is reached.
class EncodedOutput {
 public:
  EncodedOutput(const std::string* output_name, bool force, const ToolStreams& streams,
                const std::vector<CommandInput>& inputs = {})
      : streams_(streams) {
    const std::string output = output_name == nullptr ? "-" : *output_name;
    if (output == "-") {
      if (!force && streams.output_is_terminal) {
        throw UsageError(
            "standard output is a terminal, and the wire bytes are binary: pipe them into "
            "another program (markora decode TYPE), give --output FILE, or add --force");
      }
      return;
    }
    if (output.empty()) {
      throw UsageError("--output: an empty FILE names no file; give a file name, or - for "
                       "standard output");
    }
    file_.emplace(OutputFile::create(output, inputs));
    if (!force && file_->isTerminal()) {
      throw UsageError("'" + escapeControls(output) +
                       "' is a terminal, and the wire bytes are binary: give --output a file, "
                       "pipe them into another program (markora decode TYPE), or add --force");
    }
  }

  void write(const Bytes& bytes) {
    if (file_) {
      file_->write(bytes.data(), bytes.size());
    } else {
      streams_.output.write(reinterpret_cast<const char*>(bytes.data()),
                            static_cast<std::streamsize>(bytes.size()));
    }
  }

  void close() {
    if (file_) {
      file_->commit();
    }
  }

 private:
  const ToolStreams& streams_;
  std::optional<OutputFile> file_;
};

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
    if (catalog::is_record<T> && parsed.before_dashes == 0) {
      throw UsageError("'" + escapeControls(parsed.operands.front()) +
                       "' comes after --, which ends the options, and a " + type +
                       " takes nothing but options: markora encode " + type +
                       " [--FIELD VALUE ...]");
    }
    throw unexpected(command.path, parsed.operands, takes);
  }
  const bool force = parsed.has(kForceOutput);
  const std::string* output = parsed.value(kEncodeOutput);
  if (json) {
    for (const Option& option : command.options) {
      if (parsed.has(option) && option.name != kEncodeOutput.name &&
          option.name != kForceOutput.name && option.name != kEncodeJson.name) {
        throw UsageError("--json takes every value from its lines, not from " + option.name +
                         helpHint(command.path));
      }
    }
    const std::string file = parsed.operands.empty() ? "-" : parsed.operands.front();
    refuseEmptyName("FILE", file);
    std::optional<DescriptorSource> opened;
    if (file != "-") {
      opened.emplace(DescriptorSource::open(file));
    }
    ByteSource& input = opened ? *opened : streams.input;
    EncodedOutput out(output, force, streams,
                      {{opened ? "'" + escapeControls(file) + "'" : "standard input", input}});
    encodeJsonLines(type, input, [&](const Bytes& bytes) { out.write(bytes); });
    out.close();
    return;
  }
  Bytes bytes;
  if constexpr (catalog::is_enumeration<T>) {
    if (parsed.operands.empty()) {
      throw UsageError("VALUE is required" + helpHint(command.path));
    }
    bytes = catalog::wireForm(parseEnumeration<T>("VALUE", parsed.operands.front()));
  } else {
    std::map<std::string, std::string> given;
    for (const FieldOption& field : fieldOptionsOf<T>()) {
      if (const std::string* value = parsed.value(Option{optionName(field.label)})) {
        given.emplace(field.label, *value);
      }
    }
    bytes = catalog::wireForm(valueFromFields<T>(given));
  }
  EncodedOutput out(output, force, streams);
  out.write(bytes);
  out.close();
}

}  // namespace

void encodeBody(const Command& command, const Parsed& parsed, const ToolStreams& streams) {
  catalog::visitTypeNamed(command.name, [&](auto tag) {
    encodeType<typename decltype(tag)::type>(command, parsed, streams);
  });
}

}  // namespace markora_tool
