// markora(1): the manual page, made at build time of the tool's own help so that it cannot
// tell another story.
#ifndef MARKORA_TOOL_MANUAL_PAGE_H
#define MARKORA_TOOL_MANUAL_PAGE_H

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace markora_tool {

// Writes the page in roff; output_of gives what the tool writes for the words after its name
// ({"encode", "Box", "--help"}).
void writeManualPage(
    std::ostream& out,
    const std::function<std::string(const std::vector<std::string>&)>& output_of);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_MANUAL_PAGE_H
