#include "command_parsing.h"

#include "text_display.h"
#include "tool_errors.h"

#include <algorithm>
#include <utility>

namespace markora_tool {

const char* const kExitCodes =
    "Exit codes: 0 done; 1 the input ends inside a value or is damaged; 2 the command line is "
    "wrong; 3 a file or stream cannot be read or written; 4 a fault of the tool.";
const char* const kDiffExitCodes =
    "Exit codes, as cmp gives them: 0 the captures hold the same values; 1 they differ, or "
    "either is damaged; 2 the command line is wrong; 3 a capture cannot be read, or the "
    "report written; 4 a fault of the tool.";
const char* const kEncodeUsage = "markora encode TYPE [--FIELD VALUE ...]";

namespace {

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

}  // namespace

std::string unmarked(std::string value) {
  if (!value.empty() && value.back() == kEmptyValueMark) {
    value.pop_back();
  }
  return value;
}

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

}  // namespace markora_tool
