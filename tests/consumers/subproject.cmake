# What a project that builds markora inside its own build gets: the libraries under their
# markora:: names, and nothing of markora's own build (its tests, tool, benchmarks, install
# rules or warnings as errors), even where the parent tests its own code (BUILD_TESTING).

foreach(target IN ITEMS markora::markora markora::tarnex markora::hobrin)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "markora gives a parent project no ${target}")
  endif()
endforeach()
foreach(target IN ITEMS markora_tests platform_tests markora_cli markora_tool_core markora_catalog
                        markora_bench markora_fuzz_corpus box_example sender receiver quick_start)
  if(TARGET ${target})
    message(FATAL_ERROR "markora builds ${target} inside another project")
  endif()
endforeach()
foreach(option IN ITEMS MARKORA_BUILD_TESTS MARKORA_BUILD_TOOL MARKORA_BUILD_BENCHMARKS
                        MARKORA_INSTALL MARKORA_WARNINGS_AS_ERRORS)
  if(${option})
    message(FATAL_ERROR "${option} is on inside another project")
  endif()
endforeach()
