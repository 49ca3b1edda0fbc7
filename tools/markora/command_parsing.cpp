/*
 * Turns the words after a command into operands and options by the command's row of the table, and
 * checks what the commands read and write. scanWords makes one pass, telling each mistake to a
 * callback and reading on. parseWords runs it, keeps the first mistake, adds the checks that need
 * the whole line, and throws a UsageError or returns a Parsed, or nothing where help was asked
 * for. A command's body then looks its options up by name in the Parsed; a CommandOutput carries
 * its output, and a named file is finished by commit().
 */
#include "command_parsing.h"

#include "suggestion.h"
#include "text_display.h"
#include "tool_errors.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>

#include <algorithm>
#include <functional>

namespace markora_tool {
namespace {

// An option starts with a dash on every platform: "/x" is an operand on Windows too, and "-"
// (standard input) and a negative number are values.
bool looksLikeOption(const std::string& word) {
  // "-5" and "-" are values, but "-inf" and "-.5" look like options: as an option's value they go
  // after an equals sign, as an operand after "--".
  return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9');
}

bool takesValue(const Option& option) { return !option.value_name.empty(); }

// "--prefix=": the empty value of an option that takes one, which may also be given whole as
// the value of the option before it.
bool isEmptyValue(const Command& command, const std::string& word) {
  // "--x=" is the shortest word that can match. Where --suffix takes a value, "--prefix --suffix="
  // gives --prefix the value "--suffix=", while "--prefix --suffix=a" is a mistake.
  const Option* option = word.size() > 3 && word.back() == '='
                             ? optionNamed(command, word.substr(0, word.size() - 1))
                             : nullptr;
  return option != nullptr && takesValue(*option);
}

bool excludes(const Command& command, const std::string& a, const std::string& b) {
  // Dereferenced without a check: both names come from parsed.options, which scanWords fills only
  // with names the command has.
  const std::vector<std::string>& excluded = optionNamed(command, a)->excludes;
  return std::find(excluded.begin(), excluded.end(), b) != excluded.end();
}

}  // namespace

// A flag is stored with an empty value, so a pointer to an empty string means given, and null
// means not given. The pointer reaches into options and holds only while they are unchanged.
const std::string* Parsed::value(const Option& option) const {
  for (const auto& [name, value] : options) {
    if (name == option.name) {
      return &value;
    }
  }
  return nullptr;
}

std::optional<std::uint64_t> Parsed::count(const Option& option) const {
  const std::string* text = value(option);
  return text == nullptr ? std::nullopt : std::optional(parseCount(option.name, *text));
}

std::string Parsed::operand(std::size_t index) const {
  return index < operands.size() ? operands[index] : std::string();
}

// For view this makes "markora view TYPE [FILE] --output FILE [OPTIONS]".
std::string usageLine(const Command& command) {
  std::string line = command.path;
  for (const Operand& operand : command.operands) {
    line += operand.required ? " " + operand.name : " [" + operand.name + "]";
  }
  for (const Option& option : command.options) {
    line += option.required ? " " + option.name + " " + option.value_name : "";
  }
  return line + " [OPTIONS]";
}

const Option* optionNamed(const Command& command, const std::string& name) {
  for (const Option& option : command.options) {
    if (option.name == name) {
      return &option;
    }
  }
  return nullptr;
}

std::vector<std::string> optionNames(const Command& command) {
  std::vector<std::string> names;
  for (const Option& option : command.options) {
    names.push_back(option.name);
  }
  return names;
}

bool isHelp(const std::string& word) { return word == "-h" || word == "--help"; }
bool isOption(const std::string& word) { return !word.empty() && word[0] == '-'; }

std::string helpHint(const std::string& path) {
  return "\nRun '" + path + " --help' for the options.";
}

// There has to be a word at first. Words a, b, c from 1 on show as 'b' 'c': each turn closes the
// quote before it, and the last is closed after the loop. The hint stays outside escapeControls
// because it begins with a newline.
UsageError unexpected(const std::string& path, const Arguments& words, std::size_t first) {
  std::string shown;
  for (std::size_t i = first; i < words.size(); ++i) {
    shown += (shown.empty() ? "'" : "' '") + words[i];
  }
  return UsageError(
      escapeControls(std::string(words.size() - first > 1 ? "unexpected arguments "
                                                          : "unexpected argument ") +
                     shown + "'") +
      helpHint(path));
}

void refuseTerminalInput(const ByteSource& source, const std::string& shown, bool force) {
  if (!force && source.isTerminal()) {
    throw UsageError(shown +
                     " is a terminal, and the wire bytes are binary: pipe them in "
                     "(markora encode TYPE ... | markora decode TYPE), give a FILE that holds "
                     "them, or add --force");
  }
}

void refuseEmptyName(const std::string& what, const std::string& name) {
  if (name.empty()) {
    throw UsageError(what + " is an empty file name, which names no file; give a file name, or "
                            "- for standard input");
  }
}

CommandOutput::CommandOutput(const std::string& name, const ToolStreams& streams,
                             const std::vector<CommandInput>& inputs, bool binary, bool force)
    : output_(streams.output) {
  const bool refuse_terminal = binary && !force;
  if (name == "-") {
    if (refuse_terminal && streams.output_is_terminal) {
      throw UsageError(
          "standard output is a terminal, and the wire bytes are binary: pipe them into "
          "another program (markora decode TYPE), give --output FILE, or add --force");
    }
    return;
  }
  // The file has to be open before it can be asked whether it is a terminal, so that refusal comes
  // after create() and before any byte is written.
  file_.emplace(OutputFile::create(name, inputs));
  if (refuse_terminal && file_->isTerminal()) {
    throw UsageError(singleQuoted(name) +
                     " is a terminal, and the wire bytes are binary: give --output a file, "
                     "pipe them into another program (markora decode TYPE), or add --force");
  }
  // The stream writes to the buffer and the buffer to the file, so they are made in this order;
  // the order of the members destroys them the other way round.
  buffer_.emplace(*file_);
  file_stream_.emplace(&*buffer_);
  file_stream_->exceptions(std::ios_base::badbit);
}

// Flushed first, as bytes still in the buffer would otherwise be missing from the file. For
// standard output nothing is done here; runCommandLine flushes it.
void CommandOutput::commit() {
  if (file_) {
    file_stream_->flush();
    file_->commit();
  }
}

Scan scanWords(const Command& command, const Arguments& words, bool operands_only,
               const std::function<void(std::string)>& note) {
  Scan scan;
  Parsed& parsed = scan.parsed;
  bool& ended = scan.ended;
  // With operands_only the options have ended before the first word: even a "--" is then an
  // operand, and before_dashes stays 0.
  ended = operands_only;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!ended && word == "--") {
      ended = true;
      parsed.before_dashes = parsed.operands.size();
      continue;
    }
    if (ended || !looksLikeOption(word)) {
      parsed.operands.push_back(word);
      continue;
    }
    if (isHelp(word)) {
      scan.help = true;
      continue;
    }
    // Only a word with two dashes is split, at its first equals sign: "--count=5" gives --count
    // and 5, while "-x=5" is looked up whole.
    const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const Option* option = optionNamed(command, name);
    if (option == nullptr) {
      note("unknown option " + escapeControls(name) + didYouMean(name, optionNames(command)));
      continue;
    }
    std::string value;
    if (takesValue(*option) && equals == std::string::npos) {
      // A next word that looks like an option is not taken as the value, so "--output --force"
      // does not name a file --force. The option is then not stored, and the next word is read in
      // its own right.
      if (i + 1 == words.size() || words[i + 1] == "--" ||
          (looksLikeOption(words[i + 1]) && !isEmptyValue(command, words[i + 1]))) {
        note(name + " needs a value" +
             (i + 1 < words.size() && words[i + 1] != "--"
                  ? "; a value that starts with a dash goes after an equals sign: " + name +
                        "=" + escapeControls(words[i + 1])
                  : std::string()));
        scan.waiting = i + 1 == words.size() ? option : nullptr;
        continue;
      }
      value = words[++i];
    } else if (!takesValue(*option) && equals != std::string::npos) {
      note(name + " takes no value, and is given '" + escapeControls(word.substr(equals + 1)) +
           "'");
    } else if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    }
    if (parsed.has(*option)) {
      note(name + " is given twice");
    } else {
      parsed.options.emplace_back(name, value);
    }
  }
  if (!ended) {
    parsed.before_dashes = parsed.operands.size();
  }
  return scan;
}

