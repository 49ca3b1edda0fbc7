// The command line's error policy: which command runs, and how each failure, exhausted
// memory included, is told with its exit code.
#include "command_line.h"

#include "command_parsing.h"
#include "out_of_memory.h"
#include "text_display.h"
#include "tool_errors.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <exception>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#ifndef MARKORA_TOOL_VERSION
#error "the build defines MARKORA_TOOL_VERSION"
#endif

namespace markora_tool {
namespace {

const char* const kCommands = "encode, decode, diff or names (markora --help)";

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
