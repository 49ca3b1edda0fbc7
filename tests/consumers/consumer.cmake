# The program each consumer project builds, consumer.cpp, against markora::markora, with strict
# warnings that markora's headers must pass. On Windows it gets the DLLs it loads beside it, as
# a deployment puts them: from an installed package, every DLL beside markora.dll (the compiler's
# runtime DLLs among them); built from source, the project's DLLs and the compiler's runtime.

add_executable(consumer "${CMAKE_CURRENT_LIST_DIR}/consumer.cpp")
target_link_libraries(consumer PRIVATE markora::markora)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(consumer PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Werror)
endif()

# Off, the program finds its DLLs on a search path (WINEPATH under wine).
option(MARKORA_COPY_DLLS "Copy the DLLs the consumer loads beside it" ON)
if(WIN32 AND MARKORA_COPY_DLLS)
  get_target_property(imported markora::markora IMPORTED)
  if(imported)
    get_target_property(markora_dll markora::markora LOCATION)
    get_filename_component(dll_dir "${markora_dll}" DIRECTORY)
    file(GLOB dlls "${dll_dir}/*.dll")
  else()
    set(dlls $<TARGET_RUNTIME_DLLS:consumer>)
    if(MINGW)
      foreach(name libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" "-print-file-name=${name}"
          OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND dlls "${dll}")
      endforeach()
    endif()
  endif()
  add_custom_command(TARGET consumer POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${dlls} $<TARGET_FILE_DIR:consumer>
    COMMAND_EXPAND_LISTS
    VERBATIM)
endif()
