# bindgen_generate(<out-var> DESCRIPTIONS <dir> PREFIX <path>
#                  [STANDIN_PREFIX <path>] [ONLY bindings|standins]
#                  [REFERENCE <dir> REFERENCE_PREFIX <path>])
# Runs the binding generator over the module folders under <dir> at build time
# and sets <out-var> to the generated C++ sources (with the stamps that carry
# their commands: list it whole among a target's sources). The generated
# headers are included as "<path>/<module>/<group>.h" from
# ${PROJECT_BINARY_DIR}/generated, the stand-in classes' as
# "<standin path>/<module>/<group>.h" (default <path>/standin). ONLY makes
# the run write one part, for a tree whose stand-ins another target compiles.
#
# One command writes every group's header and source and the module
# registrations. The generator rewrites a file only when its text changes,
# and the command's output is a stamp with the files as byproducts, so a
# changed or added description recompiles only the groups whose code changed,
# under Makefiles as under Ninja.
set(BINDGEN_DIR ${CMAKE_CURRENT_LIST_DIR})
# The generator runs with -S: it needs the standard library only, and an
# interpreter's site start-up can cost more than a run itself.

function(bindgen_generate out_var)
  cmake_parse_arguments(G "" "DESCRIPTIONS;PREFIX;STANDIN_PREFIX;ONLY;REFERENCE;REFERENCE_PREFIX" "" ${ARGN})
  set(_root ${PROJECT_BINARY_DIR}/generated)
  set(_args --descriptions ${G_DESCRIPTIONS} --out-root ${_root} --prefix ${G_PREFIX})
  if(G_STANDIN_PREFIX)
    list(APPEND _args --standin-prefix ${G_STANDIN_PREFIX})
  endif()
  set(_part all)
  set(_what "Lua bindings and stand-in classes")
  if(G_ONLY)
    list(APPEND _args --only ${G_ONLY})
    set(_part ${G_ONLY})
    set(_what "Lua bindings")
    if(G_ONLY STREQUAL "standins")
      set(_what "stand-in classes")
    endif()
  endif()
  set(_deps)
  if(G_REFERENCE)
    list(APPEND _args --reference ${G_REFERENCE} --reference-prefix ${G_REFERENCE_PREFIX})
    file(GLOB_RECURSE _deps CONFIGURE_DEPENDS ${G_REFERENCE}/*.bind)
  endif()
  file(GLOB_RECURSE _descriptions CONFIGURE_DEPENDS ${G_DESCRIPTIONS}/*.bind)
  file(GLOB _tool CONFIGURE_DEPENDS ${BINDGEN_DIR}/*.py)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -S ${BINDGEN_DIR}/bindgen.py ${_args} --list
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE _listing OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _status ERROR_VARIABLE _error)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "bindgen could not read ${G_DESCRIPTIONS}:\n${_error}")
  endif()

  # One run writes every file: the generator reads all the descriptions for
  # any group (a group's code names the classes and bases of the others), so
  # a run per group would read them all once per group. It rewrites a file
  # only when its text changes, and the files are the command's byproducts,
  # so a changed description recompiles only the sources whose code changed.
  set(_all_deps ${_descriptions} ${_deps} ${_tool})
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/bindgen_stamps/${G_PREFIX}.${_part}.stamp)
  get_filename_component(_stamp_dir ${_stamp} DIRECTORY)
  file(MAKE_DIRECTORY ${_stamp_dir})
  set(_files)
  set(_sources)
  string(REPLACE "\n" ";" _lines "${_listing}")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^group [^|]+\\|(.*)$")
      string(REPLACE "|" ";" _line_files "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^modules (.*)$")
      string(REPLACE "|" ";" _line_files "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "bindgen listed an unexpected line: ${_line}")
    endif()
    list(APPEND _files ${_line_files})
  endforeach()
  foreach(_file IN LISTS _files)
    if(_file MATCHES "\\.cpp$")
      list(APPEND _sources ${_file})
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${_stamp}
    BYPRODUCTS ${_files}
    COMMAND ${Python3_EXECUTABLE} -S ${BINDGEN_DIR}/bindgen.py ${_args}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_all_deps}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Generating the ${_what} of ${G_PREFIX}"
    VERBATIM)
  set(${out_var} ${_sources} ${_stamp} PARENT_SCOPE)
endfunction()
