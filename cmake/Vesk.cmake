# Add every sub-folder of the current source folder that has its own CMakeLists.txt,
# so that each area owns its build file and nobody edits a shared list.
function(vesk_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# vesk_gtest(<name> SOURCES a.cpp ... LIBS lib ...)
# One GoogleTest executable registered with CTest; tests run with the repository as working folder.
function(vesk_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VESK_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # With the resource spec of scripts/test, the end-to-end tests (tests/e2e), which mostly wait on
  # the programs they run in real time, take slots of their own beside those of the tests that keep
  # a core busy. Plain ctest ignores the groups.
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests/e2e$")
    set(pool realtime)
  else()
    set(pool cpu)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RESOURCE_GROUPS ${pool}:1)
endfunction()

# vesk_bench(<name> SOURCES a.cpp ... LIBS lib ...)
function(vesk_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()

# vesk_fuzz_target(<name> <seed folder> <runs> [TIMEOUT s] SOURCES ... LIBS ...): a libFuzzer target
# (only with -DVESK_FUZZ=ON, in the clang build) whose fixed number of runs from a fixed seed is one
# test. The sources are compiled with the fuzzer's instrumentation, optimised: at -O0 the standard
# library's inline helpers are instrumented calls too and cost most of each run. The seeds are
# corpus/<seed folder> beside the calling CMakeLists.txt.
function(vesk_fuzz_target name seeds runs)
  cmake_parse_arguments(F "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT VESK_FUZZ)
    return()
  endif()
  if(NOT F_TIMEOUT)
    set(F_TIMEOUT 240)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  # libFuzzer adds what it finds to its first corpus folder: an empty one for every run, so that
  # each run starts from the committed seeds alone and they are never written to.
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
  add_test(NAME ${name}
           COMMAND sh -c "rm -rf \"$0\" && mkdir -p \"$0\" && exec \"$@\"" ${found}
                   $<TARGET_FILE:${name}> -runs=${runs} -seed=1 -max_len=4096 ${found}
                   ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${seeds})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${F_TIMEOUT})
endfunction()
