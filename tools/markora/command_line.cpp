// The command line's error policy: which command runs, and how each failure, exhausted
// memory included, is told with its exit code.
#include "command_line.h"

#include "command_parsing.h"
#include "manual_page.h"
#include "out_of_memory.h"
#include "suggestion.h"
#include "text_display.h"
#include "tool_errors.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <exception>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef MARKORA_TOOL_VERSION
#error "the build defines MARKORA_TOOL_VERSION"
#endif

namespace markora_tool {
namespace {

// The words "encode, decode, diff, view, names or help (markora --help)", from the table.
std::string commandList() {
  std::string list;
  const std::vector<Command>& commands = toolCommands();
  for (std::size_t i = 0; i < commands.size(); ++i) {
    list += (i == 0                     ? ""
             : i + 1 == commands.size() ? " or "
                                        : ", ") +
            std::string(commands[i].name);
  }
  return list + " (markora --help)";
}

std::vector<std::string> commandNames() {
  std::vector<std::string> names;
  for (const Command& command : toolCommands()) {
    names.emplace_back(command.name);
  }
  return names;
}

// "; did you mean decode?" for a command typed a little wrong, the list of them otherwise.
std::string commandAdvice(const std::string& typed) {
  const std::string advice = didYouMean(typed, commandNames());
  return advice.empty() ? "; the commands are " + commandList() : advice;
}

const Command* commandNamed(const std::string& name) {
  for (const Command& command : toolCommands()) {
    if (name == command.name) {
      return &command;
    }
  }
  return nullptr;
}

// ---- The command ----

void printHelp(const ToolStreams& streams, const OutOfMemoryWatch& watch) {
  CLI::App app("Encodes, decodes and annotates values of the markora interface in their wire "
               "form, as programs exchange them.",
               "markora");
  setUsage(app, {"markora COMMAND [ARGUMENTS ...]", "markora help [COMMAND [TYPE]]",
                 "markora --version"});
  app.set_version_flag("--version", "markora " MARKORA_TOOL_VERSION);
  app.footer(std::string("Each command's operands and options: markora help COMMAND, or markora "
                         "COMMAND --help. The fields of a TYPE: markora help encode TYPE.\n\n") +
             kExitCodes);
  for (const Command& command : toolCommands()) {
    app.add_subcommand(command.name, command.summary)->group("Commands");
  }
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
    throw UsageError("a command is required: " + commandList());
  }
  const std::string& command = arguments[next];
  const Arguments rest(arguments.begin() + static_cast<std::ptrdiff_t>(next + 1),
                       arguments.end());
  if (!operands_only && isHelp(command)) {
    printHelp(streams, watch);
  } else if (!operands_only && command == "--version") {
    streams.output << "markora " MARKORA_TOOL_VERSION "\n";
  } else if (const Command* found = commandNamed(command)) {
    if (std::string(found->name) != "help") {
      path.add(found->name);
    }
    found->run(rest, operands_only, streams, path, watch);
  } else {
    throw UsageError(
        (!operands_only && isOption(command) ? "unknown option '" : "unknown command '") +
        escapeControls(command) + "'" + commandAdvice(command));
  }
}

// markora help [COMMAND [TYPE]]: the help that --help gives; markora help --roff, the manual
// page made of it.
void helpCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                 CommandPath& path, const OutOfMemoryWatch& watch) {
  if (arguments.empty() || (!operands_only && isHelp(arguments.front())) ||
      arguments.front() == "help") {
    printHelp(streams, watch);
    return;
  }
  if (!operands_only && arguments.front() == "--roff") {
    // Made whole first: a stream that cannot grow drops what it is given, and nothing but the
    // whole page is written.
    std::ostringstream page;
    writeManualPage(
        page, [&](const Arguments& words) { return commandOutput(words, streams, watch); });
    std::string text = page.str();
    watch.check();
    streams.output << text;
    return;
  }
  Arguments words = {"markora"};
  if (operands_only) {
    words.emplace_back("--");
  }
  words.insert(words.end(), arguments.begin(), arguments.end());
  words.emplace_back("--help");
  if (!commandNamed(arguments.front())) {
    throw UsageError("unknown command '" + escapeControls(arguments.front()) + "'" +
                     commandAdvice(arguments.front()));
  }
  runCommand(words, streams, path, watch);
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

const std::vector<Command>& toolCommands() {
  static const std::vector<Command> commands = {
      {"encode", "Write the wire form of one value: markora encode TYPE [--FIELD VALUE ...]",
       encodeCommand},
      {"decode", "Read wire values until the input ends; print each one's text form on a line",
       decodeCommand},
      {"diff", "Compare two captures value by value: markora diff TYPE A B", diffCommand},
      {"view", "Make a page of a capture: markora view TYPE [FILE] --output PAGE.html",
       viewCommand},
      {"names", "List the enumerators of each enumeration with their numbers", namesCommand},
      {"help",
       "Show the help of the tool, of a COMMAND, or of encode's TYPE: markora help "
       "[COMMAND [TYPE]]",
       helpCommand},
  };
  return commands;
}

std::string commandOutput(const Arguments& words, const ToolStreams& streams,
                          const OutOfMemoryWatch& watch) {
  std::ostringstream output;
  std::ostringstream error;
  const ToolStreams captured{streams.input, output, false, error};
  Arguments arguments = {"markora"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  CommandPath path;
  try {
    runCommand(arguments, captured, path, watch);
  } catch (const UsageError&) {
    // Words that name nothing have nothing to list.
    return std::string();
  }
  watch.check();
  return output.str();
}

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
