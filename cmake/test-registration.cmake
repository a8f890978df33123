# How a GoogleTest program becomes CTest tests: on the build host each case is its own test; in
# the Windows cross build the whole program is one test run under Wine (starting Wine per case
# would cost seconds each).
include(GoogleTest)

if(WIN32)
  set(MIRZU_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(MIRZU_WINE_RUNNER ${PROJECT_SOURCE_DIR}/tests/windows/run-under-wine)
  add_test(NAME wine.prefix COMMAND ${MIRZU_WINE_RUNNER} --prepare)
  # One prefix and so one Wine server for all: the runs take turns.
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine RESOURCE_LOCK wine TIMEOUT 600
                       ENVIRONMENT "WINEPREFIX=${MIRZU_WINE_PREFIX}")
endif()

function(mirzu_wine_test_properties name)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 300
                       LABELS wine ENVIRONMENT "WINEPREFIX=${MIRZU_WINE_PREFIX}")
endfunction()

# Runs `program` (a Windows executable target) with `ARGN` under Wine as the test `name`.
function(mirzu_add_wine_test name program)
  add_test(NAME ${name} COMMAND ${MIRZU_WINE_RUNNER} $<TARGET_FILE:${program}> ${ARGN})
  mirzu_wine_test_properties(${name})
endfunction()

# Runs the shell script `script` with `ARGN` in the same set-up, $WINE naming the Wine loader.
function(mirzu_add_wine_script_test name script)
  add_test(NAME ${name} COMMAND ${MIRZU_WINE_RUNNER} --script ${script} ${ARGN})
  mirzu_wine_test_properties(${name})
endfunction()

function(mirzu_discover_tests target)
  if(WIN32)
    mirzu_add_wine_test(wine.${target} ${target})
  else()
    gtest_discover_tests(${target} ${ARGN})
  endif()
endfunction()
