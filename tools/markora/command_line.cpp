#include "command_line.h"

#include "type_dispatch.h"

#include "capture_diff.h"
#include "decoder.h"
#include "json_encode.h"
#include "out_of_memory.h"
#include "platform_io.h"
#include "text_display.h"
#include "tool_errors.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef MARKORA_TOOL_VERSION
#error "the build defines MARKORA_TOOL_VERSION"
#endif

// The tool finds its command and TYPE itself and gives the parser one flat command at a time:
// the parser's search for subcommands copies names inside a noexcept function, where a failed
// allocation could only end the process.

namespace markora_tool {
namespace {

using Arguments = std::vector<std::string>;
using catalog::Bytes;

const char* const kExitCodes =
    "Exit codes: 0 done; 1 the input ends inside a value or is damaged; 2 the command line is "
    "wrong; 3 a file or stream cannot be read or written; 4 a fault of the tool.";
const char* const kDiffExitCodes =
    "Exit codes, as cmp gives them: 0 the captures hold the same values; 1 they differ, or "
    "either is damaged; 2 the command line is wrong; 3 a capture cannot be read, or the "
    "report written; 4 a fault of the tool.";
const char* const kCommands = "encode, decode, diff or names (markora --help)";
const char* const kEncodeUsage = "markora encode TYPE [--FIELD VALUE ...]";

// The words of the command the line got to, which every message starts with: static texts
// only, so that telling of exhausted memory needs no allocation.
class CommandPath {
 public:
  void add(std::string_view word) {
    if (size_ < kMostWords) {
      words_[size_++] = word;
    }
  }

  void writeTo(std::ostream& out) const {
    out << "markora";
    for (std::size_t i = 0; i < size_; ++i) {
      out << ' ';
      out.write(words_[i].data(), static_cast<std::streamsize>(words_[i].size()));
    }
  }

