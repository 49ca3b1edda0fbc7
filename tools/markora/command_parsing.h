// The one parser of the command line, which reads the table (command_table.h), and what the
// commands' bodies share: the checks of their inputs, and where their --output goes.
#ifndef MARKORA_TOOL_COMMAND_PARSING_H
#define MARKORA_TOOL_COMMAND_PARSING_H

#include "command_table.h"
#include "platform_io.h"
#include "tool_errors.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace markora_tool {

// What the parser found: the operands in order, the options as given.
struct Parsed {
  Arguments operands;
  std::size_t before_dashes = 0;                             // the operands before "--"
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for a flag)

  bool has(const Option& option) const { return value(option) != nullptr; }
  const std::string* value(const Option& option) const;
  std::optional<std::uint64_t> count(const Option& option) const;
  std::string operand(std::size_t index) const;
};

// The words as the parser reads them, mistakes and all.
struct Scan {
  Parsed parsed;
  bool help = false;                // -h or --help among the options
  bool ended = false;               // "--" ended the options
  const Option* waiting = nullptr;  // the option of the last word, still without its value
};
// Tells each mistake to note, and reads on.
Scan scanWords(const Command& command, const Arguments& words, bool operands_only,
               const std::function<void(std::string)>& note);
const Option* optionNamed(const Command& command, const std::string& name);
std::vector<std::string> optionNames(const Command& command);

// Reads the words after the command's own; after "--" when operands_only. Returns nothing
// where help is asked for; every mistake is a UsageError in the tool's words.
std::optional<Parsed> parseWords(const Command& command, const Arguments& words,
                                 bool operands_only);
// "markora diff TYPE A B [OPTIONS]": the operands, then the options that are required.
std::string usageLine(const Command& command);
bool isHelp(const std::string& word);
bool isOption(const std::string& word);
std::string helpHint(const std::string& path);
// "unexpected argument 'x'" with the hint, for the words from first on.
UsageError unexpected(const std::string& path, const Arguments& words, std::size_t first);
// Refuses wire input from a terminal, unless force; shown names the input.
void refuseTerminalInput(const ByteSource& source, const std::string& shown, bool force);
// Refuses an empty file name, which names no file; what says whose it is ("FILE").
void refuseEmptyName(const std::string& what, const std::string& name);

// Where a command's --output goes: standard output for "-", else the file, made anew, none of
// inputs, and in place once commit() is reached. Wire bytes (binary) go to a terminal only
// with force.
class CommandOutput {
 public:
  CommandOutput(const std::string& name, const ToolStreams& streams,
                const std::vector<CommandInput>& inputs, bool binary, bool force);
  std::ostream& stream() { return file_stream_ ? *file_stream_ : output_; }
  void commit();

 private:
  std::ostream& output_;
  std::optional<OutputFile> file_;
  std::optional<OutputFileBuffer> buffer_;
  std::optional<std::ostream> file_stream_;
};

}  // namespace markora_tool

#endif  // MARKORA_TOOL_COMMAND_PARSING_H
