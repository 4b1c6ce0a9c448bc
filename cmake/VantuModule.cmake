# vantu_module(<name> SOURCES <files...> LIBS <targets...>)
# A module of the programs, <name>.so: a shared library loaded at run time from beside the
# executable (core/base/lazy_library.h) for the parts whose libraries only some commands need.
# It is built into <build>/bin with the programs, and copied beside the tests and the benchmarks,
# which run from their own directories. Building core builds it, since every program of core
# can reach it.
function(vantu_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                                           LIBRARY_OUTPUT_DIRECTORY ${VANTU_BIN_DIR})
  foreach(dir tests bench)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${dir}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${dir})
  endforeach()
  add_dependencies(vantu_core ${name})
endfunction()
