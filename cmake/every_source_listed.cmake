# Every .cpp file of the source tree is in a target of this build, unless its
# name gives it to the other platform (x_win.cpp, x_win_test.cpp to Windows,
# x_posix.cpp, x_posix_test.cpp to Linux; the fuzz target is built on Linux
# only), and no target of this build holds a file of the other platform. A
# file left out of the lists, or named for the wrong platform, stops the
# configure here with its name. The tree is globbed for this check alone, with
# CONFIGURE_DEPENDS, so that a file added later reruns it.

# The source files, relative to the top of the tree, of the targets defined in
# `folder` and the folders below it.
function(listed_sources out folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  set(listed "")
  foreach(target IN LISTS targets)
    get_target_property(target_folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_folder} NORMALIZE)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      list(APPEND listed ${source})
    endforeach()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    listed_sources(below ${subfolder})
    list(APPEND listed ${below})
  endforeach()
  set(${out} ${listed} PARENT_SCOPE)
endfunction()

function(check_every_source_listed)
  if(WINDOWS_BUILD)
    set(other_platform "_posix(_test)?\\.cpp$|^tests/fuzz/")
  else()
    set(other_platform "_win(_test)?\\.cpp$")
  endif()
  file(GLOB_RECURSE tree RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/cadsim/*.cpp ${PROJECT_SOURCE_DIR}/common/*.cpp
       ${PROJECT_SOURCE_DIR}/demo/*.cpp ${PROJECT_SOURCE_DIR}/export/*.cpp ${PROJECT_SOURCE_DIR}/import/*.cpp
       ${PROJECT_SOURCE_DIR}/tests/*.cpp)
  listed_sources(listed ${PROJECT_SOURCE_DIR})
  set(unlisted "")
  set(misplaced "")
  foreach(source IN LISTS tree)
    list(FIND listed ${source} at)
    if(source MATCHES "${other_platform}")
      if(NOT at EQUAL -1)
        list(APPEND misplaced ${source})
      endif()
    elseif(at EQUAL -1)
      list(APPEND unlisted ${source})
    endif()
  endforeach()
  set(problems "")
  if(unlisted)
    list(JOIN unlisted "\n  " lines)
    string(APPEND problems "\nIn no target of this build (add each to its target's list, or name it x_win.cpp "
           "or x_posix.cpp for one platform):\n  ${lines}")
  endif()
  if(misplaced)
    list(JOIN misplaced "\n  " lines)
    string(APPEND problems "\nOf the other platform, yet in a target of this build:\n  ${lines}")
  endif()
  if(problems)
    message(FATAL_ERROR "Sources not where their names say:${problems}")
  endif()
endfunction()

check_every_source_listed()
