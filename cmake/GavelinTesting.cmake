# Tests are Windows programs: CTest runs them through tools/wine-run.sh, in the build's own Wine prefix, on an Xvfb
# display and in the Japanese locale. GoogleTest is built from Debian's sources with the same cross compiler.
enable_testing()

set(GAVELIN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Private 32-bit Wine prefix of the tests")
set(GAVELIN_DISPLAY ":87" CACHE STRING "X display (an Xvfb started on demand) for the programs under Wine")

# The tests' network provider (Gavelin/core/tests/net), which tools/wine-session.sh registers in the prefix.
set(GAVELIN_FAKE_NETWORK_PROVIDER ${CMAKE_BINARY_DIR}/fixtures/GavelinFakeNetworkProvider.dll)

configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-env.sh.in ${CMAKE_BINARY_DIR}/wine-env.sh @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh ${CMAKE_BINARY_DIR}/wine-env.sh)

set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  message(FATAL_ERROR "/usr/src/googletest is missing: install the Debian package googletest "
                      "(tools/install-deps.sh installs every package the build needs)")
endif()
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

include(GoogleTest)

# gavelin_add_test(<name> SOURCES ... [LIBRARIES ...] [SERIAL] [RESOURCE_LOCK <name>])
# One test program; every test case in it becomes one CTest test. SERIAL marks programs that use a machine-wide name
# (a service, a fixed port) and must not run beside each other. RESOURCE_LOCK keeps the cases of every program that
# names the same resource (a registry key other programs read) from running at once, without stopping the rest.
function(gavelin_add_test name)
  cmake_parse_arguments(ARG "SERIAL" "RESOURCE_LOCK" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(props ENVIRONMENT "GAVELIN_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props} TIMEOUT 300)
endfunction()
