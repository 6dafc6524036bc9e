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

# A GoogleTest executable with its ctest label: quibex_test(<name> <label> SOURCES... LIBS...).
function(quibex_test name label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  quibex_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quibex_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS ${label} TIMEOUT 240
                       DISCOVERY_TIMEOUT 60)
endfunction()
