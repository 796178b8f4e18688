# Shared build settings: warnings, sanitizers and the helpers that make every library and test.

# The warnings every target is built with; the presets (and so CI) make them errors. The engine keeps
# its own integer style, so its targets set the property Z64_ENGINE and go without -Wconversion.
option(Z64_WERROR "Treat warnings as errors" OFF)
add_library(z64_warnings INTERFACE)
target_compile_options(z64_warnings INTERFACE -Wall -Wextra -Wshadow -Wmissing-declarations
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:Z64_ENGINE>>>:-Wconversion>
  $<$<BOOL:${Z64_WERROR}>:-Werror>)

add_library(z64_sanitize INTERFACE)
if(Z64_SANITIZE)
  target_compile_options(z64_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(z64_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# z64_library(<name> <sources...>): a static library z64_<name> with the alias z64::<name>.
function(z64_library name)
  add_library(z64_${name} STATIC ${ARGN})
  add_library(z64::${name} ALIAS z64_${name})
  target_link_libraries(z64_${name} PUBLIC z64_sanitize PRIVATE z64_warnings)
endfunction()

# z64_executable(<name> <sources...>): a binary in build/bin.
function(z64_executable name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE z64_sanitize z64_warnings)
endfunction()

# z64_test(<area> <name> SOURCES <files...> LIBS <targets...>): one GoogleTest binary whose
# cases are registered with ctest under "<area>." so one area can be run with ctest -R.
function(z64_test area name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  set(target test_${area}_${name})
  add_executable(${target} ${T_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest_main z64_sanitize z64_warnings)
  # The environment goes in front of the test command, for discovery and every run alike
  # (a list given as the ENVIRONMENT property would be cut to its first entry on its way through).
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;Z64_BIN=${CMAKE_RUNTIME_OUTPUT_DIRECTORY};Z64_SOURCE=${CMAKE_SOURCE_DIR};QT_QPA_PLATFORM=offscreen;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/tests/xdg-data")
  gtest_discover_tests(${target} TEST_PREFIX "${area}." DISCOVERY_TIMEOUT 60)
endfunction()