std::optional<Parsed> parseWords(const Command& command, const Arguments& words,
                                 bool operands_only) {
  // The first mistake is told; help, asked for anywhere among the options, comes first.
  std::optional<std::string> mistake;
  const auto note = [&](std::string message) {
    if (!mistake) {
      mistake = std::move(message);
    }
  };
  Scan scan = scanWords(command, words, operands_only, note);
  if (scan.help) {
    return std::nullopt;
  }
  Parsed& parsed = scan.parsed;
  for (const auto& [a, a_value] : parsed.options) {
    for (const auto& [b, b_value] : parsed.options) {
      // Both directions are asked, as the table may name an exclusion on one side only. A pair
      // comes up twice, but note keeps just the first message.
      if (a != b && (excludes(command, a, b) || excludes(command, b, a))) {
        note(a + " and " + b + " cannot be given together");
      }
    }
  }
  for (std::size_t i = 0; i < command.operands.size(); ++i) {
    const Operand& operand = command.operands[i];
    if (i >= parsed.operands.size() && operand.required) {
      note(operand.name == "TYPE" ? "a TYPE is required, one of " + markora_catalog::typeNames()
                                  : operand.name + " is required: " + usageLine(command));
    }
  }
  for (const Option& option : command.options) {
    if (option.required && !parsed.has(option)) {
      note(option.name + " is required");
    }
  }
  if (mistake) {
    throw UsageError(*mistake + helpHint(command.path));
  }
  // Looked at only once no other mistake is left: in "decode Box --cuont 5 x.bin" the 5 is read as
  // an operand, and the unknown option is what has to be told, not one argument too many.
  if (!command.reads_extras && parsed.operands.size() > command.operands.size()) {
    throw unexpected(command.path, parsed.operands, command.operands.size());
  }
  for (std::size_t i = 0; i < command.operands.size() && i < parsed.operands.size(); ++i) {
    if (command.operands[i].file_name) {
      refuseEmptyName(command.operands[i].name, parsed.operands[i]);
    }
  }
  for (const Option& option : command.options) {
    // The check goes by value_name, so an option that names a file has to be declared with FILE.
    if (option.value_name == "FILE" && parsed.has(option) && parsed.value(option)->empty()) {
      throw UsageError(option.name + ": an empty " + option.value_name +
                       " names no file; give a file name, or - for standard output");
    }
  }
  return std::move(parsed);
}

}  // namespace markora_tool
