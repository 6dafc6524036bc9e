# The core slots ctest hands to computing tests (quibex_test): one per core,
# so that `ctest -j<2 x cores>` runs waiting tests beside computing ones but
# never more computing tests than there are cores. The file is named in the
# build, so every ctest run in it schedules the same way.
cmake_host_system_information(RESULT quibex_host_cores QUERY NUMBER_OF_LOGICAL_CORES)
set(QUIBEX_TEST_CORES ${quibex_host_cores} CACHE STRING "Core slots of the test scheduler")
file(WRITE ${CMAKE_BINARY_DIR}/ctest-cores.json
     "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"cores\": [{\"id\": \"0\", \"slots\": ${QUIBEX_TEST_CORES}}]}]}\n")
set(CTEST_RESOURCE_SPEC_FILE ${CMAKE_BINARY_DIR}/ctest-cores.json)
