# quibex_add_subfolders([FIRST <folder>...]): adds every sub-folder of the
# calling folder that has a CMakeLists.txt, in name order, the FIRST ones
# before the rest (a folder the others link, like tests/support). A new
# folder of tests, tools or benchmarks is picked up without a change here.
function(quibex_add_subfolders)
  cmake_parse_arguments(F "" "" "FIRST" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(first ${F_FIRST})
    add_subdirectory(${first})
    list(REMOVE_ITEM children ${first})
  endforeach()
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
