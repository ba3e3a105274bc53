# Shared build settings and the helpers every folder uses.

set(MESHLOOK_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
if(MESHLOOK_WERROR)
  list(APPEND MESHLOOK_WARNINGS -Werror)
endif()

if(MESHLOOK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# meshlook_add_library(<name> SOURCES ... LIBS ...)
# A static library for one folder. Its headers are reached as "<folder>/<file>.h"
# (the folder's path from the repository root), and only by the libraries that link
# it: each library gets an include root of its own in the build tree holding just a
# link to its folder, so an include of a layer above it does not compile.
function(meshlook_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(include_root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${include_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${include_root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${include_root})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${MESHLOOK_WARNINGS})
  target_compile_definitions(${name} PUBLIC QT_DEPRECATED_WARNINGS)
endfunction()

# add_meshlook_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# A QtTest executable run by CTest on the offscreen platform.
function(add_meshlook_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${MESHLOOK_WARNINGS})
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8" "MESHLOOK_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  # A test whose whole case skips (no root, no namespaces) counts as skipped, not passed.
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z0-9_]+::initTestCase\\(\\)")
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 120)
  endif()
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
