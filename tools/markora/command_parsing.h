// The command line as one table: each command described once (its operands, its options with
// their value names, help and exclusions), read by the one parser, and written from by the
// help, the manual page and completion.
#ifndef MARKORA_TOOL_COMMAND_PARSING_H
#define MARKORA_TOOL_COMMAND_PARSING_H

#include "command_line.h"
#include "out_of_memory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace markora_tool {

using Arguments = std::vector<std::string>;

struct Option {
  std::string name;             // "--count"
  std::string value_name = {};  // "N"; empty for a flag
  std::string help = {};
  std::vector<std::string> excludes = {};  // the options it cannot be given with
  bool required = false;
  std::vector<std::string> values = {};  // what completion offers for its value
};

struct Operand {
  std::string name;  // "TYPE"
  std::string help = {};
  bool required = false;
  bool file_name = false;                // names a file, or - for standard input: never empty
  std::vector<std::string> values = {};  // what completion offers for it
};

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

struct Command;
using CommandBody = void (*)(const Command& command, const Parsed& parsed,
                             const ToolStreams& streams);

struct Command {
  std::string_view name = {};  // "decode"; "Box" for encode's types: a static text
  std::string path = {};       // "markora decode", which messages start with
  std::string title = {};      // what the help says first
  Arguments usage = {};        // made of the operands and required options where empty
  std::vector<Operand> operands = {};
  std::vector<Option> options = {};
  std::string summary = {};  // the line of the tool's list of commands, where not the title
  std::string listing = {};  // "Commands", "Types": what entries lists
  std::vector<std::pair<std::string, std::string>> entries = {};
  Arguments notes = {};  // the paragraphs after the options
  std::string exit_codes = {};
  bool reads_extras = false;  // the body reads the operands past those declared
  CommandBody run = nullptr;
};

// ---- The table (command_table.cpp) ----

extern const Option kForceInput, kForceOutput, kMaxLength, kCount, kSkip, kResyncRun, kHex,
    kAnnotate, kJson, kKeepGoing, kPageOutput, kEncodeOutput, kEncodeJson;

// The tool itself: markora [--help | --version | COMMAND ...].
Command toolCommand();
// Every command, in the order help lists them.
std::vector<Command> toolCommands();
std::optional<Command> commandNamed(std::string_view name);
// encode TYPE: the type's fields as options; nothing where no type has that name.
std::optional<Command> encodeCommandFor(std::string_view type);

// ---- The parser (command_parsing.cpp) ----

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

// ---- What is written from the table (command_help.cpp, completion.cpp) ----

void writeHelp(std::ostream& out, const Command& command);
// markora(1) in roff: the tool, then every command and every encode TYPE.
void writeManualPage(std::ostream& out);
// markora names --complete WORD...: the words that may take the place of the last WORD.
void writeCompletions(const Arguments& words, std::ostream& out);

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

// The bodies, each given its row of the table and what the parser found.
void encodeBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);
void decodeBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);
void diffBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);
void viewBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);
void namesBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_COMMAND_PARSING_H