 private:
  static constexpr std::size_t kMostWords = 2;
  std::string_view words_[kMostWords] = {};
  std::size_t size_ = 0;
};

bool isHelp(const std::string& word) { return word == "-h" || word == "--help"; }
bool isOption(const std::string& word) { return !word.empty() && word[0] == '-'; }

// ---- Handing a flat command to the parser ----

// The parser takes "--prefix=" for an option whose value is the next argument. An argument
// never holds a NUL, so one marks the empty value: alone it is the value "", after an equals
// sign it is a whole "--name=" that the parser took as another option's value.
constexpr char kEmptyValueMark = '\0';

Arguments markEmptyValues(Arguments arguments, const std::vector<std::string>& value_options) {
  for (std::string& argument : arguments) {
    if (argument == "--") {
      break;
    }
    if (argument.size() > 3 && argument.back() == '=' &&
        std::find(value_options.begin(), value_options.end(),
                  argument.substr(0, argument.size() - 1)) != value_options.end()) {
      argument += kEmptyValueMark;
    }
  }
  return arguments;
}

std::string unmarked(std::string value) {
  if (!value.empty() && value.back() == kEmptyValueMark) {
    value.pop_back();
  }
  return value;
}

// The arguments the command did not take: the first, whether it came after "--", and all of
// them, for the parser's kind of message.
struct Extra {
  std::string word;
  bool after_dashes = false;
  std::vector<std::string> all;
};

std::optional<Extra> firstExtra(const CLI::App& app) {
  std::optional<Extra> extra;
  bool after_dashes = false;
  for (const std::string& word : app.remaining()) {
    // The parser keeps the first "--" among them, as the mark of where the options end.
    if (word == "--" && !after_dashes) {
      after_dashes = true;
      continue;
    }
    if (!extra) {
      extra = Extra{word, after_dashes, {}};
    }
    extra->all.push_back(word);
  }
  return extra;
}

std::string notExpected(const Extra& extra) {
  std::string words;
  for (const std::string& word : extra.all) {
    words += (words.empty() ? "" : " ") + word;
  }
  return std::string(extra.all.size() > 1 ? "The following arguments were not expected: "
                                          : "The following argument was not expected: ") +
         words;
}

std::string helpHint(const std::string& name) {
  return "\nRun '" + name + " --help' for the options.";
}

// Parses the arguments after the command's words; after "--" when operands_only. Prints the
// help and returns false when it is asked for; the parser's own messages become UsageErrors.
bool parseFlat(CLI::App& app, Arguments arguments, bool operands_only,
               const std::vector<std::string>& value_options, const ToolStreams& streams,
               const OutOfMemoryWatch& watch) {
  if (operands_only) {
    arguments.insert(arguments.begin(), "--");
  } else {
    arguments = markEmptyValues(std::move(arguments), value_options);
  }
  std::reverse(arguments.begin(), arguments.end());
  try {
    app.parse(arguments);
  } catch (const CLI::CallForHelp&) {
    const std::string help = app.help();
    // The parser builds its help in a string stream, which a failed allocation cuts short.
    watch.check();
    streams.output << help;
    return false;
  } catch (const CLI::ParseError& error) {
    watch.check();
    throw UsageError(escapeControls(error.what()) + helpHint(app.get_name()));
  }
  return true;
}

// ---- encode ----

std::string fieldList(const std::vector<FieldOption>& fields) {
  std::string options;
  for (const FieldOption& field : fields) {
    options += (options.empty() ? "" : " ") + optionName(field.label);
  }
  return options;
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
// terminal before the first value is written.
class EncodedOutput {
 public:
  EncodedOutput(const CLI::Option& output_option, const std::string& output, bool force,
                const ToolStreams& streams)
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
    file_.emplace(OutputFile::create(output));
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
      file_->close();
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
  std::string output;
  bool force = false;
  bool json = false;
  std::vector<std::string> value_options = {"--output"};
  const CLI::Option* output_option =
      app.add_option("--output", output,
                     "write the bytes to FILE, made anew (-: standard output)")
          ->type_name("FILE");
  app.add_flag("--force", force, "write the bytes also where they go to a terminal");
  app.add_flag("--json", json,
               "read the values from JSON Lines, one object a line as decode --json writes "
               "them, from the FILE after --json (default, and -: standard input)");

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
    EncodedOutput out(*output_option, output, force, streams);
    const auto write = [&](const Bytes& bytes) { out.write(bytes); };
    if (!json_file || *json_file == "-") {
      encodeJsonLines(type, streams.input, write);
    } else {
      DescriptorSource input = DescriptorSource::open(*json_file);
      encodeJsonLines(type, input, write);
    }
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
  encode.require_subcommand(0, 1);
  encode.footer(kExitCodes);
  catalog::forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    encode.add_subcommand(std::string(catalog::nameOf<T>()), typeDescription<T>())
        ->group("Types");
  });
  const std::string help = encode.help();
  watch.check();
  streams.output << help;
}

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

// ---- decode and names ----

void checkType(const std::string& type) {
  visitType(type, [](auto) {});
}

void decodeCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                   const OutOfMemoryWatch& watch) {
  CLI::App app("Read wire values until the input ends; print each one's text form on a line",
               "markora decode");
  app.allow_extras();
  app.footer(kExitCodes);
  std::string type;
  std::string file;
  std::string count;
  bool hex = false;
  bool annotate = false;
  bool json = false;
  bool keep_going = false;
  std::string skip;
  app.add_option("TYPE", type, "the type of every value: " + catalog::typeNames())
      ->required()
      ->type_name("");
  app.add_option("FILE", file, "the wire bytes (default, and -: standard input)")->type_name("");
  CLI::Option* hex_option = app.add_flag("--hex", hex, "print each value's bytes before it");
  CLI::Option* annotate_option = app.add_flag(
      "--annotate", annotate,
      "print every field of each value on a line of its own: offset, bytes, decoded value");
  CLI::Option* json_option = app.add_flag(
      "--json", json,
      "print each value as a JSON object on a line of its own (JSON Lines): type, number, "
      "offset, size and fields; damage as an object of its own");
  hex_option->excludes(annotate_option)->excludes(json_option);
  annotate_option->excludes(hex_option)->excludes(json_option);
  json_option->excludes(hex_option)->excludes(annotate_option);
  app.add_flag("--keep-going", keep_going,
               "past damage, go on at the first offset after it where a whole value is "
               "canonical (presence bytes 00 or 01, every length within --max-length) and so "
               "are the --resync-run values after it, or whole values reach the end of the "
               "input (a heuristic: the wire form has no framing, so a value found there may "
               "be bytes that only look like one); a summary ends on standard error");
  std::string resync_run;
  const CLI::Option* resync_run_option =
      app.add_option("--resync-run", resync_run,
                     "with --keep-going, the canonical values that must follow a place to go "
                     "on (default " +
                         std::to_string(kDefaultResyncRun) + ")")
          ->type_name("N");
  const CLI::Option* skip_option =
      app.add_option("--skip", skip, "start at byte N of the input; offsets stay the input's")
          ->type_name("N");
  const CLI::Option* count_option =
      app.add_option("--count", count, "stop after N values")->type_name("N");
  std::string max_length;
  const CLI::Option* max_length_option =
      app.add_option("--max-length", max_length,
                     "the most bytes a length prefix may say (default " +
                         std::to_string(kDefaultMaxLength) + "); one that says more is corrupt")
          ->type_name("N");
  if (!parseFlat(app, arguments, operands_only,
                 {"--count", "--max-length", "--skip", "--resync-run"}, streams, watch)) {
    return;
  }
  if (const std::optional<Extra> extra = firstExtra(app)) {
    throw UsageError(escapeControls(notExpected(*extra)) + helpHint(app.get_name()));
  }
  checkType(type);
  DecodeRequest request;
  request.view = hex ? DecodeView::hex : annotate ? DecodeView::annotate : DecodeView::text;
  if (count_option->count() != 0) {
    request.count = parseCount("--count", unmarked(count));
  }
  if (max_length_option->count() != 0) {
    request.max_length = parseCount("--max-length", unmarked(max_length));
  }
  if (skip_option->count() != 0) {
    request.skip = parseCount("--skip", unmarked(skip));
  }
  if (resync_run_option->count() != 0) {
    request.resync_run = static_cast<std::size_t>(
        std::min<std::uint64_t>(parseCount("--resync-run", unmarked(resync_run)), 1u << 20));
  }
  request.json = json;
  request.keep_going = keep_going;
  if (keep_going) {
    request.report = [&](const std::string& message) {
      const std::string line = app.get_name() + ": " + message + "\n";
      streams.error << line;
      streams.error.flush();
    };
  }
  DecodeSummary summary;
  if (file.empty() || file == "-") {
    summary = decodeValues(type, streams.input, streams.output, request);
  } else {
    DescriptorSource input = DescriptorSource::open(file);
    summary = decodeValues(type, input, streams.output, request);
  }
  if (keep_going) {
    if (!summary.damaged.empty()) {
      throw DamagedInput(summaryText(summary));
    }
    // Made whole before any of it is written, so that a failure to make it is told alone.
    const std::string line = app.get_name() + ": " + summaryText(summary) + "\n";
    streams.output.flush();
    streams.error << line;
    streams.error.flush();
  }
}

void diffCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                 const OutOfMemoryWatch& watch) {
  CLI::App app("Compare two captures value by value: each value that differs, with its first "
               "differing field and that field's offset in each, then the values one has and "
               "the other lacks",
               "markora diff");
  app.allow_extras();
  app.footer(kDiffExitCodes);
  std::string type;
  std::string first;
  std::string second;
  std::string max_length;
  app.add_option("TYPE", type, "the type of every value: " + catalog::typeNames())
      ->required()
      ->type_name("");
  app.add_option("A", first, "the first capture (-: standard input)")->required()->type_name("");
  app.add_option("B", second, "the second capture (-: standard input)")
      ->required()
      ->type_name("");
  const CLI::Option* max_length_option =
      app.add_option("--max-length", max_length,
                     "the most bytes a length prefix may say (default " +
                         std::to_string(kDefaultMaxLength) + "); one that says more is damage")
          ->type_name("N");
  if (!parseFlat(app, arguments, operands_only, {"--max-length"}, streams, watch)) {
    return;
  }
  if (const std::optional<Extra> extra = firstExtra(app)) {
    throw UsageError(escapeControls(notExpected(*extra)) + helpHint(app.get_name()));
  }
  checkType(type);
  std::uint64_t limit = kDefaultMaxLength;
  if (max_length_option->count() != 0) {
    limit = parseCount("--max-length", unmarked(max_length));
  }
  if (first == "-" && second == "-") {
    throw UsageError("A and B are both standard input, which can be read once");
  }
  const auto open = [&](const std::string& name) -> std::optional<DescriptorSource> {
    if (name == "-") {
      return std::nullopt;
    }
    return DescriptorSource::open(name);
  };
  std::optional<DescriptorSource> a = open(first);
  std::optional<DescriptorSource> b = open(second);
  const auto shown = [](const std::string& name) {
    return name == "-" ? std::string("standard input") : escapeControls(name);
  };
  const bool differ = diffCaptures(type, Capture{a ? *a : streams.input, shown(first)},
                                   Capture{b ? *b : streams.input, shown(second)},
                                   streams.output, limit);
  if (differ) {
    throw ToolError(kExitDamagedInput, shown(first) + " and " + shown(second) + " differ");
  }
}

