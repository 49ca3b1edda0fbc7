// The help of each command and the manual page, both written from the table's rows: the same
// sections, as text for a terminal and as roff for man.
#include "command_help.h"

#include "command_parsing.h"
#include "suggestion.h"

#include <markora_catalog/types.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace markora_tool {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// One titled block of the help; both writers lay out the same list of them.
struct Section {
  std::string title;
  Entries entries;
};

// ", not with --annotate or --json": the options either names as excluded.
std::string exclusions(const Command& command, const Option& option) {
  std::vector<std::string> names = option.excludes;
  // An exclusion is declared on one option of the pair, so the other's is found by looking through
  // the command's options: --hex names --json, and the help of --json still shows --hex. Declared
  // on both, it would be listed twice.
  for (const Option& other : command.options) {
    if (std::find(other.excludes.begin(), other.excludes.end(), option.name) !=
        other.excludes.end()) {
      names.push_back(other.name);
    }
  }
  return names.empty() ? std::string() : "; not with " + orList(names);
}

std::vector<Section> sectionsOf(const Command& command) {
  std::vector<Section> sections;
  if (!command.operands.empty()) {
    sections.push_back({"Operands", {}});
    for (const Operand& operand : command.operands) {
      sections.back().entries.emplace_back(operand.name, operand.help);
    }
  }
  // The parser knows -h and --help without the table, so their entry is added here, and the
  // section is there even for a command with no options.
  sections.push_back({"Options", {{"-h,--help", "Print this help message and exit"}}});
  for (const Option& option : command.options) {
    sections.back().entries.emplace_back(
        option.name + (option.value_name.empty() ? "" : " " + option.value_name),
        option.help + exclusions(command, option) + (option.required ? " (required)" : ""));
  }
  if (!command.entries.empty()) {
    sections.push_back({command.listing, command.entries});
  }
  return sections;
}

// A row without usage lines gets one made from its operands and required options; encode and the
// tool itself bring their own.
Arguments usageOf(const Command& command) {
  return command.usage.empty() ? Arguments{usageLine(command)} : command.usage;
}

Arguments paragraphsOf(const Command& command) {
  Arguments paragraphs = command.notes;
  paragraphs.push_back(command.exit_codes);
  return paragraphs;
}

// Text as roff shows it: a backslash and a minus sign as typed, no line taken for a request.
std::string roff(const std::string& text) {
  // roff takes a line that starts with a dot or an apostrophe as a request; the zero-width \&
  // before it prevents that. Only the first character is looked at, so the text has to be a single
  // line. ".5-x" becomes "\&.5\-x".
  std::string out = !text.empty() && (text[0] == '.' || text[0] == '\'') ? "\\&" : "";
  for (const char c : text) {
    out += c == '\\' ? "\\e" : c == '-' ? "\\-" : std::string(1, c);
  }
  return out;
}

void writeRoffSections(std::ostream& out, const Command& command) {
  for (const Section& section : sectionsOf(command)) {
    out << ".PP\n\\fB" << section.title << ":\\fR\n";
    for (const auto& [term, text] : section.entries) {
      // .TP takes the line after it as the term and what follows as the indented text, so the term
      // has to stay on a line of its own.
      out << ".TP\n\\fB" << roff(term) << "\\fR\n" << roff(text) << '\n';
    }
  }
  for (const std::string& paragraph : paragraphsOf(command)) {
    out << ".PP\n" << roff(paragraph) << '\n';
  }
}

void writeRoffCommand(std::ostream& out, const Command& command) {
  out << ".SS \"" << roff(command.path) << "\"\n.PP\n"
      << roff(command.title) << '\n'
      << ".PP\n\\fBUsage:\\fR\n.nf\n";
  for (const std::string& line : usageOf(command)) {
    out << roff(line) << '\n';
  }
  out << ".fi\n";
  writeRoffSections(out, command);
}

}  // namespace

void writeHelp(std::ostream& out, const Command& command) {
  // The layout of the help: an entry's term in the first 30 columns, its text after.
  constexpr std::size_t kTextColumn = 30;
  out << command.title << '\n';
  const Arguments usage = usageOf(command);
  for (std::size_t i = 0; i < usage.size(); ++i) {
    out << (i == 0 ? "Usage: " : "       ") << usage[i] << '\n';
  }
  for (const Section& section : sectionsOf(command)) {
    out << '\n' << section.title << ":\n";
    for (const auto& [term, text] : section.entries) {
      // With its two spaces of indent, a term of 27 characters fills 29 columns and still leaves a
      // space before the text; one of 28 fills all 30 and puts the text on the next line.
      const std::string entry = "  " + term;
      out << (entry.size() < kTextColumn ? entry + std::string(kTextColumn - entry.size(), ' ')
                                         : entry + "\n" + std::string(kTextColumn, ' '))
          << text << '\n';
    }
  }
  for (const std::string& paragraph : paragraphsOf(command)) {
    out << '\n' << paragraph << '\n';
  }
}

void writeManualPage(std::ostream& out) {
  const Command tool = toolCommand();
  out << ".\\\" Made by markora help --roff from the tool's own table of commands.\n"
      << ".TH MARKORA 1 \"\" \"markora " << kToolVersion << "\" \"User Commands\"\n"
      << ".SH NAME\nmarkora \\- " << roff(tool.title) << "\n.SH SYNOPSIS\n";
  const Arguments usage = usageOf(tool);
  for (std::size_t i = 0; i < usage.size(); ++i) {
    // The synopsis is filled text, so .br keeps the second and later forms from being joined to
    // the first.
    out << (i == 0 ? "" : ".br\n") << roff(usage[i]) << '\n';
  }
  out << ".SH DESCRIPTION\n";
  writeRoffSections(out, tool);
  out << ".SH COMMANDS\n";
  for (const Command& command : toolCommands()) {
    // The row of help carries the tool's own path and an empty title; the tool's help is already
    // in the description above.
    if (command.name == "help") {
      continue;
    }
    writeRoffCommand(out, command);
    if (command.name == "encode") {
      markora_catalog::forEachType([&](auto tag) {
        writeRoffCommand(
            out, *encodeCommandFor(markora_catalog::nameOf<typename decltype(tag)::type>()));
      });
    }
  }
}

}  // namespace markora_tool
