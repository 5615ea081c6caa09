# The layers of common/ include only downwards, and what builds on them only
# the layers it stands on (README.md, "Where things are"): an include against
# the direction stops the configure here with the including file, the
# included one and what that layer may include. So does a source of common/
# outside its layers. Read at every configure; tools/test configures anew.

# What each part of the tree may include, itself among it.
set(layer_may_include_base base)
set(layer_may_include_files base files)
set(layer_may_include_titleblock base files titleblock)
set(layer_may_include_automation base automation)
set(layer_may_include_run base files titleblock automation run)
set(layer_may_include_desktop base files titleblock automation run desktop)
# The programs' runs stand on run and what is below it; only their entry
# points (x_main_win.cpp and the resource script) on desktop.
set(layer_may_include_export base files titleblock automation run export)
set(layer_may_include_export_entry ${layer_may_include_export} desktop)
set(layer_may_include_import base files titleblock automation run import)
set(layer_may_include_import_entry ${layer_may_include_import} desktop)
set(layer_may_include_cadsim base automation cadsim)

# The part of the tree that `path` (relative to the top) belongs to: a layer
# of common/, export, import or cadsim (with "_entry" for an entry point), or
# "common" for a file of common/ in no layer, or the path's first folder.
function(layer_of out path)
  if(path MATCHES "^common/(base|files|titleblock|automation|run|desktop)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(path MATCHES "^(export|import)/[^/]*(_main_win\\.cpp|\\.rc)$")
    set(${out} ${CMAKE_MATCH_1}_entry PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(check_layers_include_downwards)
  file(GLOB_RECURSE sources RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/common/* ${PROJECT_SOURCE_DIR}/export/* ${PROJECT_SOURCE_DIR}/import/*
       ${PROJECT_SOURCE_DIR}/cadsim/*)
  list(FILTER sources INCLUDE REGEX "\\.(h|cpp|rc)$")
  set(ours "base|files|titleblock|automation|run|desktop|common|export|import|cadsim|tests|bench|demo")
  set(against "")
  set(outside "")
  set(checked 0)
  foreach(source IN LISTS sources)
    layer_of(layer ${source})
    if(layer STREQUAL "common")
      list(APPEND outside ${source})
      continue()
    endif()
    file(STRINGS ${PROJECT_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
      layer_of(included_layer ${included})
      if(NOT included_layer MATCHES "^(${ours})$")
        continue()  # a system or generated header
      endif()
      math(EXPR checked "${checked} + 1")
      if(NOT included_layer IN_LIST layer_may_include_${layer})
        list(JOIN layer_may_include_${layer} ", " allowed)
        list(APPEND against "${source} includes ${included} (${layer} may include ${allowed})")
      endif()
    endforeach()
  endforeach()
  set(problems "")
  if(against)
    list(JOIN against "\n  " lines)
    string(APPEND problems "\nIncludes against the direction of the layers:\n  ${lines}")
  endif()
  if(outside)
    list(JOIN outside "\n  " lines)
    string(APPEND problems "\nIn common/ but in none of its layers (move each into the folder of its layer):\n  ${lines}")
  endif()
  if(problems)
    message(FATAL_ERROR "Layers not kept:${problems}")
  endif()
  list(LENGTH sources files)
  message(STATUS "Layers: ${checked} includes of ${files} files, each downwards")
endfunction()

check_layers_include_downwards()
