// The help of a command and the manual page, markora(1), both written from the table.
#ifndef MARKORA_TOOL_COMMAND_HELP_H
#define MARKORA_TOOL_COMMAND_HELP_H

#include "command_table.h"

#include <ostream>

namespace markora_tool {

void writeHelp(std::ostream& out, const Command& command);
// markora(1) in roff: the tool, then every command and every encode TYPE.
void writeManualPage(std::ostream& out);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_COMMAND_HELP_H
