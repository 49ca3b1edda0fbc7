// "did you mean" for a name typed a little wrong: a type, an option, an enumerator, a command.
#ifndef MARKORA_TOOL_SUGGESTION_H
#define MARKORA_TOOL_SUGGESTION_H

#include <string>
#include <string_view>
#include <vector>

namespace markora_tool {

// "; did you mean TextParams?" for the candidate nearest to typed, ignoring case, counting a
// swap of neighbours as one edit, where it is within a small distance for a name of typed's
// length; otherwise where none is, or two are equally near.
std::string didYouMean(std::string_view typed, const std::vector<std::string>& candidates,
                       const std::string& otherwise = "");

// "A, B or C".
std::string orList(const std::vector<std::string>& names);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_SUGGESTION_H
