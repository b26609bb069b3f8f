# Included by ctest (TEST_INCLUDE_FILES): one test per suite of the unit tests, labelled unit. A unit
# test takes a few milliseconds, less than starting a process for it, so each suite runs in one.
# Set by the including file: PHALANX_TESTS_EXE, PHALANX_UNIT_FILTER (a GoogleTest filter).
if(NOT EXISTS "${PHALANX_TESTS_EXE}")
  add_test(unit_tests_not_built "${PHALANX_TESTS_EXE}")
  set_tests_properties(unit_tests_not_built PROPERTIES LABELS unit)
  return()
endif()
execute_process(COMMAND "${PHALANX_TESTS_EXE}" --gtest_list_tests "--gtest_filter=${PHALANX_UNIT_FILTER}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PHALANX_TESTS_EXE} --gtest_list_tests failed (${status}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # "Suite." or "Prefix/Suite.  # TypeParam = ..."; the tests' own lines are indented.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${suite}" "${PHALANX_TESTS_EXE}" "--gtest_filter=${suite}.*")
    set_tests_properties("${suite}" PROPERTIES LABELS unit)
  endif()
endforeach()