void printNames(std::ostream& out, const std::string& only) {
  bool found = only.empty();
  bool first = true;
  catalog::forEachEnumeration([&](auto tag) {
    using E = typename decltype(tag)::type;
    const std::string_view name = catalog::nameOf<E>();
    if (!only.empty() && only != name) {
      return;
    }
    found = true;
    out << (first ? "" : "\n") << name << '\n';
    first = false;
    for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
      out << "  " << static_cast<int>(enumerator.value) << "  " << enumerator.name << '\n';
    }
  });
  if (!found) {
    throw UsageError("unknown enumeration '" + escapeControls(only) +
                     "'; the enumerations are " + catalog::typeNames(true));
  }
}

void namesCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                  const OutOfMemoryWatch& watch) {
  CLI::App app("List the enumerators of each enumeration with their numbers", "markora names");
  app.allow_extras();
  app.footer(kExitCodes);
  std::string enumeration;
  app.add_option("ENUM", enumeration, "only this one: " + catalog::typeNames(true))
      ->type_name("");
  if (!parseFlat(app, arguments, operands_only, {}, streams, watch)) {
    return;
  }
  if (const std::optional<Extra> extra = firstExtra(app)) {
    throw UsageError(escapeControls(notExpected(*extra)) + helpHint(app.get_name()));
  }
  printNames(streams.output, enumeration);
}

// ---- The command ----

void printHelp(const ToolStreams& streams, const OutOfMemoryWatch& watch) {
  CLI::App app("Encodes, decodes and annotates values of the markora interface in their wire "
               "form, as programs exchange them.",
               "markora");
  app.set_version_flag("--version", "markora " MARKORA_TOOL_VERSION);
  app.require_subcommand(0, 1);
  app.footer(kExitCodes);
  app.add_subcommand("encode", "Write the wire form of one value: " + std::string(kEncodeUsage));
  app.add_subcommand(
      "decode", "Read wire values until the input ends; print each one's text form on a line");
  app.add_subcommand("diff", "Compare two captures value by value: markora diff TYPE A B");
  app.add_subcommand("names", "List the enumerators of each enumeration with their numbers");
  const std::string help = app.help();
  watch.check();
  streams.output << help;
}

