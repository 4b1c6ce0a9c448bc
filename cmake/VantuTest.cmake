# vantu_test(<name> [QT_APP | WIDGETS_APP] SOURCES <files...> [LIBS <targets...>]
#            [TEST_PROPERTIES <property value>...])
# A GoogleTest program beside the code it tests; built into <build>/tests, never into <build>/bin.
# Tests find the programs under test through VANTU_BIN_DIR. QT_APP gives the program a main() that
# creates a QCoreApplication (event loop, plug-ins) before running the tests; WIDGETS_APP a
# QApplication, for tests that build widgets. Every test links the shared helpers of tests/support
# (vantu_test_support). TEST_PROPERTIES are set on every test the program holds (a fixture it
# needs, say).
function(vantu_test name)
  cmake_parse_arguments(ARG "QT_APP;WIDGETS_APP" "" "SOURCES;LIBS;TEST_PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT_APP)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantu_test_support Qt6::Core GTest::gtest
                                           GTest::gmock)
  elseif(ARG_WIDGETS_APP)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/qt_widgets_test_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantu_test_support Qt6::Widgets GTest::gtest
                                           GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantu_test_support GTest::gtest_main
                                           GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE VANTU_BIN_DIR="${VANTU_BIN_DIR}"
                                             VANTU_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_TEST_PROPERTIES})
endfunction()
