// markora encode: one value from options, or a capture from JSON Lines.
#include "command_parsing.h"

#include "out_of_memory.h"
#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"
#include "json_encode.h"
#include "platform_io.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <CLI/CLI.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace markora_tool {
namespace {

using catalog::Bytes;

std::string fieldList(const std::vector<FieldOption>& fields) {
  std::string options;
  for (const FieldOption& field : fields) {
    options += (options.empty() ? "" : " ") + optionName(field.label);
  }
  return options;
}

// The options of every TYPE: where the bytes go, and JSON Lines in place of options.
const CLI::Option* addOutputOptions(CLI::App& app, std::string& output, bool& force,
                                    bool& json) {
  const CLI::Option* output_option =
      app.add_option("--output", output,
                     "write the bytes to FILE, made anew (-: standard output)")
          ->type_name("FILE");
  app.add_flag("--force", force, "write the bytes also where they go to a terminal");
  app.add_flag("--json", json,
               "read the values from JSON Lines, one object a line as decode --json writes "
               "them, from the FILE after --json (default, and -: standard input)");
  return output_option;
}

std::vector<std::string> usageOf(const std::string& type, bool enumeration) {
  const std::string options = " [--output FILE] [--force]";
  return {"markora encode " + type + (enumeration ? " VALUE" : " [--FIELD VALUE ...]") + options,
          "markora encode " + type + " --json [FILE]" + options};
}

template <typename T>
std::string typeDescription() {
  const std::string name(catalog::nameOf<T>());
  if constexpr (catalog::is_enumeration<T>) {
    return "a " + name + ": VALUE, a name or a 32-bit number";
  } else {
    return "a " + name + ": " + fieldList(fieldOptionsOf<T>());
  }
}

// Where a value that starts with a dash goes, for the options this type has.
template <typename T>
std::string dashAdvice() {
  if constexpr (catalog::is_enumeration<T>) {
    return "A FILE that starts with a dash goes after an equals sign: --output=-x.";
  } else {
    const std::vector<FieldOption> fields = fieldOptionsOf<T>();
    const auto text = std::find_if(fields.begin(), fields.end(), [](const FieldOption& field) {
      return field.value_name == "TEXT";
    });
    const std::string example = text != fields.end()
                                    ? optionName(text->label) + "=-x"
                                    : optionName(fields.front().label) + "=-inf";
    return "A value that starts with a dash goes after an equals sign: " + example + ".";
  }
}

// Where encode's bytes go, standard output or the --output file, made and checked for a
// terminal before the first value is written; the file is none of inputs, and is in place
// once close() is reached.
class EncodedOutput {
 public:
  EncodedOutput(const CLI::Option& output_option, const std::string& output, bool force,
                const ToolStreams& streams, const std::vector<CommandInput>& inputs = {})
      : streams_(streams) {
    if (output_option.count() == 0 || output == "-") {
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
void encodeType(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                const OutOfMemoryWatch& watch) {
  const std::string type(catalog::nameOf<T>());
  const std::string name = "markora encode " + type;
  CLI::App app(typeDescription<T>(), name);
  app.allow_extras();
  app.footer(dashAdvice<T>());
  setUsage(app, usageOf(type, catalog::is_enumeration<T>));
  std::string output;
  bool force = false;
  bool json = false;
  std::vector<std::string> value_options = {"--output"};
  const CLI::Option* output_option = addOutputOptions(app, output, force, json);

  std::string value;                          // an enumeration's VALUE
  std::map<std::string, std::string> fields;  // a record's field texts, by label
  std::vector<std::pair<std::string, const CLI::Option*>> field_options;
  const CLI::Option* value_option = nullptr;
  if constexpr (catalog::is_enumeration<T>) {
    value_option =
        app.add_option("VALUE", value,
                       "a " + type + " name (markora names " + type + ") or any 32-bit number")
            ->type_name("NAME|NUMBER");
  } else {
    for (const FieldOption& field : fieldOptionsOf<T>()) {
      const std::string option_name = optionName(field.label);
      field_options.emplace_back(
          field.label, app.add_option(option_name, fields[field.label], field.description)
                           ->type_name(field.value_name));
      value_options.push_back(option_name);
    }
  }

  if (!parseFlat(app, arguments, operands_only, value_options, streams, watch)) {
    return;
  }
  // With --json, the one word that is no option names the JSON file.
  std::optional<std::string> json_file;
  if (json && value_option != nullptr && value_option->count() != 0) {
    json_file = unmarked(value);
  }
  if (std::optional<Extra> extra = firstExtra(app)) {
    if (json && !json_file && extra->all.size() <= 1 &&
        (extra->after_dashes || !isOption(extra->word))) {
      json_file = extra->word;
      extra.reset();
      const std::vector<std::string> remaining = app.remaining();
      if (std::count_if(remaining.begin(), remaining.end(),
                        [](const std::string& word) { return word != "--"; }) > 1) {
        throw UsageError("--json reads one FILE, and more words follow it" + helpHint(name));
      }
    }
    if (extra) {
      if (extra->after_dashes && catalog::is_record<T>) {
        throw UsageError("'" + escapeControls(extra->word) +
                         "' comes after --, which ends the options, and a " + type +
                         " takes nothing but options: markora encode " + type +
                         " [--FIELD VALUE ...]");
      }
      throw UsageError(escapeControls(notExpected(*extra)) + helpHint(name));
    }
  }
  output = unmarked(std::move(output));

  if (json) {
    for (const auto& [label, option] : field_options) {
      if (option->count() != 0) {
        throw UsageError("--json takes every value from its lines, not from " +
                         optionName(label) + helpHint(name));
      }
    }
    std::optional<DescriptorSource> file;
    if (json_file && *json_file != "-") {
      file.emplace(DescriptorSource::open(*json_file));
    }
    ByteSource& input = file ? *file : streams.input;
    EncodedOutput out(
        *output_option, output, force, streams,
        {{file ? "'" + escapeControls(*json_file) + "'" : "standard input", input}});
    encodeJsonLines(type, input, [&](const Bytes& bytes) { out.write(bytes); });
    out.close();
    return;
  }

  Bytes bytes;
  if constexpr (catalog::is_enumeration<T>) {
    if (value_option->count() == 0) {
      throw UsageError("VALUE is required" + helpHint(name));
    }
    bytes = catalog::wireForm(parseEnumeration<T>("VALUE", unmarked(value)));
  } else {
    std::map<std::string, std::string> given;
    for (const auto& [label, option] : field_options) {
      if (option->count() != 0) {
        given.emplace(label, unmarked(fields.at(label)));
      }
    }
    bytes = catalog::wireForm(valueFromFields<T>(given));
  }
  EncodedOutput out(*output_option, output, force, streams);
  out.write(bytes);
  out.close();
}

void printEncodeHelp(const ToolStreams& streams, const OutOfMemoryWatch& watch) {
  CLI::App encode("Write the wire form of one value: " + std::string(kEncodeUsage),
                  "markora encode");
  setUsage(encode, usageOf("TYPE", false));
  std::string output;
  bool force = false;
  bool json = false;
  addOutputOptions(encode, output, force, json);
  encode.footer("The fields of each TYPE, as options: markora encode TYPE --help, or markora "
                "help encode TYPE.\n\n" +
                std::string(kExitCodes));
  catalog::forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    encode.add_subcommand(std::string(catalog::nameOf<T>()), typeDescription<T>())
        ->group("Types");
  });
  const std::string help = encode.help();
  watch.check();
  streams.output << help;
}

}  // namespace

void encodeCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                   CommandPath& path, const OutOfMemoryWatch& watch) {
  std::size_t next = 0;
  if (!operands_only && next < arguments.size() && arguments[next] == "--") {
    operands_only = true;
    ++next;
  }
  if (next == arguments.size()) {
    throw UsageError("a TYPE is required, one of " + catalog::typeNames());
  }
  const std::string& type = arguments[next];
  if (!operands_only && isHelp(type)) {
    printEncodeHelp(streams, watch);
    return;
  }
  const Arguments rest(arguments.begin() + static_cast<std::ptrdiff_t>(next + 1),
                       arguments.end());
  const bool known = catalog::visitTypeNamed(type, [&](auto tag) {
    using T = typename decltype(tag)::type;
    path.add(catalog::nameOf<T>());
    encodeType<T>(rest, operands_only, streams, watch);
  });
  if (known) {
    return;
  }
  if (!operands_only && isOption(type)) {
    throw UsageError("the TYPE comes first, before " + escapeControls(type) + ": " +
                     kEncodeUsage + "; the types are " + catalog::typeNames());
  }
  throw unknownType(type);
}

}  // namespace markora_tool
