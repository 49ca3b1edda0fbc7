// What every command of the tool shares: the words of the command reached, the exit codes
// told in help, and the handing of flat arguments to the parser. The tool finds its command and
// TYPE itself and gives the parser one flat command at a time: the parser's search for
// subcommands copies names inside a noexcept function, where a failed allocation could only
// end the process.
#ifndef MARKORA_TOOL_COMMAND_PARSING_H
#define MARKORA_TOOL_COMMAND_PARSING_H

#include "command_line.h"
#include "out_of_memory.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace markora_tool {

using Arguments = std::vector<std::string>;

extern const char* const kExitCodes;
extern const char* const kDiffExitCodes;
extern const char* const kEncodeUsage;
// The hidden first argument of a command that lists what it takes, for the shell's completion.
extern const char* const kListOptions;

// The usage lines a command's help shows; without them, its operands and then [OPTIONS].
void setUsage(CLI::App& app, std::vector<std::string> lines);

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

inline bool isHelp(const std::string& word) { return word == "-h" || word == "--help"; }
inline bool isOption(const std::string& word) { return !word.empty() && word[0] == '-'; }

// An option's value as given: "" where the argument was "--name=".
std::string unmarked(std::string value);

// The arguments the command did not take: the first, whether it came after "--", and all of
// them, for the parser's kind of message.
struct Extra {
  std::string word;
  bool after_dashes = false;
  std::vector<std::string> all;
};

std::optional<Extra> firstExtra(const CLI::App& app);
// Refuses the words the parser left over, where a command takes none.
void refuseExtras(const CLI::App& app);
std::string notExpected(const Extra& extra);
std::string helpHint(const std::string& name);

// Refuses wire input from a terminal, as encode refuses to write wire bytes to one, unless
// force; shown is how messages name the input ("standard input", "'tty'").
void refuseTerminalInput(const ByteSource& source, const std::string& shown, bool force);

// Parses the arguments after the command's words; after "--" when operands_only. Prints the
// help and returns false when it is asked for; the parser's own messages become UsageErrors.
// value_options are the options that take a value, which may be empty ("--prefix=").
bool parseFlat(CLI::App& app, Arguments arguments, bool operands_only,
               const std::vector<std::string>& value_options, const ToolStreams& streams,
               const OutOfMemoryWatch& watch);

// The commands, each given the arguments after its name.
void encodeCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                   CommandPath& path, const OutOfMemoryWatch& watch);
void decodeCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                   CommandPath& path, const OutOfMemoryWatch& watch);
void diffCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                 CommandPath& path, const OutOfMemoryWatch& watch);
void viewCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                 CommandPath& path, const OutOfMemoryWatch& watch);
void namesCommand(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
                  CommandPath& path, const OutOfMemoryWatch& watch);

// A command of the tool: what help, the manual page and the shell's completion list.
struct Command {
  const char* name;
  const char* summary;
  void (*run)(const Arguments& arguments, bool operands_only, const ToolStreams& streams,
              CommandPath& path, const OutOfMemoryWatch& watch);
};

// Every command, in the order help lists them.
const std::vector<Command>& toolCommands();

// What the tool writes on standard output for words (after the program's name); "" where
// they are a usage error.
std::string commandOutput(const Arguments& words, const ToolStreams& streams,
                          const OutOfMemoryWatch& watch);

// markora names --complete WORD...: the words the shell may put in place of the last WORD.
void writeCompletions(const Arguments& words, const ToolStreams& streams,
                      const OutOfMemoryWatch& watch);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_COMMAND_PARSING_H
