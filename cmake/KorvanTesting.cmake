# korvan_add_gtest(NAME SOURCES ... LIBS ... [LABELS ...] [FIXTURES_REQUIRED fixture] [TIMEOUT s])
# Builds one GoogleTest executable and registers each of its tests with CTest.
function(korvan_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT;FIXTURES_REQUIRED" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # The discovery step splits a property value at every ';', so a test with
  # several labels (gui e2e) would keep only the first: the labels, and the
  # fixture the tests need, are set from a file CTest reads after the
  # discovered tests.
  set(properties)
  if(T_LABELS)
    string(APPEND properties " LABELS \"${T_LABELS}\"")
  endif()
  if(T_FIXTURES_REQUIRED)
    string(APPEND properties " FIXTURES_REQUIRED \"${T_FIXTURES_REQUIRED}\"")
  endif()
  if(properties)
    set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${properties_file}
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
  endif()
endfunction()
