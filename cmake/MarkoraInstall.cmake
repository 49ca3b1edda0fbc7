# Install rules: each library of this project installs as a CMake package of its own,
# find_package(<name> CONFIG) giving <name>::<name>, with its headers and its generated export
# header. markora's package adds markora.pc and the aliases markora::tarnex and
# markora::hobrin of the libraries it is deployed beside.
#
# The stand-ins install as the packages tarnex and hobrin, as the maker's libraries would be
# installed, in a component of their own (markora_platform): an install prefix of markora, or
# the stand-ins alone (cmake --install <build> --component markora_platform), serves as the
# platform prefix of a MARKORA_PLATFORM=system build.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

# Installs the library target with its headers and its package files
# (<name>Config.cmake from config_template, <name>ConfigVersion.cmake, <name>Targets.cmake).
function(markora_install_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CONFIG_TEMPLATE;RUNTIME_COMPONENT;DEVELOPMENT_COMPONENT" "")
  set(package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/${target}")

  install(TARGETS ${target}
    EXPORT ${target}Targets
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${arg_RUNTIME_COMPONENT}
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT ${arg_RUNTIME_COMPONENT}
      NAMELINK_COMPONENT ${arg_DEVELOPMENT_COMPONENT}
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT ${arg_DEVELOPMENT_COMPONENT})

  get_target_property(header_dir ${target} MARKORA_PUBLIC_HEADER_DIR)
  get_target_property(export_header ${target} MARKORA_EXPORT_HEADER)
  get_filename_component(export_header_subdir "${export_header}" DIRECTORY)
  get_filename_component(export_header_subdir "${export_header_subdir}" NAME)
  install(DIRECTORY "${header_dir}/"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
    COMPONENT ${arg_DEVELOPMENT_COMPONENT}
    FILES_MATCHING PATTERN "*.h")
  install(FILES "${export_header}"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/${export_header_subdir}"
    COMPONENT ${arg_DEVELOPMENT_COMPONENT})

  install(EXPORT ${target}Targets
    NAMESPACE ${target}::
    DESTINATION "${package_dir}"
    COMPONENT ${arg_DEVELOPMENT_COMPONENT})

  # The template sees the package's name as @MARKORA_PACKAGE@.
  set(MARKORA_PACKAGE ${target})
  set(generated "${PROJECT_BINARY_DIR}/package/${target}")
  configure_package_config_file("${arg_CONFIG_TEMPLATE}" "${generated}/${target}Config.cmake"
    INSTALL_DESTINATION "${package_dir}")
  # A new major version may change the wire form or the API; the pointer size must match too,
  # which the helper checks.
  write_basic_package_version_file("${generated}/${target}ConfigVersion.cmake"
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
  install(FILES
      "${generated}/${target}Config.cmake"
      "${generated}/${target}ConfigVersion.cmake"
    DESTINATION "${package_dir}"
    COMPONENT ${arg_DEVELOPMENT_COMPONENT})
endfunction()

# markora itself: the library, its package and markora.pc.
function(markora_install_markora)
  markora_install_library(markora
    CONFIG_TEMPLATE "${PROJECT_SOURCE_DIR}/cmake/markoraConfig.cmake.in"
    RUNTIME_COMPONENT markora_runtime
    DEVELOPMENT_COMPONENT markora_development)

  # markora.pc names its directories relative to its own place (${pcfiledir}), so the installed
  # tree works wherever --prefix or DESTDIR put it.
  set(pc_install_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  if(IS_ABSOLUTE "${pc_install_dir}")
    set(MARKORA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH MARKORA_PC_PREFIX "/${pc_install_dir}" "/")
    string(REGEX REPLACE "/$" "" MARKORA_PC_PREFIX "\${pcfiledir}/${MARKORA_PC_PREFIX}")
  endif()
  foreach(kind LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
      set(MARKORA_PC_${kind} "${CMAKE_INSTALL_${kind}}")
    else()
      set(MARKORA_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
  endforeach()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/markora.pc.in"
    "${PROJECT_BINARY_DIR}/package/markora.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/package/markora.pc"
    DESTINATION "${pc_install_dir}"
    COMPONENT markora_development)

  if(MINGW)
    # A program loads the compiler's runtime DLLs beside markora's, so they ship with them.
    include(MarkoraWine)
    markora_mingw_runtime_dlls(runtime_dlls)
    install(FILES ${runtime_dlls}
      DESTINATION "${CMAKE_INSTALL_BINDIR}"
      COMPONENT markora_runtime)
  endif()

  # How to use the installed tree, at its top on Windows (where an SDK is unpacked and read),
  # with the documentation elsewhere.
  if(WIN32)
    set(usage_dir .)
  else()
    set(usage_dir "${CMAKE_INSTALL_DOCDIR}")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/USAGE.txt.in" "${PROJECT_BINARY_DIR}/package/USAGE.txt"
    @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/package/USAGE.txt" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
    DESTINATION "${usage_dir}"
    COMPONENT markora_development)
  # The licence goes with the libraries, a runtime-only install included.
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE"
    DESTINATION "${usage_dir}"
    COMPONENT markora_runtime)
  if(MINGW)
    # The cross build's own toolchain file: at the top of an unpacked SDK it also finds the
    # packages there, so a MinGW program builds against the SDK with this file alone.
    install(FILES "${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-w64-mingw32.cmake"
      DESTINATION .
      COMPONENT markora_development)
  endif()
endfunction()
