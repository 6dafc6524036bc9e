# quibex_add_resource(<target> <type> <id> <file>)
#
# Compiles <file> into the executable <target> as the resource <type>/<id>,
# found at run time with platform::FindResource(L"<type>", <id>). The bytes
# are included by the assembler (.incbin), and a static registration object
# announces them; the generated source is compiled into the executable
# itself, so the linker cannot drop the registration as it could from a
# static library. Changing <file> rebuilds it.
function(quibex_add_resource target type id file)
  get_filename_component(resource_file "${file}" ABSOLUTE)
  string(MAKE_C_IDENTIFIER "${target}_${type}_${id}" symbol)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/quibex_resources/${symbol}.cpp")
  set(QUIBEX_RESOURCE_SYMBOL "quibex_resource_${symbol}")
  set(QUIBEX_RESOURCE_TYPE "${type}")
  set(QUIBEX_RESOURCE_ID "${id}")
  string(REPLACE "\\" "\\\\" QUIBEX_RESOURCE_PATH "${resource_file}")
  string(REPLACE "\"" "\\\"" QUIBEX_RESOURCE_PATH "${QUIBEX_RESOURCE_PATH}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Resource.cpp.in "${generated}" @ONLY)
  target_sources(${target} PRIVATE "${generated}")
  set_source_files_properties("${generated}" PROPERTIES OBJECT_DEPENDS "${resource_file}")
  target_link_libraries(${target} PRIVATE quibex_platform)
endfunction()