void runCommand(const Arguments& arguments, const ToolStreams& streams, CommandPath& path,
                const OutOfMemoryWatch& watch) {
  std::size_t next = 1;  // after the program's name
  bool operands_only = false;
  if (next < arguments.size() && arguments[next] == "--") {
    operands_only = true;
    ++next;
  }
  if (next >= arguments.size()) {
    throw UsageError(std::string("a command is required: ") + kCommands);
  }
  const std::string& command = arguments[next];
  const Arguments rest(arguments.begin() + static_cast<std::ptrdiff_t>(next + 1),
                       arguments.end());
  if (!operands_only && isHelp(command)) {
    printHelp(streams, watch);
  } else if (!operands_only && command == "--version") {
    streams.output << "markora " MARKORA_TOOL_VERSION "\n";
  } else if (command == "encode") {
    path.add("encode");
    encodeCommand(rest, operands_only, streams, path, watch);
  } else if (command == "decode") {
    path.add("decode");
    decodeCommand(rest, operands_only, streams, watch);
  } else if (command == "diff") {
    path.add("diff");
    diffCommand(rest, operands_only, streams, watch);
  } else if (command == "names") {
    path.add("names");
    namesCommand(rest, operands_only, streams, watch);
  } else {
    throw UsageError(
        (!operands_only && isOption(command) ? "unknown option '" : "unknown command '") +
        escapeControls(command) + "'; the commands are " + kCommands);
  }
}

// Tells a failure after what was printed; allocates nothing where the streams do not.
int fail(const ToolStreams& streams, const CommandPath& path, const char* what,
         const char* message, int code) {
  try {
    streams.output.flush();
  } catch (...) {
    // The failure being told comes first.
  }
  try {
    path.writeTo(streams.error);
    streams.error << ": " << what << message << '\n';
    streams.error.flush();
  } catch (...) {
    // Nowhere is left to tell it; the exit code still does.
  }
  return code;
}

int outOfMemory(const ToolStreams& streams, const CommandPath& path) {
  return fail(streams, path, "", "out of memory", kExitInternal);
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, const ToolStreams& streams) {
  const OutOfMemoryWatch watch;
  CommandPath path;
  try {
    runCommand(arguments, streams, path, watch);
    streams.output.flush();
    if (!streams.output) {
      throw IoError("cannot write standard output");
    }
    watch.check();
    return kExitSuccess;
  } catch (const std::bad_alloc&) {
    return outOfMemory(streams, path);
  } catch (const ToolError& error) {
    // A message made after a failed allocation was absorbed may tell of its consequence.
    if (watch.ranOut()) {
      return outOfMemory(streams, path);
    }
    return fail(streams, path, "", error.what(), error.code());
  } catch (const std::exception& error) {
    if (watch.ranOut()) {
      return outOfMemory(streams, path);
    }
    return fail(streams, path, "internal error: ", error.what(), kExitInternal);
  }
}

#ifdef _WIN32
int runProcess(int argc, const wchar_t* const* argv) {
#else
int runProcess(int argc, const char* const* argv) {
#endif
  endOnOutOfMemoryInTerminate();
  useBinaryStandardStreams();
  DescriptorOutput output_buffer(kStandardOutputDescriptor, "standard output");
  DescriptorOutput error_buffer(kStandardErrorDescriptor, "standard error");
  std::ostream output(&output_buffer);
  // A failed write throws its IoError, with the reason, out of whatever writes.
  output.exceptions(std::ios::badbit);
  std::ostream error(&error_buffer);
  try {
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    DescriptorSource input = DescriptorSource::standardInput();
    const ToolStreams streams{input, output, isTerminal(kStandardOutputDescriptor), error};
    return runCommandLine(arguments, streams);
  } catch (const std::bad_alloc&) {
    error << "markora: out of memory\n";
    error.flush();
    return kExitInternal;
  } catch (const ToolError& failure) {
    error << "markora: " << failure.what() << '\n';
    error.flush();
    return failure.code();
  }
}

}  // namespace markora_tool
