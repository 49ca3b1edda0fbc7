// The table of the command line: every command, its operands and its options, each option
// shared by several commands declared once.
#include "command_table.h"

#include "capture_diff.h"
#include "decoder.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>

#ifndef MARKORA_TOOL_VERSION
#error "the build defines MARKORA_TOOL_VERSION"
#endif

namespace markora_tool {
namespace {

Operand typeOperand() {
  return {"TYPE", "the type of every value: " + catalog::typeNames(), true, false,
          catalog::typeNameList(false)};
}

Operand fileOperand(const char* name, const char* help, bool required) {
  return {name, help, required, true, {}};
}

// A null one leaves code 1 out: names gets "Exit codes: 0 done; 2 the command line is wrong; 3
// standard output cannot be written; 4 a fault of the tool." zero brings its own opening words, so
// that diff can say its codes are those of cmp.
std::string exitCodes(const std::string& zero, const char* one, const char* two,
                      const char* three) {
  return zero + (one != nullptr ? std::string("; 1 ") + one : std::string()) + "; 2 " + two +
         "; 3 " + three + "; 4 a fault of the tool.";
}

const char* const kDamaged = "the input ends inside a value or is damaged";
const char* const kWrong = "the command line is wrong";
const char* const kUnreadable = "a file or stream cannot be read or written";

// "Box: a rectangle of four doubles, min_x min_y max_x max_y": what the type is, then what
// encode takes for it.
template <typename T>
std::string typeSummary() {
  std::string text(catalog::summaryOf<T>());
  std::string names;
  // if constexpr leaves the other branch uninstantiated, so forEachField is not asked of an
  // enumeration, nor enumeratorNames of a type with fields.
  if constexpr (catalog::is_enumeration<T>) {
    for (const std::string& name : enumeratorNames<T>()) {
      names += " " + name;
    }
    return text + ", one of" + names + " or any 32-bit number";
  } else {
    catalog::forEachField<T>(
        [&](const auto& field) { names += " " + std::string(field.label); });
    return text + "," + names;
  }
}

// Where a value that starts with a dash goes, for the options this type has.
template <typename T>
std::string dashAdvice(const std::vector<FieldOption>& fields) {
  if constexpr (catalog::is_enumeration<T>) {
    return "A FILE that starts with a dash goes after an equals sign: --output=-x.";
  } else {
    // The examples are "-inf" and "-x" because the parser takes these for options, where a
    // negative number such as -5 passes as a value. The first field serves unless there is a TEXT
    // field, and the list must not be empty, as front() needs an element.
    std::string example = optionName(fields.front().label) + "=-inf";
    for (const FieldOption& field : fields) {
      if (field.value_name == "TEXT") {
        example = optionName(field.label) + "=-x";
        break;
      }
    }
    return "A value that starts with a dash goes after an equals sign: " + example + ".";
  }
}

// Two forms, since the value comes either from the command line or from JSON Lines; usageLine
// makes a single line and could not show both. An enumeration takes a bare VALUE in the first
// form, other types an option for each field.
Arguments encodeUsage(const std::string& type, bool enumeration) {
  const std::string options = " [--output FILE] [--force]";
  return {"markora encode " + type + (enumeration ? " VALUE" : " [--FIELD VALUE ...]") + options,
          "markora encode " + type + " --json [FILE]" + options};
}

std::string encodeExitCodes() {
  return exitCodes("Exit codes: 0 done", nullptr,
                   "the command line, or a line of the JSON input, is wrong", kUnreadable);
}

}  // namespace

const char* const kToolVersion = MARKORA_TOOL_VERSION;

// The options are objects with strings, built before main, and the functions below copy them. A
// static initializer in another file must not call those functions, as the options may not be
// built yet.
const Option kForceInput{"--force", "", "read the bytes also where they come from a terminal"};
// The same name as the option above, with another text. Options are found by name, so a row holds
// one of the two: the input's for decode, diff and view, the output's for encode.
const Option kForceOutput{"--force", "", "write the bytes also where they go to a terminal"};
const Option kMaxLength{"--max-length", "N",
                        "the most bytes a length prefix may say (default " +
                            std::to_string(kDefaultMaxLength) +
                            "); one that says more is damage"};
const Option kCount{"--count", "N", "stop after N values"};
const Option kSkip{"--skip", "N", "start at byte N of the input; offsets stay the input's"};
const Option kResyncRun{"--resync-run", "N",
                        "with --keep-going, where the 2048 bytes past damage hold no plausible "
                        "value, the values after a place to go on that weigh in (default " +
                            std::to_string(kDefaultResyncRun) + ", at most " +
                            std::to_string(kLongestResyncRun) + ", within 64 KiB)"};
// The exclusion is declared here alone: parseWords looks from both sides, and the help shows it at
// --annotate and --json too. Those two may be given together.
const Option kHex{"--hex", "", "print each value's bytes before it", {"--annotate", "--json"}};
const Option kAnnotate{"--annotate", "",
                       "print every field of each value on a line of its own: offset, bytes, "
                       "decoded value; with --json, each value's and each damaged range's "
                       "regions, which hold every byte once"};
const Option kJson{"--json", "",
                   "print each value as a JSON object on a line of its own (JSON Lines): type, "
                   "number, offset, size and fields; damage as an object of its own"};
// The sizes and weights in this text are literals, unlike the defaults of --max-length and
// --resync-run, which come from constants; a change to the resynchronisation has to be carried
// into the text by hand.
const Option kKeepGoing{
    "--keep-going", "",
    "past damage, go on at the best reading of the next 4096 bytes, from inside the value "
    "before the damage, as whole canonical values (presence bytes 00 or 01, lengths within "
    "--max-length) that are plausible (enumerators named, texts without controls, doubles of "
    "ordinary size), each worth 64, and bytes in none, each costing 1 (a value that would read "
    "as one up to the reading's next value, were a length prefix 1 to 3 more, is none of "
    "them); its values are read in turn and its bytes in none are damage (a heuristic: the "
    "wire form has no framing, and a Box or enumeration capture shows no shift at all); a "
    "value of 256 bytes or more whose first 512 read better as whole values is damage, and "
    "decoding goes on at them; a summary ends on standard error"};
const Option kContext{"--context", "N",
                      "print N values the same in both around each difference (default 0)"};
const Option kDiffJson{"--json", "",
                       "print each run of values removed, added or changed, and each damaged "
                       "range, as a JSON object on a line of its own (JSON Lines)"};
const Option kMaxEdits{"--max-edits", "N",
                       "past N values removed and added, compare by position instead (default " +
                           std::to_string(kDefaultMaxEdits) + ")"};
// The last value makes the option required: parseWords refuses a view without it, and usageLine
// shows it. FILE as the value's name also brings in the check for an empty file name.
const Option kPageOutput{
    "--output", "FILE", "write the page to FILE, made anew (-: standard output)", {}, true};
const Option kEncodeOutput{"--output", "FILE",
                           "write the bytes to FILE, made anew (-: standard output)"};
// It has no value name, so --json is a flag and the FILE after it is read as an operand;
// "--json=in.jsonl" is refused. The rows of encode's types set reads_extras for that operand.
const Option kEncodeJson{"--json", "",
                         "read the values from JSON Lines, one object a line as decode --json "
                         "writes them, from the FILE after --json (default, and -: standard "
                         "input)"};

// Builds the whole table anew at each call, so a caller may change or move from what it gets. The
// order of the rows is the order of the commands in the tool's help, the manual page and
// commandNames().
std::vector<Command> toolCommands() {
  const std::string general = exitCodes("Exit codes: 0 done", kDamaged, kWrong, kUnreadable);
  const Operand capture =
      fileOperand("FILE", "the wire bytes (default, and -: standard input)", false);
  // This row has no run: runCommand puts the row from encodeCommandFor in its place before the
  // words are parsed. What stands here serves the help of encode without a TYPE and the lists of
  // commands.
  Command encode{"encode", "markora encode",
                 "Write the wire form of one value: markora encode TYPE [--FIELD VALUE ...]"};
  encode.usage = encodeUsage("TYPE", false);
  encode.operands = {{"TYPE", "the type of the value, one of the types below", true, false,
                      catalog::typeNameList(false)}};
  encode.options = {kEncodeOutput, kForceOutput, kEncodeJson};
  encode.listing = "Types";
  catalog::forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    encode.entries.emplace_back(catalog::nameOf<T>(), typeSummary<T>());
  });
  encode.notes = {"The fields of each TYPE, as options: markora encode TYPE --help, or markora "
                  "help encode TYPE."};
  encode.exit_codes = encodeExitCodes();

  Command decode{"decode", "markora decode",
                 "Read wire values until the input ends; print each one's text form on a line"};
  decode.operands = {typeOperand(), capture};
  decode.options = {kHex,       kAnnotate, kJson,  kKeepGoing, kForceInput,
                    kResyncRun, kSkip,     kCount, kMaxLength};
  decode.exit_codes = general;
  decode.run = decodeBody;

  Command diff{"diff",
               "markora diff",
               "Compare two captures: their values lined up by the fewest removed and added, "
               "past damage in either; each run of values removed, added or changed, with the "
               "fields that differ and their offsets in each, and each damaged range where it "
               "falls",
               {},
               {typeOperand(), fileOperand("A", "the first capture (-: standard input)", true),
                fileOperand("B", "the second capture (-: standard input)", true)},
               {kDiffJson, kContext, kMaxEdits, kMaxLength, kForceInput}};
  diff.summary = "Compare two captures value by value: markora diff TYPE A B";
  // Code 1 is a result here, not a failure: the captures differ, or one is damaged. A capture that
  // cannot be read is 3.
  diff.exit_codes =
      exitCodes("Exit codes, as cmp gives them: 0 the captures hold the same values",
                "they differ, or either is damaged", kWrong,
                "a capture cannot be read, or the report written");
  diff.run = diffBody;

  Command view{"view",
               "markora view",
               "Make a page of a capture: its damage, a hex grid and a table of its fields, in "
               "one HTML file that loads nothing from outside",
               {},
               {typeOperand(), capture},
               {kPageOutput, kForceInput, kSkip, kMaxLength, kResyncRun}};
  view.summary = "Make a page of a capture: markora view TYPE [FILE] --output PAGE.html";
  view.exit_codes = general;
  view.run = viewBody;

  Command names{"names",
                "markora names",
                "List the enumerators of each enumeration with their numbers",
                {},
                {{"ENUM", "only this one: " + catalog::typeNames(true), false, false,
                  catalog::typeNameList(true)}}};
  names.exit_codes =
      exitCodes("Exit codes: 0 done", nullptr, kWrong, "standard output cannot be written");
  names.run = namesBody;

  // help's own help is the tool's: its row says what the parser and completion read.
  Command help{"help",
               "markora",
               "",
               {},
               {{"COMMAND", "", false, false, {"encode", "decode", "diff", "view", "names"}},
                {"TYPE", "", false, false, catalog::typeNameList(false)}}};
  // The COMMAND values of this row are written out because commandNames() calls this function and
  // would recurse without end; a new command has to be added there as well as to the list
  // returned. The row has no run, as runCommand hands help to helpCommand.
  help.summary = "Show the help of the tool, of a COMMAND, or of encode's TYPE: markora help "
                 "[COMMAND [TYPE]]";
  return {encode, decode, diff, view, names, help};
}

