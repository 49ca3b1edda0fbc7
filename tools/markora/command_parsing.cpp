#include "command_parsing.h"

#include "suggestion.h"
#include "text_display.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>

#include <algorithm>
#include <map>
#include <memory>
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

// "--prefix=": the empty value of an option that takes one, which the parser also takes
// whole for the value of an option before it.
bool isEmptyValue(const std::string& argument, const std::vector<std::string>& value_options) {
  return argument.size() > 3 && argument.back() == '=' &&
         std::find(value_options.begin(), value_options.end(),
                   argument.substr(0, argument.size() - 1)) != value_options.end();
}

Arguments markEmptyValues(Arguments arguments, const std::vector<std::string>& value_options) {
  for (std::string& argument : arguments) {
    if (argument == "--") {
      break;
    }
    if (isEmptyValue(argument, value_options)) {
      argument += kEmptyValueMark;
    }
  }
  return arguments;
}

// The help's own usage lines, true to what the command takes: its operands and then
// [OPTIONS], or the lines the command gives, in place of the parser's "[OPTIONS] [SUBCOMMAND]".
class ToolFormatter : public CLI::Formatter {
 public:
  explicit ToolFormatter(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // "markora decode TYPE [FILE] [OPTIONS]"
  std::string operandsUsage(const CLI::App& app) const {
    std::string line = app.get_name();
    for (const CLI::Option* operand :
         app.get_options([](const CLI::Option* option) { return option->get_positional(); })) {
      line += " " + make_option_usage(operand);
    }
    return line + " [OPTIONS]";
  }

  std::string make_usage(const CLI::App* app, std::string /*name*/) const override {
    std::vector<std::string> lines = lines_;
    if (lines.empty()) {
      lines.push_back(operandsUsage(*app));
    }
    std::string usage = "Usage:";
    for (const std::string& line : lines) {
      usage += (usage == "Usage:" ? " " : "\n       ") + line;
    }
    return usage + "\n";
  }

 private:
  std::vector<std::string> lines_;
};

bool takesValue(const CLI::Option& option) { return option.get_items_expected_max() > 0; }

// What the parser takes for an option rather than a value: a word that starts with a dash,
// but for "-" and a negative number.
bool looksLikeOption(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9');
}

const CLI::Option* optionNamed(const CLI::App& app, const std::string& name) {
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_positional() && option->check_name(name)) {
      return option;
    }
  }
  return nullptr;
}

std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_positional() && !option->get_group().empty()) {
      for (const std::string& name : option->get_lnames()) {
        names.push_back("--" + name);
      }
    }
  }
  return names;
}

// The tool's own reading of the words before the parser's, so that each mistake is told in
// the tool's words: an unknown option (with the nearest name), an option without its value or
// with one it does not take, one given twice, two that exclude each other, a missing operand.
// Returns false where help is asked for, which the parser then gives whatever else is wrong.
bool checkWords(const CLI::App& app, const Arguments& arguments, bool operands_only,
                const std::vector<std::string>& value_options) {
  std::optional<std::string> mistake;
  const auto note = [&](std::string message) {
    if (!mistake) {
      mistake = std::move(message);
    }
  };
  std::map<const CLI::Option*, int> given;
  std::vector<const CLI::Option*> order;
  std::size_t operands = 0;
  bool ended = operands_only;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (!ended && word == "--") {
      ended = true;
      continue;
    }
    if (ended || !looksLikeOption(word)) {
      ++operands;
      continue;
    }
    if (isHelp(word)) {
      return false;
    }
    const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const CLI::Option* option = optionNamed(app, name);
    if (option == nullptr || option->get_group().empty()) {
      note("unknown option " + escapeControls(name) + didYouMean(name, optionNames(app)));
      continue;
    }
    if (takesValue(*option) && equals == std::string::npos) {
      if (i + 1 == arguments.size() || arguments[i + 1] == "--" ||
          (looksLikeOption(arguments[i + 1]) &&
           !isEmptyValue(arguments[i + 1], value_options))) {
        std::string needs = name + " needs a value";
        if (i + 1 < arguments.size() && arguments[i + 1] != "--") {
          needs += "; a value that starts with a dash goes after an equals sign: " + name + "=" +
                   escapeControls(arguments[i + 1]);
        }
        note(needs);
        continue;
      }
      ++i;
    } else if (!takesValue(*option) && equals != std::string::npos) {
      note(name + " takes no value, and is given '" + escapeControls(word.substr(equals + 1)) +
           "'");
    }
    if (++given[option] == 2) {
      note(name + " is given twice");
    }
    order.push_back(option);
  }
  for (const CLI::Option* option : order) {
    for (const CLI::Option* other : option->get_excludes()) {
      if (given.count(other) != 0) {
        note(option->get_name() + " and " + other->get_name() + " cannot be given together");
      }
    }
  }
  std::size_t index = 0;
  for (const CLI::Option* operand :
       app.get_options([](const CLI::Option* option) { return option->get_positional(); })) {
    if (index++ >= operands && operand->get_required()) {
      note(operand->get_name() == "TYPE"
               ? "a TYPE is required, one of " + markora_catalog::typeNames()
               : operand->get_name() + " is required: " + ToolFormatter({}).operandsUsage(app));
    }
  }
  if (mistake) {
    throw UsageError(*mistake + helpHint(app.get_name()));
  }
  return true;
}

// For the shell's completion: what the command takes, a line each.
void listOptions(const CLI::App& app, std::ostream& out) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional()) {
      out << "operand " << option->get_name() << '\n';
    } else if (!option->get_group().empty()) {
      for (const std::string& name : option->get_lnames()) {
        out << (takesValue(*option) ? "option --" : "flag --") << name << '\n';
      }
    }
  }
}

}  // namespace

const char* const kListOptions = "--list-options";

void setUsage(CLI::App& app, std::vector<std::string> lines) {
  app.formatter(std::make_shared<ToolFormatter>(std::move(lines)));
}

void refuseTerminalInput(const ByteSource& source, const std::string& shown, bool force) {
  if (!force && source.isTerminal()) {
    throw UsageError(shown +
                     " is a terminal, and the wire bytes are binary: pipe them in "
                     "(markora encode TYPE ... | markora decode TYPE), give a FILE that holds "
                     "them, or add --force");
  }
}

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

void refuseExtras(const CLI::App& app) {
  if (const std::optional<Extra> extra = firstExtra(app)) {
    throw UsageError(escapeControls(notExpected(*extra)) + helpHint(app.get_name()));
  }
}

std::string notExpected(const Extra& extra) {
  std::string words;
  for (const std::string& word : extra.all) {
    words += (words.empty() ? "'" : "' '") + word;
  }
  return std::string(extra.all.size() > 1 ? "unexpected arguments " : "unexpected argument ") +
         words + "'";
}

std::string helpHint(const std::string& name) {
  return "\nRun '" + name + " --help' for the options.";
}

bool parseFlat(CLI::App& app, Arguments arguments, bool operands_only,
               const std::vector<std::string>& value_options, const ToolStreams& streams,
               const OutOfMemoryWatch& watch) {
  if (!std::dynamic_pointer_cast<ToolFormatter>(app.get_formatter())) {
    setUsage(app, {});
  }
  if (!operands_only && !arguments.empty() && arguments.front() == kListOptions) {
    listOptions(app, streams.output);
    return false;
  }
  if (!checkWords(app, arguments, operands_only, value_options)) {
    const std::string help = app.help();
    watch.check();
    streams.output << help;
    return false;
  }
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
