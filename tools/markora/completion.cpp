// markora names --complete: what the shell may put in place of the word being typed, from the
// table, so that a new command, type, field or enumerator completes by itself.
#include "command_parsing.h"

#include <cstddef>
#include <string>
#include <vector>

namespace markora_tool {
namespace {

const Option* valueOption(const Command& command, const std::string& name) {
  for (const Option& option : command.options) {
    if (option.name == name && !option.value_name.empty()) {
      return &option;
    }
  }
  return nullptr;
}

std::vector<std::string> prefixed(const std::string& prefix, std::vector<std::string> words) {
  for (std::string& word : words) {
    word.insert(0, prefix);
  }
  return words;
}

// The candidates for words.back(), the words before it read as the parser reads them.
std::vector<std::string> candidates(const Arguments& words, std::string& current) {
  if (words.size() == 1) {
    std::vector<std::string> names;
    for (const Command& command : toolCommands()) {
      names.emplace_back(command.name);
    }
    names.insert(names.end(), {"--help", "--version"});
    return names;
  }
  std::optional<Command> command = commandNamed(words.front());
  std::size_t first = 1;  // the first word that the command's parser reads
  if (command && command->name == "encode" && words.size() > 2) {
    command = encodeCommandFor(words[1]);
    first = 2;
  }
  if (!command) {
    return {};
  }
  std::size_t operands = 0;
  bool ended = false;
  const Option* value_of = nullptr;  // the option whose value current is
  for (std::size_t i = first; i + 1 < words.size(); ++i) {
    const std::string& word = words[i];
    value_of = nullptr;
    if (!ended && word == "--") {
      ended = true;
    } else if (!ended && word.size() > 1 && word[0] == '-') {
      // bash splits "--font=x" into "--font", "=" and "x".
      if (const Option* option = valueOption(*command, word)) {
        if (i + 2 < words.size() && words[i + 1] == "=") {
          ++i;
        }
        value_of = i + 2 == words.size() ? option : nullptr;
        ++i;
      }
    } else if (ended || word != "=") {
      ++operands;
    }
  }
  if (value_of != nullptr) {
    return value_of->values;
  }
  const std::size_t equals = current.find('=');
  if (!ended && current.rfind("--", 0) == 0 && equals != std::string::npos) {
    const Option* option = valueOption(*command, current.substr(0, equals));
    return option == nullptr ? std::vector<std::string>()
                             : prefixed(current.substr(0, equals + 1), option->values);
  }
  if (!ended && !current.empty() && current[0] == '-') {
    std::vector<std::string> names;
    for (const Option& option : command->options) {
      names.push_back(option.name);
    }
    // help takes commands and types alone.
    if (command->name != "help") {
      names.emplace_back("--help");
    }
    return names;
  }
  return operands < command->operands.size() ? command->operands[operands].values
                                             : std::vector<std::string>();
}

}  // namespace

void writeCompletions(const Arguments& words, std::ostream& out) {
  if (words.empty()) {
    return;
  }
  // A word the shell has not unquoted yet ('TextP) completes as the word inside the quote.
  std::string current = words.back();
  if (!current.empty() && (current[0] == '\'' || current[0] == '"')) {
    current.erase(0, 1);
  }
  std::string lines;
  for (const std::string& candidate : candidates(words, current)) {
    if (candidate.compare(0, current.size(), current) == 0) {
      lines += candidate + '\n';
    }
  }
  out << lines;
}

}  // namespace markora_tool
