// The command line's error policy: which command runs, and how each failure, exhausted
// memory included, is told with its exit code.
#include "command_line.h"

#include "command_help.h"
#include "command_parsing.h"
#include "completion.h"
#include "out_of_memory.h"
#include "suggestion.h"
#include "text_display.h"
#include "tool_errors.h"
#include "type_dispatch.h"

#include <cstddef>
#include <exception>
#include <new>
#include <ostream>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#ifndef MARKORA_TOOL_VERSION
#error "the build defines MARKORA_TOOL_VERSION"
#endif

namespace markora_tool {
namespace {

// The command words of a message, static texts only: telling of exhausted memory allocates
// nothing.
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

// "encode, decode, diff, view, names or help (markora --help)", from the table.
std::string commandList() {
  const std::vector<Command> commands = toolCommands();
  std::string list;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    list += (i == 0                     ? ""
             : i + 1 == commands.size() ? " or "
                                        : ", ") +
            std::string(commands[i].name);
  }
  return list + " (markora --help)";
}

// "; did you mean decode?" for a word typed a little wrong, the list of commands otherwise.
std::string commandAdvice(const std::string& typed, bool option) {
  std::vector<std::string> names = {"--help", "--version"};
  if (!option) {
    names.clear();
    for (const Command& command : toolCommands()) {
      names.emplace_back(command.name);
    }
  }
  const std::string advice = didYouMean(typed, names);
  return advice.empty() ? "; the commands are " + commandList() : advice;
}

// Made whole first: a stream that cannot grow drops what it is given, and nothing but the whole
// text is written.
template <typename Write>
void printWhole(const ToolStreams& streams, const OutOfMemoryWatch& watch, Write&& write) {
  std::ostringstream text;
  write(text);
  const std::string whole = text.str();
  watch.check();
  streams.output << whole;
}

void printHelp(const ToolStreams& streams, const Command& command,
               const OutOfMemoryWatch& watch) {
  printWhole(streams, watch, [&](std::ostream& out) { writeHelp(out, command); });
}

Arguments after(const Arguments& words, std::size_t first) {
  return Arguments(words.begin() + static_cast<std::ptrdiff_t>(std::min(first, words.size())),
                   words.end());
}

// markora help [COMMAND [TYPE]]: what --help gives; markora help --roff, the manual page.
void helpCommand(const Command& help, const Arguments& words, bool operands_only,
                 const ToolStreams& streams, CommandPath& path, const OutOfMemoryWatch& watch) {
  if (!operands_only && !words.empty() && words.front() == "--roff") {
    if (words.size() > 1) {
      throw unexpected(help.path, words, 1);
    }
    printWhole(streams, watch, writeManualPage);
    return;
  }
  const std::optional<Parsed> parsed = parseWords(help, words, operands_only);
  const std::string command = parsed ? parsed->operand(0) : std::string();
  if (command.empty() || command == "help") {
    printHelp(streams, toolCommand(), watch);
    return;
  }
  std::optional<Command> found = commandNamed(command);
  if (!found) {
    throw UsageError("unknown command '" + escapeControls(command) + "'" +
                     commandAdvice(command, false));
  }
  path.add(found->name);
  if (found->name == "encode" && parsed->operands.size() > 1) {
    found = encodeCommandFor(parsed->operand(1));
    if (!found) {
      throw unknownType(parsed->operand(1));
    }
    path.add(found->name);
  }
  printHelp(streams, *found, watch);
}

void runCommand(const Arguments& arguments, const ToolStreams& streams, CommandPath& path,
                const OutOfMemoryWatch& watch) {
  std::size_t next = 1;  // after the program's name
  bool operands_only = next < arguments.size() && arguments[next] == "--";
  next += operands_only ? 1 : 0;
  if (next >= arguments.size()) {
    throw UsageError("a command is required: " + commandList());
  }
  const std::string& word = arguments[next];
  Arguments rest = after(arguments, next + 1);
  if (!operands_only && isOption(word)) {
    if (isHelp(word)) {
      printHelp(streams, toolCommand(), watch);
    } else if (word == "--version" && rest.empty()) {
      streams.output << "markora " MARKORA_TOOL_VERSION "\n";
    } else if (word == "--version") {
      throw unexpected("markora", rest, 0);
    } else {
      throw UsageError("unknown option '" + escapeControls(word) + "'" +
                       commandAdvice(word, true));
    }
    return;
  }
  std::optional<Command> command = commandNamed(word);
  if (!command) {
    throw UsageError("unknown command '" + escapeControls(word) + "'" +
                     commandAdvice(word, false));
  }
  if (command->name == "help") {
    helpCommand(*command, rest, operands_only, streams, path, watch);
    return;
  }
  path.add(command->name);
  if (command->name == "names" && !operands_only && !rest.empty() &&
      rest.front() == "--complete") {
    printWhole(streams, watch,
               [&](std::ostream& out) { writeCompletions(after(rest, 1), out); });
    return;
  }
  if (command->name == "encode") {
    if (!operands_only && !rest.empty() && rest.front() == "--") {
      operands_only = true;
      rest.erase(rest.begin());
    }
    if (rest.empty()) {
      throw UsageError("a TYPE is required, one of " + markora_catalog::typeNames());
    }
    if (!operands_only && isHelp(rest.front())) {
      printHelp(streams, *command, watch);
      return;
    }
    const std::string type = rest.front();
    command = encodeCommandFor(type);
    if (!command) {
      if (!operands_only && isOption(type)) {
        throw UsageError("the TYPE comes first, before " + escapeControls(type) +
                         ": markora encode TYPE [--FIELD VALUE ...]; the types are " +
                         markora_catalog::typeNames());
      }
      throw unknownType(type);
    }
    path.add(command->name);
    rest.erase(rest.begin());
  }
  if (const std::optional<Parsed> parsed = parseWords(*command, rest, operands_only)) {
    command->run(*command, *parsed, streams);
  } else {
    printHelp(streams, *command, watch);
  }
}

// Tells a failure after what was printed, and then, when given, what was found before it;
// allocates nothing where the streams do not. What was printed came before the failure: where
// it cannot be written, that is told first and decides the exit code.
int fail(const ToolStreams& streams, const CommandPath& path, const char* what,
         const char* message, int code, const char* then = nullptr) {
  try {
    streams.output.flush();
  } catch (const IoError& error) {
    try {
      path.writeTo(streams.error);
      streams.error << ": " << error.what() << '\n';
    } catch (...) {
      // The exit code still tells it.
    }
    code = kExitIo;
  } catch (...) {
    // The failure being told comes first.
  }
  try {
    path.writeTo(streams.error);
    streams.error << ": " << what << message << '\n';
    if (then != nullptr) {
      path.writeTo(streams.error);
      streams.error << ": " << then << '\n';
    }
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
  } catch (const IoErrorAtDamage& error) {
    if (watch.ranOut()) {
      return outOfMemory(streams, path);
    }
    return fail(streams, path, "", error.what(), error.code(), error.damage().c_str());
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

}  // namespace markora_tool