Command toolCommand() {
  // The tool itself in the form of a row, for the help and the manual page. runCommand reads
  // --help and --version on its own, so the option listed here only gives --version its line in
  // the text.
  Command tool{
      "",
      "markora",
      "Encodes, decodes and annotates values of the markora interface in their wire "
      "form, as programs exchange them.",
      {"markora COMMAND [ARGUMENTS ...]", "markora help [COMMAND [TYPE]]", "markora --version"},
      {},
      {{"--version", "", "Display program version information and exit"}}};
  tool.listing = "Commands";
  for (const Command& command : toolCommands()) {
    tool.entries.emplace_back(command.name,
                              command.summary.empty() ? command.title : command.summary);
  }
  tool.notes = {
      "Each command's operands and options: markora help COMMAND, or markora COMMAND "
      "--help. The fields of a TYPE: markora help encode TYPE. The manual page, markora(1), "
      "in roff: markora help --roff."};
  tool.exit_codes = exitCodes("Exit codes: 0 done", kDamaged, kWrong, kUnreadable) +
                    " diff has cmp's: markora help diff.";
  return tool;
}

// What an unknown option in the command's place is compared with for a suggestion. runCommand
// tests these words itself, so a new one has to be added there, here and in the options of
// toolCommand().
const std::vector<std::string> kToolOptions = {"--help", "--version"};

