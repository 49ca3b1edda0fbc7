# One way to set up every target of this project: the same standard, warnings, sanitizers and
# path mapping for the libraries, the tests and the tools alike.

include(GenerateExportHeader)
include(GNUInstallDirs)

set(MARKORA_SANITIZERS "" CACHE STRING
  "Sanitizers for markora's own targets, as a list for -fsanitize= (e.g. address;undefined)")
# Sanitizers asked for are on, or the configure fails: a program built with them must link
# against their runtime.
if(MARKORA_SANITIZERS)
  include(CheckCXXSourceCompiles)
  list(JOIN MARKORA_SANITIZERS "," sanitizers)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=${sanitizers}")
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=${sanitizers}")
  # A result of its own for each list, which the cache keeps.
  string(MAKE_C_IDENTIFIER "MARKORA_LINKS_WITH_${sanitizers}" links)
  check_cxx_source_compiles("int main() { return 0; }" ${links})
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT ${links})
    message(FATAL_ERROR "markora: ${CMAKE_CXX_COMPILER} links no program with "
      "-fsanitize=${sanitizers}; install the sanitizers' runtime (with g++: libasan8, libubsan1, "
      "libtsan2; with clang: libclang-rt-14-dev)")
  endif()
endif()
option(MARKORA_FUZZING
  "Build the fuzz targets as libFuzzer programs and instrument the libraries for them (clang)"
  OFF)

# Compile options shared by every target that is markora's own code.
function(markora_configure_target target)
  target_compile_features(${target} PRIVATE cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)

  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
      -Wconversion -Wsign-conversion -Wformat=2 -Wimplicit-fallthrough)
    if(MARKORA_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
    # __FILE__ reaches the diagnostic log, and debug information names sources: both carry
    # paths relative to the source tree, never those of the building machine. So do the
    # generated headers and the compiler's working directory, relative to the build tree;
    # the last matching map wins, so it wins where the build tree lies in the source tree.
    target_compile_options(${target} PRIVATE
      "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
      "-ffile-prefix-map=${PROJECT_BINARY_DIR}=."
      "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
    if(MARKORA_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  endif()

  # Debug builds check the standard library's preconditions, an index out of range among them,
  # so that such a fault fails the plain debug leg too, not only the sanitizers'. The checks
  # change no layout: code built with them mixes with code built without.
  target_compile_definitions(${target} PRIVATE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)

  if(MINGW)
    # The same sources give the same DLL or EXE: no link time in its header.
    target_link_options(${target} PRIVATE "LINKER:--no-insert-timestamp")
  endif()

  if(MARKORA_SANITIZERS)
    list(JOIN MARKORA_SANITIZERS "," sanitizers)
    target_compile_options(${target} PRIVATE
      "-fsanitize=${sanitizers}" -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE "-fsanitize=${sanitizers}")
  endif()
endfunction()

# A shared library of this project: alias markora::<name>, hidden symbols with an export macro
# in <include_dir>/<name>_export.h, headers from include_dir in the build and the install.
function(markora_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "INCLUDE_DIR;EXPORT_MACRO" "SOURCES")
  add_library(${name} SHARED ${arg_SOURCES})
  add_library(markora::${name} ALIAS ${name})
  markora_configure_target(${name})
  if(MARKORA_FUZZING)
    # Coverage reaches into the libraries, so the fuzzers are guided by what they decode too.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()

  set(generated_include "${CMAKE_CURRENT_BINARY_DIR}/include")
  generate_export_header(${name}
    EXPORT_MACRO_NAME ${arg_EXPORT_MACRO}
    EXPORT_FILE_NAME "${generated_include}/${name}/${name}_export.h")

  target_include_directories(${name} PUBLIC
    "$<BUILD_INTERFACE:${arg_INCLUDE_DIR}>"
    "$<BUILD_INTERFACE:${generated_include}>"
    "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  # The libraries are C++17 whatever standard the rest of a build uses (CMAKE_CXX_STANDARD);
  # their headers are for programs of C++17 and later.
  target_compile_features(${name} PUBLIC cxx_std_17)
  set_target_properties(${name} PROPERTIES
    CXX_STANDARD 17
    CXX_STANDARD_REQUIRED ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  if(WIN32)
    # Windows programs load markora.dll, not libmarkora.dll; the import library is
    # markora.dll.a, which -lmarkora still finds.
    set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "")
  elseif(NOT APPLE)
    # Installed, each library finds the others beside it, wherever the tree was moved, and
    # the platform's libraries where a system build found them.
    set(rpath "$ORIGIN" ${MARKORA_PLATFORM_RPATH})
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "${rpath}")
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
      # A library's calls to its own exported functions bind inside it, as they do in a DLL,
      # instead of going through the PLT to a definition another object could interpose; the
      # compiler may then inline them too. Only functions: data, such as the typeinfo that
      # exceptions are caught by, stays shared, and so do functions defined elsewhere, such
      # as a program's own operator new.
      target_compile_options(${name} PRIVATE -fno-semantic-interposition)
      target_link_options(${name} PRIVATE "LINKER:-Bsymbolic-functions")
    endif()
  endif()
  # For the install rules: the public headers, and the export header generated beside them.
  set_target_properties(${name} PROPERTIES
    MARKORA_PUBLIC_HEADER_DIR "${arg_INCLUDE_DIR}"
    MARKORA_EXPORT_HEADER "${generated_include}/${name}/${name}_export.h")
endfunction()
