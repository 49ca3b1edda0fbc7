# Installs the libraries with their headers, and the package files through which other
# projects find them: markoraConfig.cmake (find_package(markora CONFIG)) and markora.pc.
#
# The stand-ins are installed and exported beside the library, since markora's headers and
# import libraries refer to theirs.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(MARKORA_INSTALLED_TARGETS markora tarnex hobrin)
set(MARKORA_CMAKE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/markora")

install(TARGETS ${MARKORA_INSTALLED_TARGETS}
  EXPORT markoraTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT markora_runtime
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT markora_runtime
    NAMELINK_COMPONENT markora_development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT markora_development)

foreach(target IN LISTS MARKORA_INSTALLED_TARGETS)
  get_target_property(header_dir ${target} MARKORA_PUBLIC_HEADER_DIR)
  get_target_property(export_header ${target} MARKORA_EXPORT_HEADER)
  get_filename_component(export_header_subdir "${export_header}" DIRECTORY)
  get_filename_component(export_header_subdir "${export_header_subdir}" NAME)
  install(DIRECTORY "${header_dir}/"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
    COMPONENT markora_development
    FILES_MATCHING PATTERN "*.h")
  install(FILES "${export_header}"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/${export_header_subdir}"
    COMPONENT markora_development)
endforeach()

install(EXPORT markoraTargets
  NAMESPACE markora::
  DESTINATION "${MARKORA_CMAKE_INSTALL_DIR}"
  COMPONENT markora_development)

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/markoraConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/markoraConfig.cmake"
  INSTALL_DESTINATION "${MARKORA_CMAKE_INSTALL_DIR}")
# A new major version may change the wire form or the API; the pointer size must match too,
# which the helper checks.
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/markoraConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES
    "${PROJECT_BINARY_DIR}/markoraConfig.cmake"
    "${PROJECT_BINARY_DIR}/markoraConfigVersion.cmake"
  DESTINATION "${MARKORA_CMAKE_INSTALL_DIR}"
  COMPONENT markora_development)

# markora.pc names its directories relative to its own place (${pcfiledir}), so the installed
# tree works wherever --prefix or DESTDIR put it.
function(markora_pc_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
set(MARKORA_PC_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${MARKORA_PC_INSTALL_DIR}")
  set(MARKORA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH MARKORA_PC_PREFIX "/${MARKORA_PC_INSTALL_DIR}" "/")
  string(REGEX REPLACE "/$" "" MARKORA_PC_PREFIX "\${pcfiledir}/${MARKORA_PC_PREFIX}")
endif()
markora_pc_dir(MARKORA_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
markora_pc_dir(MARKORA_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/markora.pc.in" "${PROJECT_BINARY_DIR}/markora.pc"
  @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/markora.pc"
  DESTINATION "${MARKORA_PC_INSTALL_DIR}"
  COMPONENT markora_development)
