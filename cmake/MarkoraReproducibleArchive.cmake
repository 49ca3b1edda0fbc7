# Run by cpack once it has made the SDK archive (CPACK_POST_BUILD_SCRIPTS): packs the archive
# again from the staged tree so that the same commit gives the same bytes, whatever the build
# folder, the time or the order in which the file system lists the staged files. Every entry
# has the commit's time (SOURCE_DATE_EPOCH, or the time of HEAD's commit), the files come in
# sorted order, with no directory entries, each 0644, or 0755 where it is executable.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CPACK_MARKORA_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result ERROR_QUIET)
  endif()
  if(NOT Git_FOUND OR NOT result EQUAL 0)
    message(STATUS "markora: no SOURCE_DATE_EPOCH and no git commit, so the archive keeps its file times")
    return()
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "markora: SOURCE_DATE_EPOCH is a number of seconds, not '${epoch}'")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")

foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${archive}" NAME)
  if(name MATCHES "\\.zip$")
    set(format zip)
    set(flags cf)
  elseif(name MATCHES "\\.tar\\.gz$")
    set(format gnutar)
    set(flags czf)
  else()
    continue()
  endif()
  string(REGEX REPLACE "\\.(zip|tar\\.gz)$" "" top "${name}")
  set(staged "${CPACK_TOPLEVEL_DIRECTORY}")
  if(NOT IS_DIRECTORY "${staged}/${top}")
    message(FATAL_ERROR "markora: no staged tree ${staged}/${top} to pack ${name} from")
  endif()

  file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${staged}" "${staged}/${top}/*")
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(NOT IS_SYMLINK "${staged}/${entry}")
      execute_process(COMMAND test -x "${staged}/${entry}" RESULT_VARIABLE not_executable)
      if(not_executable EQUAL 0)
        file(CHMOD "${staged}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
          GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      else()
        file(CHMOD "${staged}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      endif()
    endif()
  endforeach()
  list(JOIN entries "\n" listing)
  file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/${top}.entries" "${listing}\n")
  file(REMOVE "${archive}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar ${flags} "${archive}" "--format=${format}"
      "--files-from=${CPACK_TOPLEVEL_DIRECTORY}/${top}.entries"
    WORKING_DIRECTORY "${staged}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "markora: could not pack ${name} again")
  endif()
endforeach()
