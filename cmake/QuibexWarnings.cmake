# Warnings for the project's own targets: call quibex_warnings(<target>).
function(quibex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wformat=2)
  if(QUIBEX_WERROR)
    # GCC 12's flow-based warnings give false alarms inside std::variant and
    # string copies once sanitizers or -O2 reshape the code: they stay
    # warnings, not build failures.
    target_compile_options(${target} PRIVATE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized -Wno-error=restrict
                             -Wno-error=array-bounds -Wno-error=stringop-overflow)
    endif()
  endif()
  if(QUIBEX_SANITIZE)
    # The sanitizers' instrumentation makes GCC warn of maybe-uninitialized
    # values inside the standard library's regex headers by the screenful;
    # silenced for this build only, so a real warning stands out.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# A GoogleTest executable with its ctest label:
#   quibex_test(<name> <label> [WAITS] [COST <seconds>] SOURCES... LIBS...)
# Each of its tests holds one of the machine's cores (ctest resource "cores",
# whose slots cmake/QuibexTestCores.cmake gives, one per core), so
# no more tests compute at once than there are cores. WAITS marks tests that
# spend nearly all their time waiting (retry pauses, stall limits, servers
# that answer late): they take no core and run beside the others. COST is
# about the seconds of the executable's longest test, so that a build without
# ctest's timing history still starts its long tests first. Each build's tests
# keep their scratch files in a folder of that build, so two builds' suites
# can run at once without writing over each other's files.
function(quibex_test name label)
  cmake_parse_arguments(T "WAITS" "COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  quibex_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quibex_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(scratch ${CMAKE_BINARY_DIR}/test-scratch/)
  file(MAKE_DIRECTORY ${scratch})
  set(properties LABELS ${label} TIMEOUT 240 ENVIRONMENT TEST_TMPDIR=${scratch})
  if(NOT T_WAITS)
    list(APPEND properties RESOURCE_GROUPS cores:1)
  endif()
  if(T_COST)
    list(APPEND properties COST ${T_COST})
  endif()
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()
