# One place that decides how every target of the project is compiled.

set(NEM_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(nem_apply_options target)
  target_compile_options(${target} PRIVATE ${NEM_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(NEM_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# nem_library(NAME SOURCES a.cpp b.cpp DEPS other_lib PkgConfig::X)
function(nem_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  nem_apply_options(${name})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# nem_program(NAME SOURCES main.cpp DEPS libs)
function(nem_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  nem_apply_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# nem_test(NAME SOURCES t.cpp DEPS libs [LABELS unit|scenario|e2e])
# Unit tests carry the label "unit"; the sanitizer pass of `make test` runs those.
function(nem_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  nem_apply_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE NEM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             NEM_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# The title is shown as the caption and copied into a 28-byte buffer: refuse a longer one.
function(nem_check_title title)
  execute_process(COMMAND bash -c "printf '%s' \"$1\" | iconv -f UTF-8 -t CP932 | wc -c" _ "${title}"
                  OUTPUT_VARIABLE _len OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "NEM_TITLE cannot be written in Shift-JIS: ${title}")
  endif()
  if(_len GREATER 28)
    message(FATAL_ERROR "NEM_TITLE is ${_len} bytes in Shift-JIS; at most 28 are allowed")
  endif()
endfunction()
