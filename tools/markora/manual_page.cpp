/*
 * Turns the tool's plain help texts into a roff page by their layout alone: a prefix, an indent or
 * a trailing colon decides how a line is set. The texts come through the output_of callback, first
 * the general help and the version, then the help of each command but help itself, and under
 * encode that of each catalog type. A change to the help's indents or description column therefore
 * changes the page.
 */
#include "manual_page.h"

#include "command_parsing.h"

#include <markora_catalog/types.h>

#include <cstddef>
#include <ostream>
#include <sstream>

namespace markora_tool {
namespace {

// The help's layout: an entry's name in the first 30 columns, its description after.
constexpr std::size_t kDescriptionColumn = 30;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Text as roff shows it: a backslash and a minus sign as typed, no line taken for a request.
std::string escaped(const std::string& text) {
  // A leading dot or apostrophe would make the line a request, so a zero-width \& goes before it.
  // Only the start of text is tested: pass one line at a time.
  std::string out = !text.empty() && (text[0] == '.' || text[0] == '\'') ? "\\&" : "";
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// One help text: its usage lines unfilled, each entry of a list a tagged paragraph, the rest
// paragraphs.
void writeHelp(std::ostream& out, const std::string& help, bool with_usage) {
  bool in_usage = false;
  for (const std::string& line : linesOf(help)) {
    // A further usage line is indented by seven spaces, the width of "Usage: ". It is tested first
    // because it would also pass for a list entry below.
    const bool usage_line = line.rfind("Usage: ", 0) == 0 ||
                            (in_usage && line.rfind("       ", 0) == 0);
    if (in_usage && !usage_line) {
      out << (with_usage ? ".fi\n" : "");
      in_usage = false;
    }
    if (usage_line) {
      if (!in_usage && with_usage) {
        out << ".PP\n\\fBUsage:\\fR\n.nf\n";
      }
      in_usage = true;
      if (!with_usage) {
        continue;
      }
      out << escaped(trimmed(line.substr(line.rfind("Usage: ", 0) == 0 ? 7 : 0))) << '\n';
    } else if (line.empty()) {
      continue;
    } else if (line.rfind(std::string(kDescriptionColumn, ' '), 0) == 0) {
      // More of the description above. Tested before the two-space indent, which such a line has
      // too.
      out << escaped(trimmed(line)) << '\n';
    } else if (line.rfind("  ", 0) == 0) {
      // A name that reaches the 30th column leaves no space at index 29: the whole line is then
      // the tag, and its description comes from the deeper-indented lines that follow.
      const bool split = line.size() > kDescriptionColumn && line[kDescriptionColumn - 1] == ' ';
      out << ".TP\n\\fB"
          << escaped(trimmed(line.substr(0, split ? kDescriptionColumn : line.size())))
          << "\\fR\n";
      if (split) {
        out << escaped(trimmed(line.substr(kDescriptionColumn))) << '\n';
      }
    } else if (line.back() == ':') {
      out << ".PP\n\\fB" << escaped(line) << "\\fR\n";
    } else {
      out << ".PP\n" << escaped(line) << '\n';
    }
  }
  // A help that ends with its usage has no later line to close the unfilled block.
  if (in_usage && with_usage) {
    out << ".fi\n";
  }
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

void writeManualPage(
    std::ostream& out,
    const std::function<std::string(const std::vector<std::string>&)>& output_of) {
  const std::string help = output_of({"--help"});
  const std::string version = trimmed(firstLine(output_of({"--version"})));
  out << ".\\\" Made by markora help --roff from the tool's own help.\n"
      << ".TH MARKORA 1 \"\" \"" << escaped(version) << "\" \"User Commands\"\n"
      << ".SH NAME\nmarkora \\- " << escaped(firstLine(help)) << '\n'
      << ".SH SYNOPSIS\n";
  bool usage = false;
  for (const std::string& line : linesOf(help)) {
    if (line.rfind("Usage: ", 0) == 0 || (usage && line.rfind("       ", 0) == 0)) {
      // Without .br, roff would fill the usage lines into one paragraph.
      out << (usage ? ".br\n" : "") << escaped(trimmed(line.substr(usage ? 0 : 7))) << '\n';
      usage = true;
    } else if (usage) {
      break;
    }
  }
  out << ".SH DESCRIPTION\n";
  // The summary line already stands under NAME and the usage under SYNOPSIS, so both are left out
  // here.
  writeHelp(out, help.substr(help.find('\n') + 1), false);
  out << ".SH COMMANDS\n";
  for (const Command& command : toolCommands()) {
    if (std::string(command.name) == "help") {
      continue;
    }
    out << ".SS \"markora " << escaped(command.name) << "\"\n";
    writeHelp(out, output_of({command.name, "--help"}), true);
    if (std::string(command.name) == "encode") {
      markora_catalog::forEachType([&](auto tag) {
        const std::string type(markora_catalog::nameOf<typename decltype(tag)::type>());
        out << ".SS \"markora encode " << type << "\"\n";
        writeHelp(out, output_of({"encode", type, "--help"}), true);
      });
    }
  }
}

}  // namespace markora_tool
