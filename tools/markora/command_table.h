// The table of the command line: each command described once, its operands and its options
// with their value names, help and exclusions, and the body that runs it. The parser
// (command_parsing.h), the help and the manual page (command_help.h) and completion
// (completion.h) all read it.
#ifndef MARKORA_TOOL_COMMAND_TABLE_H
#define MARKORA_TOOL_COMMAND_TABLE_H

#include "command_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace markora_tool {

using Arguments = std::vector<std::string>;

// An option's FILE names a file, - for standard output.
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

struct Command;
struct Parsed;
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

extern const Option kForceInput, kForceOutput, kMaxLength, kCount, kSkip, kResyncRun, kHex,
    kAnnotate, kJson, kKeepGoing, kPageOutput, kEncodeOutput, kEncodeJson, kContext, kDiffJson,
    kMaxEdits;

// "1.0.0", which --version and the manual page give.
extern const char* const kToolVersion;
// The tool itself: markora [--help | --version | COMMAND ...].
Command toolCommand();
// Every command, in the order help lists them.
std::vector<Command> toolCommands();
std::vector<std::string> commandNames();
std::optional<Command> commandNamed(std::string_view name);
// What the tool takes before a command.
extern const std::vector<std::string> kToolOptions;
// encode TYPE: the type's fields as options; nothing where no type has that name.
std::optional<Command> encodeCommandFor(std::string_view type);

// The bodies, each given its row of the table and what the parser found.
void encodeBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);
void decodeBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);
void diffBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);
void viewBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);
void namesBody(const Command& command, const Parsed& parsed, const ToolStreams& streams);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_COMMAND_TABLE_H
