// markora names --complete WORD...: the words that may take the place of the last WORD, read
// from the table as the parser reads the words before it.
#ifndef MARKORA_TOOL_COMPLETION_H
#define MARKORA_TOOL_COMPLETION_H

#include "command_table.h"

#include <ostream>

namespace markora_tool {

void writeCompletions(const Arguments& words, std::ostream& out);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_COMPLETION_H
