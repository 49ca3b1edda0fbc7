# The SDK archive: cpack in a build tree packs what its install holds, for 32-bit Windows as
# markora-<version>-win32.zip, elsewhere as markora-<version>-<system>-<processor>.tar.gz.
# tests/consumers unpacks it and builds and runs a program of another project against it.

set(CPACK_PACKAGE_NAME markora)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_PACKAGE_FILE_NAME "markora-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
# Every component in the one archive; no source package.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/sdk")
set(CPACK_VERBATIM_VARIABLES ON)
# The same commit gives the same archive.
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/MarkoraReproducibleArchive.cmake")
set(CPACK_MARKORA_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
include(CPack)
