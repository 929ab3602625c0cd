# orbelo_add_test(NAME SOURCES ... LIBS ...)
# A QtTest executable run by CTest inside tests/isolated-run: a fresh temporary HOME, config folder and
# ODBC ini files for every run, offscreen windows, so no test touches the real user's files.
function(orbelo_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/isolated-run $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
