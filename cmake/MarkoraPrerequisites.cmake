# What a missing prerequisite leaves out of the build, said by name. The end of the configure
# lists every test left out and what to install to bring it; with MARKORA_REQUIRE_ALL_TESTS
# (an option, or an environment variable of that name, which .ci/run sets) each is an error.

option(MARKORA_REQUIRE_ALL_TESTS
  "Fail the configure where a prerequisite of a test is missing, instead of leaving the test out"
  OFF)
if("$ENV{MARKORA_REQUIRE_ALL_TESTS}")
  set(MARKORA_REQUIRE_ALL_TESTS ON)
endif()

# markora_missing(<what is left out> NEEDS <what> INSTALL <Debian packages or a step>
#                 [REQUIRED])
# REQUIRED: what was asked for cannot be built at all without it, so the configure fails in
# every build.
function(markora_missing left_out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "REQUIRED" "NEEDS;INSTALL" "")
  set(line "${left_out}: needs ${arg_NEEDS} (${arg_INSTALL})")
  if(arg_REQUIRED)
    message(FATAL_ERROR "markora: ${line}")
  elseif(MARKORA_REQUIRE_ALL_TESTS)
    message(FATAL_ERROR "markora: ${line}; MARKORA_REQUIRE_ALL_TESTS is set, so nothing is "
      "left out")
  endif()
  set_property(GLOBAL APPEND PROPERTY MARKORA_LEFT_OUT "${line}")
endfunction()

# Called once, last: the list of what this build leaves out.
function(markora_report_left_out)
  get_property(lines GLOBAL PROPERTY MARKORA_LEFT_OUT)
  if(lines)
    list(JOIN lines "\n  " text)
    message(WARNING "markora: this build leaves out\n  ${text}\n"
      "-DMARKORA_REQUIRE_ALL_TESTS=ON makes each of these an error.")
  endif()
endfunction()
