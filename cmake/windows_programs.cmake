# The Windows programs: zelvik and pranmor as desktop programs without a
# console, and the stand-in CAD application cadsim as a console program.
enable_language(RC)

# The version resources take the project's version from a header written here.
configure_file(${CMAKE_CURRENT_LIST_DIR}/program_version.h.in ${CMAKE_BINARY_DIR}/generated/program_version.h @ONLY)

# Each program's manifest (cmake/program.manifest.in) names it with the
# project's version; its resource script takes "program.manifest" from the
# program's own folder of generated files.
function(program_manifest target assembly_name)
  set(MANIFEST_ASSEMBLY_NAME ${assembly_name})
  set(manifest ${CMAKE_BINARY_DIR}/generated/${target}/program.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/program.manifest.in ${manifest} @ONLY)
  target_include_directories(${target} BEFORE PRIVATE ${CMAKE_BINARY_DIR}/generated/${target})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.rc$")
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
endfunction()

# The programs' icon (common/progress_window.rc), drawn by tools/draw-icon;
# each resource script that holds it names it in OBJECT_DEPENDS, as the
# resource compiler's dependencies are not scanned for icons. Both programs
# need it, so one target draws it and both wait for that target: with the
# output in each program's own rules, a parallel build draws it twice at once
# and one resource compiler reads a half-written icon.
set(PROGRAM_ICON ${CMAKE_BINARY_DIR}/generated/program.ico)
add_custom_command(OUTPUT ${PROGRAM_ICON} COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/draw-icon ${PROGRAM_ICON}
                   DEPENDS ${CMAKE_SOURCE_DIR}/tools/draw-icon VERBATIM)
add_custom_target(program_icon DEPENDS ${PROGRAM_ICON})
set_source_files_properties(export/zelvik.rc import/pranmor.rc PROPERTIES OBJECT_DEPENDS ${PROGRAM_ICON})

function(desktop_program name entry resources)
  add_executable(${name} WIN32 ${CMAKE_SOURCE_DIR}/${entry} ${CMAKE_SOURCE_DIR}/${resources})
  target_link_options(${name} PRIVATE -municode)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  add_dependencies(${name} program_icon)
  program_manifest(${name} zelvik-pranmor.${name})
endfunction()

desktop_program(zelvik export/zelvik_main_win.cpp export/zelvik.rc export_run common)
desktop_program(pranmor import/pranmor_main_win.cpp import/pranmor.rc import_run common)

add_executable(cadsim ${CMAKE_SOURCE_DIR}/cadsim/cadsim_main_win.cpp)
target_link_options(cadsim PRIVATE -municode)
target_link_libraries(cadsim PRIVATE cadsim_model common)
