# veltrine_add_tests(<name> SOURCES <files...> LIBS <targets...> [SHARDS <n>]
#                    [ALONE <cases...>] [WAITING <cases...>] [DISPLAY])
# One GoogleTest executable per area, run by CTest as <n> shards (GoogleTest's
# own sharding, 1 by default) that ctest -j spreads over the cores. A shard is
# one process running its share of the cases: a process per case would spend
# more on starting (the libraries, the sanitizer's set-up and leak check) than
# most cases take. Give a program more shards where its cases add up to more
# than a few seconds in the sanitizer build. ALONE names cases (GoogleTest
# filters, Suite.Case) that each run as a test of their own, started before
# the others: cases of many seconds, which the sharding would otherwise put
# together into one shard that outlasts the rest of the suite. WAITING names
# cases that run alone as those do and spend most of their time waiting on
# the clock (patiences, peers reading at a pace). Every other test takes two
# of the "cores" the test command offers, two a core (RESOURCE_GROUPS, and
# PROCESSORS 2 for a run without its resource file); a waiting case takes
# none of them, only a place of its own in ctest -j, so the waiting cases
# all run beside the busy ones instead of keeping them from the cores.
# DISPLAY marks suites that need an X display (the test command runs
# everything under xvfb-run).

# Programs that open Lua states with the engine's classes link this: it hands
# the host the engine module openers, as veltrine/main.cpp does for the executable.
if(NOT TARGET engine_modules)
  add_library(engine_modules OBJECT ${PROJECT_SOURCE_DIR}/tests/support/EngineModules.cpp)
  target_link_libraries(engine_modules PUBLIC bindings script)
endif()

find_package(GTest REQUIRED)

# Test code is compiled without optimisation and with line tables only: it
# runs once per case, and -O2 with full debug information would double the
# tests' share of the build. The libraries under test keep the build's flags.
set(VELTRINE_TEST_COMPILE_OPTIONS -O0 -g1)

# The headers nearly every test parses, precompiled once for all test programs
# where precompiled headers pay (VELTRINE_PCH).
option(VELTRINE_TEST_PCH "Precompile the headers the tests share" ${VELTRINE_PCH})
if(VELTRINE_TESTS AND VELTRINE_TEST_PCH AND NOT TARGET test_precompiled)
  add_library(test_precompiled OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TestPrecompiled.cpp)
  target_include_directories(test_precompiled PRIVATE ${VELTRINE_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_precompiled PRIVATE bindings script veng GTest::gtest GTest::gmock)
  target_compile_options(test_precompiled PRIVATE ${VELTRINE_TEST_COMPILE_OPTIONS})
  target_precompile_headers(test_precompiled PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestPrecompiled.h)
  # A precompiled header serves only compilations with its own code model:
  # the library and the test programs both take the compiler's default (PIE).
  set_target_properties(test_precompiled PROPERTIES POSITION_INDEPENDENT_CODE OFF)
endif()
function(veltrine_add_tests name)
  cmake_parse_arguments(T "DISPLAY" "SHARDS" "SOURCES;LIBS;ALONE;WAITING" ${ARGN})
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${VELTRINE_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/tests)
  # The test support brings every program's main: sound on OpenAL Soft's
  # null output, never on a real device, and each case on a fresh engine.
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${VELTRINE_TEST_COMPILE_OPTIONS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VELTRINE_UNITY} UNITY_BUILD_BATCH_SIZE 6)
  # The engine's modules, where the build puts them.
  set_property(TARGET ${name} APPEND PROPERTY BUILD_RPATH ${VENG_MODULES_DIR})
  if(VELTRINE_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM test_precompiled)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
  # A failed allocation is answered as in a normal build (scripts can ask for
  # huge arrays), not aborted by the sanitizer. Above 4 GB the sanitizer's
  # allocator refuses at once: granting it would cost the sanitizer a shadow
  # write of an eighth of the size, seconds to minutes on a loaded machine.
  set(_asan "allocator_may_return_null=1:max_allocation_size_mb=4096")
  if(T_DISPLAY)
    string(APPEND _asan ":detect_leaks=0")   # Mesa's own allocations are never freed
  endif()
  set(_rest "")
  if(T_ALONE OR T_WAITING)
    # A high cost has ctest start them first, before it has timed any run.
    foreach(_case ${T_ALONE} ${T_WAITING})
      add_test(NAME ${name}/${_case} COMMAND ${name} --gtest_filter=${_case})
      set_tests_properties(${name}/${_case} PROPERTIES TIMEOUT 300 COST 1000
        ENVIRONMENT "ASAN_OPTIONS=${_asan}")
      if(_case IN_LIST T_WAITING)
        set_tests_properties(${name}/${_case} PROPERTIES LABELS "${name};waiting" PROCESSORS 1)
      else()
        set_tests_properties(${name}/${_case} PROPERTIES LABELS ${name} PROCESSORS 2
          RESOURCE_GROUPS "cores:2")
      endif()
    endforeach()
    set(_apart ${T_ALONE} ${T_WAITING})
    list(JOIN _apart ":" _apart)
    set(_rest "--gtest_filter=-${_apart}")
  endif()
  math(EXPR _last "${T_SHARDS} - 1")
  foreach(_shard RANGE ${_last})
    add_test(NAME ${name}/${_shard} COMMAND ${name} ${_rest})
    set_tests_properties(${name}/${_shard} PROPERTIES TIMEOUT 300 LABELS ${name} PROCESSORS 2
      RESOURCE_GROUPS "cores:2" ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${_shard};ASAN_OPTIONS=${_asan}")
  endforeach()
endfunction()

# veltrine_add_compile_check(<file> REFUSED <test> ACCEPTED <test> DEFINE <macro> MESSAGE <regex>)
# A compile-time refusal: the compiler checks one small file, which must fail
# with the refusal's message (test REFUSED), and build once DEFINE is set
# (test ACCEPTED), so the failure is the refusal and nothing else.
function(veltrine_add_compile_check file)
  cmake_parse_arguments(C "" "REFUSED;ACCEPTED;DEFINE;MESSAGE" "" ${ARGN})
  set(_check ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -I${PROJECT_SOURCE_DIR} ${file})
  add_test(NAME ${C_REFUSED} COMMAND ${_check})
  set_tests_properties(${C_REFUSED} PROPERTIES PASS_REGULAR_EXPRESSION "${C_MESSAGE}")
  add_test(NAME ${C_ACCEPTED} COMMAND ${_check} -D${C_DEFINE})
endfunction()

# veltrine_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(veltrine_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${VELTRINE_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE VELTRINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_property(TARGET ${name} APPEND PROPERTY BUILD_RPATH ${VENG_MODULES_DIR})
  set_property(GLOBAL APPEND PROPERTY VELTRINE_BENCHMARKS ${name})
endfunction()
