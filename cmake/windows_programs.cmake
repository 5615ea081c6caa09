# The Windows programs: zelvik and pranmor as desktop programs without a
# console, and the stand-in CAD application cadsim as a console program.
enable_language(RC)

# The version resources take the project's version from a header written here.
configure_file(${CMAKE_CURRENT_LIST_DIR}/program_version.h.in ${CMAKE_BINARY_DIR}/generated/program_version.h @ONLY)

function(desktop_program name entry resources)
  add_executable(${name} WIN32 ${CMAKE_SOURCE_DIR}/${entry} ${CMAKE_SOURCE_DIR}/${resources})
  target_link_options(${name} PRIVATE -municode)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()

desktop_program(zelvik export/zelvik_main_win.cpp export/zelvik.rc export_run common)
desktop_program(pranmor import/pranmor_main_win.cpp import/pranmor.rc import_run common)

add_executable(cadsim ${CMAKE_SOURCE_DIR}/cadsim/cadsim_main_win.cpp)
target_link_options(cadsim PRIVATE -municode)
target_link_libraries(cadsim PRIVATE cadsim_model common)
