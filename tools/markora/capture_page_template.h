// The page's HTML with its style and script, cut where the title and the regions go. Defined
// in a source generated from view/ at build time.
#ifndef MARKORA_TOOL_CAPTURE_PAGE_TEMPLATE_H
#define MARKORA_TOOL_CAPTURE_PAGE_TEMPLATE_H

#include <string_view>

namespace markora_tool::page_template {

extern const std::string_view kBeforeTitle;
extern const std::string_view kBeforeRegions;
extern const std::string_view kAfterRegions;

}  // namespace markora_tool::page_template

#endif  // MARKORA_TOOL_CAPTURE_PAGE_TEMPLATE_H
