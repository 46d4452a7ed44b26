# bindgen_generate(<out-var> DESCRIPTIONS <dir> PREFIX <path>
#                  [REFERENCE <dir> REFERENCE_PREFIX <path>])
# Runs the binding generator over the module folders under <dir> at build time
# and sets <out-var> to the generated C++ sources. The generated headers are
# included as "<path>/<module>/<group>.h" from ${PROJECT_BINARY_DIR}/generated.
set(BINDGEN_DIR ${CMAKE_CURRENT_LIST_DIR})

function(bindgen_generate out_var)
  cmake_parse_arguments(G "" "DESCRIPTIONS;PREFIX;REFERENCE;REFERENCE_PREFIX" "" ${ARGN})
  set(_root ${PROJECT_BINARY_DIR}/generated)
  set(_args --descriptions ${G_DESCRIPTIONS} --out-root ${_root} --prefix ${G_PREFIX})
  set(_deps)
  if(G_REFERENCE)
    list(APPEND _args --reference ${G_REFERENCE} --reference-prefix ${G_REFERENCE_PREFIX})
    file(GLOB_RECURSE _deps CONFIGURE_DEPENDS ${G_REFERENCE}/*.bind)
  endif()
  file(GLOB_RECURSE _descriptions CONFIGURE_DEPENDS ${G_DESCRIPTIONS}/*.bind)
  file(GLOB _tool CONFIGURE_DEPENDS ${BINDGEN_DIR}/*.py)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${BINDGEN_DIR}/bindgen.py ${_args} --list
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE _outputs OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _status ERROR_VARIABLE _error)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "bindgen could not read ${G_DESCRIPTIONS}:\n${_error}")
  endif()
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND ${Python3_EXECUTABLE} ${BINDGEN_DIR}/bindgen.py ${_args}
    DEPENDS ${_descriptions} ${_deps} ${_tool}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Generating Lua bindings from ${G_PREFIX}"
    VERBATIM)
  set(_sources ${_outputs})
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  set(${out_var} ${_sources} PARENT_SCOPE)
endfunction()
