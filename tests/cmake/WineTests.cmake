# The test suite in the Windows cross build, run under Wine.
#
# GoogleTest is built from Debian's sources (package googletest) with the
# cross compiler, and gtest_discover_tests() is replaced: a Wine process per
# test case costs far more than the case itself, so every test program is one
# CTest entry that runs all its cases once and writes its results as XML into
# VORN_WINE_RESULTS. test.sh adds those up into the closing count of cases.
# Any test program added with gtest_discover_tests() runs this way.

set(VORN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${VORN_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${VORN_GTEST_SOURCE_DIR} (Debian package googletest)")
endif()
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VORN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# The sources define the targets GTest::gtest, GTest::gtest_main, GTest::gmock
# and GTest::gmock_main, the names find_package(GTest) gives natively.

# Wine sees the build machine's root as drive Z:. Paths baked into test
# programs (the component DLL, test data) take this prefix.
set(VORN_RUNTIME_PATH_PREFIX "Z:")

set(VORN_WINE_RESULTS ${CMAKE_BINARY_DIR}/wine-results)

# EXTRA_ARGS, WORKING_DIRECTORY and PROPERTIES act as in GoogleTest's
# module; the options that shape per-case names do not apply.
function(gtest_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_PRETTY_TYPES;NO_PRETTY_VALUES"
    "WORKING_DIRECTORY;TEST_PREFIX;TEST_SUFFIX;TEST_LIST;DISCOVERY_TIMEOUT;DISCOVERY_MODE;XML_OUTPUT_DIR"
    "EXTRA_ARGS;PROPERTIES;TEST_FILTER")
  set(directory ${CMAKE_CURRENT_BINARY_DIR})
  if(arg_WORKING_DIRECTORY)
    set(directory ${arg_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${target} WORKING_DIRECTORY ${directory}
    COMMAND ${target} ${arg_EXTRA_ARGS}
            --gtest_output=xml:${VORN_RUNTIME_PATH_PREFIX}${VORN_WINE_RESULTS}/${target}.xml)
  set_tests_properties(${target} PROPERTIES TIMEOUT 1200 LABELS wine ${arg_PROPERTIES})
endfunction()
