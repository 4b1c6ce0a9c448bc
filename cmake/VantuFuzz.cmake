# vantu_fuzz_target(<name> <source> [<libs>...])
# A libFuzzer program under <build>/fuzz, part of the target `fuzz`. Its seed inputs are the files
# in tests/fuzz/seeds/<name>/; scripts/fuzz runs every program found in <build>/fuzz. Only the
# fuzz preset (clang, -fsanitize=fuzzer-no-link on all code) configures these.
add_custom_target(fuzz)

function(vantu_fuzz_target name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzz ${name})
endfunction()
