# Run as cmake -P at build time: page.html with page.css and page.js put in its <style> and
# <script>, cut at its two placeholders, becomes a C++ source of three pieces. The title goes
# between the first two, the regions' JSON between the last two.
#   cmake -DPAGE_DIR=<dir of the page> -DOUTPUT=<generated .cpp> -P embed_page.cmake

file(READ "${PAGE_DIR}/page.html" html)
file(READ "${PAGE_DIR}/page.css" css)
file(READ "${PAGE_DIR}/page.js" js)

# Inlined, the style or script would end its element early.
string(TOLOWER "${css}" lower_css)
string(TOLOWER "${js}" lower_js)
if(lower_css MATCHES "</style" OR lower_js MATCHES "</script")
  message(FATAL_ERROR "page.css or page.js holds the end tag of its own element")
endif()

string(REPLACE "@PAGE_CSS@" "${css}" html "${html}")
string(REPLACE "@PAGE_JS@" "${js}" html "${html}")

set(delimiter "markora_page")
string(FIND "${html}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the page holds )${delimiter}\", the end of its C++ literal")
endif()

# Each placeholder once, the title first. The pieces stay in variables of their own: a list
# would split them at every semicolon.
set(rest "${html}")
set(index 0)
foreach(placeholder IN ITEMS "@TITLE@" "@REGIONS@")
  string(FIND "${rest}" "${placeholder}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page.html has no ${placeholder} where expected")
  endif()
  string(SUBSTRING "${rest}" 0 ${at} piece${index})
  string(LENGTH "${placeholder}" skip)
  math(EXPR after "${at} + ${skip}")
  string(SUBSTRING "${rest}" ${after} -1 rest)
  math(EXPR index "${index} + 1")
endforeach()
foreach(placeholder IN ITEMS "@TITLE@" "@REGIONS@")
  string(FIND "${rest}" "${placeholder}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "page.html has ${placeholder} more than once, or out of order")
  endif()
endforeach()

set(source "// Generated from tools/markora/view/ by embed_page.cmake: edit those files instead.\n")
string(APPEND source "#include \"capture_page_template.h\"\n\n")
string(APPEND source "namespace markora_tool::page_template {\n\n")
string(APPEND source "const std::string_view kBeforeTitle = R\"${delimiter}(${piece0})${delimiter}\";\n")
string(APPEND source "const std::string_view kBeforeRegions = R\"${delimiter}(${piece1})${delimiter}\";\n")
string(APPEND source "const std::string_view kAfterRegions = R\"${delimiter}(${rest})${delimiter}\";\n")
string(APPEND source "\n}  // namespace markora_tool::page_template\n")

# Left alone when unchanged, so that nothing rebuilds for nothing.
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