std::vector<std::string> commandNames() {
  std::vector<std::string> names;
  for (const Command& command : toolCommands()) {
    names.emplace_back(command.name);
  }
  return names;
}

std::optional<Command> commandNamed(std::string_view name) {
  for (Command& command : toolCommands()) {
    if (name == command.name) {
      // The table belongs to this call and lives until the loop ends, so its row can be moved out.
      return std::move(command);
    }
  }
  return std::nullopt;
}

std::optional<Command> encodeCommandFor(std::string_view type) {
  std::optional<Command> found;
  // The callback runs with the tag of the type that has this name. For any other name found stays
  // empty, which runCommand and helpCommand tell as an unknown type.
  catalog::visitTypeNamed(type, [&](auto tag) {
    using T = typename decltype(tag)::type;
    const std::string name(catalog::nameOf<T>());
    Command command{catalog::nameOf<T>(), "markora encode " + name,
                    name + ": " + typeSummary<T>(),
                    encodeUsage(name, catalog::is_enumeration<T>)};
    command.options = {kEncodeOutput, kForceOutput, kEncodeJson};
    const std::vector<FieldOption> fields = fieldOptionsOf<T>();
    if constexpr (catalog::is_enumeration<T>) {
      // VALUE is not marked as required, since with --json the values come from the input and the
      // parser has no rule that ties an operand to an option.
      command.operands = {
          {"VALUE", "a " + name + " name (markora names " + name + ") or any 32-bit number",
           false, false, enumeratorNames<T>()}};
    }
    // The fields come after the shared options, and none is required. optionNamed returns the
    // first match, so a field whose option were called --output, --force or --json would not be
    // reached.
    for (const FieldOption& field : fields) {
      command.options.push_back({optionName(field.label),
                                 field.value_name,
                                 field.description,
                                 {},
                                 false,
                                 field.values});
    }
    command.notes = {dashAdvice<T>(fields)};
    command.exit_codes = encodeExitCodes();
    // Lets the FILE after --json through: in "markora encode Box --json in.jsonl" the row has no
    // operands and in.jsonl is one, which parseWords would otherwise refuse as an unexpected
    // argument. The body gets every extra operand in the Parsed.
    command.reads_extras = true;
    command.run = encodeBody;
    found = std::move(command);
  });
  return found;
}

}  // namespace markora_tool
