// markora names --complete: what the shell may put in place of the word being typed, from the
// table, so that a new command, type, field or enumerator completes by itself.
#include "completion.h"

#include "command_parsing.h"

#include <cstddef>
#include <string>
#include <vector>

namespace markora_tool {
namespace {

std::vector<std::string> prefixed(const std::string& prefix, std::vector<std::string> words) {
  for (std::string& word : words) {
    word.insert(0, prefix);
  }
  return words;
}

// The candidates for current, the last of words, the words before it read by the parser.
std::vector<std::string> candidates(const Arguments& words, const std::string& current) {
  if (words.size() == 1) {
    std::vector<std::string> names = commandNames();
    names.insert(names.end(), kToolOptions.begin(), kToolOptions.end());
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
  Arguments before(words.begin() + static_cast<std::ptrdiff_t>(first), words.end() - 1);
  // bash splits "--font=x" into "--font", "=" and "x".
  if (!before.empty() && before.back() == "=") {
    before.pop_back();
  }
  const Scan scan = scanWords(*command, before, false, [](const std::string&) {});
  if (scan.waiting != nullptr) {
    return scan.waiting->values;
  }
  const std::size_t equals = current.find('=');
  if (!scan.ended && current.rfind("--", 0) == 0 && equals != std::string::npos) {
    const Option* option = optionNamed(*command, current.substr(0, equals));
    return option == nullptr ? std::vector<std::string>()
                             : prefixed(current.substr(0, equals + 1), option->values);
  }
  if (!scan.ended && !current.empty() && current[0] == '-') {
    std::vector<std::string> names = optionNames(*command);
    // help takes commands and types alone.
    if (command->name != "help") {
      names.emplace_back("--help");
    }
    return names;
  }
  const std::size_t operands = scan.parsed.operands.size();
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
  for (const std::string& candidate : candidates(words, current)) {
    if (candidate.compare(0, current.size(), current) == 0) {
      out << candidate << '\n';
    }
  }
}

}  // namespace markora_tool
