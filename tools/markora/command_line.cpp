// The command line's error policy: which command runs, and how each failure, exhausted
// memory included, is told with its exit code; and the process around it.
#include "command_line.h"

#include "command_help.h"
#include "command_parsing.h"
#include "completion.h"
#include "out_of_memory.h"
#include "platform_io.h"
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
std::string commandList() { return orList(commandNames()) + " (markora --help)"; }

// "unknown command 'decod'; did you mean decode?", the list of commands where none is near.
UsageError unknownCommand(const std::string& word, bool option) {
  return UsageError(std::string(option ? "unknown option '" : "unknown command '") +
                    escapeControls(word) + "'" +
                    didYouMean(word, option ? kToolOptions : commandNames(),
                               "; the commands are " + commandList()));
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

// Takes a "--" that ends the options before the next word; true where it did.
bool takeDashes(Arguments& words) {
  const bool dashes = !words.empty() && words.front() == "--";
  words.erase(words.begin(), words.begin() + (dashes ? 1 : 0));
  return dashes;
}

// markora help [COMMAND [TYPE]]: what --help gives; markora help --roff, the manual page.
void helpCommand(const Command& help, const Arguments& words, bool operands_only,
                 const ToolStreams& streams, CommandPath& path, const OutOfMemoryWatch& watch) {
  if (!operands_only && !words.empty() && words.front() == "--roff") {
    if (words.size() > 1) {
      throw unexpected(help.path, words, 1);
    }
    return printWhole(streams, watch, writeManualPage);
  }
  const std::optional<Parsed> parsed = parseWords(help, words, operands_only);
  const std::string name = parsed ? parsed->operand(0) : std::string();
  if (name.empty() || name == "help") {
    return printHelp(streams, toolCommand(), watch);
  }
  std::optional<Command> command = commandNamed(name);
  if (!command) {
    throw unknownCommand(name, false);
  }
  path.add(command->name);
  if (command->name == "encode" && parsed->operands.size() > 1) {
    command = encodeCommandFor(parsed->operand(1));
    if (!command) {
      throw unknownType(parsed->operand(1));
    }
    path.add(command->name);
  }
  printHelp(streams, *command, watch);
}

void runCommand(Arguments words, const ToolStreams& streams, CommandPath& path,
                const OutOfMemoryWatch& watch) {
  bool operands_only = takeDashes(words);
  if (words.empty()) {
    throw UsageError("a command is required: " + commandList());
  }
  const std::string word = words.front();
  words.erase(words.begin());
  if (!operands_only && isOption(word)) {
    if (isHelp(word)) {
      return printHelp(streams, toolCommand(), watch);
    }
    if (word != "--version") {
      throw unknownCommand(word, true);
    }
    if (!words.empty()) {
      throw unexpected("markora", words, 0);
    }
    streams.output << "markora " << kToolVersion << '\n';
    return;
  }
  std::optional<Command> command = commandNamed(word);
  if (!command) {
    throw unknownCommand(word, false);
  }
  if (command->name == "help") {
    return helpCommand(*command, words, operands_only, streams, path, watch);
  }
  path.add(command->name);
  if (command->name == "names" && !operands_only && !words.empty() &&
      words.front() == "--complete") {
    words.erase(words.begin());
    return printWhole(streams, watch, [&](std::ostream& out) { writeCompletions(words, out); });
  }
  if (command->name == "encode") {
    operands_only = operands_only || takeDashes(words);
    if (words.empty()) {
      throw UsageError("a TYPE is required, one of " + markora_catalog::typeNames());
    }
    if (!operands_only && isHelp(words.front())) {
      return printHelp(streams, *command, watch);
    }
    const std::string type = words.front();
    command = encodeCommandFor(type);
    if (!command && !operands_only && isOption(type)) {
      throw UsageError("the TYPE comes first, before " + escapeControls(type) +
                       ": markora encode TYPE [--FIELD VALUE ...]; the types are " +
                       markora_catalog::typeNames());
    }
    if (!command) {
      throw unknownType(type);
    }
    path.add(command->name);
    words.erase(words.begin());
  }
  if (const std::optional<Parsed> parsed = parseWords(*command, words, operands_only)) {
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

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, const ToolStreams& streams) {
  const OutOfMemoryWatch watch;
  CommandPath path;
  try {
    runCommand(Arguments(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()),
               streams, path, watch);
    streams.output.flush();
    if (!streams.output) {
      throw IoError("cannot write standard output");
    }
    watch.check();
    return kExitSuccess;
  } catch (const std::exception& error) {
    // A message made after a failed allocation was absorbed may tell of its consequence.
    if (watch.ranOut() || dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
      return fail(streams, path, "", "out of memory", kExitInternal);
    }
    const auto* tool = dynamic_cast<const ToolError*>(&error);
    const auto* at_damage = dynamic_cast<const IoErrorAtDamage*>(&error);
    return fail(streams, path, tool != nullptr ? "" : "internal error: ", error.what(),
                tool != nullptr ? tool->code() : kExitInternal,
                at_damage != nullptr ? at_damage->damage().c_str() : nullptr);
  }
}

// The process: main's arguments, the standard streams in binary.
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
