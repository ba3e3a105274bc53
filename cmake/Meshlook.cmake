# Shared build settings and the helpers every folder uses.

set(MESHLOOK_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang (the fuzzing build) spells gcc's -Wshadow=local this way.
  list(TRANSFORM MESHLOOK_WARNINGS REPLACE "^-Wshadow=local$" "-Wshadow-uncaptured-local")
  # Qt's qCDebug(category) and its kin leave their variadic part empty, which clang's
  # -Wpedantic reports at every use; gcc accepts it.
  list(APPEND MESHLOOK_WARNINGS -Wno-gnu-zero-variadic-macro-arguments)
endif()
if(MESHLOOK_WERROR)
  list(APPEND MESHLOOK_WARNINGS -Werror)
endif()

option(MESHLOOK_FUZZ "Build the fuzz targets as libFuzzer programs over instrumented libraries (clang only)" OFF)

# The fuzzing build: every library carries libFuzzer's coverage instrumentation, not
# only the fuzz target's own file, or the fuzzer sees a dozen edges and mutates blind.
# The sanitizers come with it, so a memory error or undefined behaviour is a finding.
# Only the fuzz targets link libFuzzer itself (meshlook_add_fuzz_target); the other
# programs get the sanitizer runtimes, which also stand in for the coverage hooks.
if(MESHLOOK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR
      "MESHLOOK_FUZZ needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}; configure a fresh "
      "build folder with -DCMAKE_CXX_COMPILER=clang++, or run scripts/fuzz.sh")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(MESHLOOK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/MeshlookBuildSpeed.cmake)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # ccache caches compiles that use a precompiled header only with this sloppiness;
  # without it every such compile would run uncached. The plain env program sets it:
  # a cmake started for every compile costs a build of everything about a minute.
  find_program(MESHLOOK_ENV_PROGRAM env)
  if(MESHLOOK_ENV_PROGRAM)
    set(_meshlook_env ${MESHLOOK_ENV_PROGRAM})
  else()
    set(_meshlook_env ${CMAKE_COMMAND} -E env)
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${_meshlook_env} CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
endif()

# The test build links its 300 programs against shared libraries: linked statically each
# program would carry its own copy of nearly the whole program with the sanitizers'
# data, some 13 GB for the build where shared libraries take a few. The program a
# user builds and starts (no tests) stays one file of its own.
if(MESHLOOK_TESTS AND NOT MESHLOOK_FUZZ)
  set(_meshlook_shared_default ON)
else()
  set(_meshlook_shared_default OFF)
endif()
option(MESHLOOK_SHARED_LIBS "Build the folders' libraries as shared libraries" ${_meshlook_shared_default})
if(MESHLOOK_SHARED_LIBS)
  set(MESHLOOK_LIBRARY_TYPE SHARED)
else()
  set(MESHLOOK_LIBRARY_TYPE STATIC)
endif()

# meshlook_add_library(<name> SOURCES ... LIBS ...)
# A library for one folder (static, or shared in the test build). Its headers are reached as "<folder>/<file>.h"
# (the folder's path from the repository root), and only by the libraries that link
# it: each library gets an include root of its own in the build tree holding just a
# link to its folder, so an include of a layer above it does not compile.
function(meshlook_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${MESHLOOK_LIBRARY_TYPE} ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(include_root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${include_root}/${folder} DIRECTORY)
  # A build folder configured before a library moved may still hold a link of an
  # outer folder on the way; it would hand out the moved library's headers as well.
  set(step ${include_root})
  string(REPLACE "/" ";" parts ${folder})
  foreach(part IN LISTS parts)
    set(step ${step}/${part})
    if(IS_SYMLINK ${step} AND NOT step STREQUAL "${include_root}/${folder}")
      file(REMOVE ${step})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${include_root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  endif()
  set_property(GLOBAL APPEND PROPERTY MESHLOOK_LIBRARY_FOLDERS "${name}=${folder}")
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
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  else()
    set(timeout 120)
  endif()
  # The bound of the whole test is the one hang detector: QtTest's own watchdog of a
  # test function (300 s unless told) would otherwise end a slow function of a test
  # bounded longer, on a machine whose every core is busy, as if it hung.
  math(EXPR function_timeout_ms "${timeout} * 1000")
  set(env "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8" "MESHLOOK_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
      "QTEST_FUNCTION_TIMEOUT=${function_timeout_ms}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
  # A wait of the window's thread reported in the test's own process fails the test, as
  # the harness fails the real program on its report, whatever the test looked at: a
  # test that provokes one on purpose catches its line (QTest::ignoreMessage), so the
  # line is printed only for a wait nobody expected. No test is exempt: a test whose
  # cases stand for a worker runs them on one (tests/support/WorkerMain.h), and a
  # teardown standing for the program's end is marked (tests/support/ProgramEnd.h).
  set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "the window's thread waited:")
  # A test whose whole case skips (no root, no namespaces) counts as skipped, not passed.
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z0-9_]+::initTestCase\\(\\)")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# meshlook_add_fuzz_target(<name> SOURCES ... LIBS ... CORPUS <dir>)
# A fuzz target: its sources define LLVMFuzzerTestOneInput only. With MESHLOOK_FUZZ it
# links libFuzzer; otherwise tests/support/FuzzCorpusMain.cpp gives it a main that
# replays every file of a corpus folder and every prefix of each.
# Either way CTest runs the seed corpus through it (label "fuzz"), and the target is
# listed in <build>/fuzz-targets.txt, where scripts/fuzz.sh finds it.
function(meshlook_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "meshlook_add_fuzz_target(${name}): CORPUS is missing")
  endif()
  get_filename_component(corpus ${ARG_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "meshlook_add_fuzz_target(${name}): no corpus folder ${corpus}")
  endif()
  set(sources ${ARG_SOURCES})
  if(NOT MESHLOOK_FUZZ)
    # The replay main; libFuzzer brings its own.
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/FuzzCorpusMain.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${MESHLOOK_WARNINGS})
  if(MESHLOOK_FUZZ)
    target_compile_definitions(${name} PRIVATE MESHLOOK_LIBFUZZER)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # -runs=0: run the corpus once and stop, no mutation.
    add_test(NAME ${name} COMMAND ${name} -runs=0 ${corpus})
  else()
    add_test(NAME ${name} COMMAND ${name} ${corpus})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS "fuzz" ENVIRONMENT "LC_ALL=C.UTF-8")
  set_property(GLOBAL APPEND PROPERTY MESHLOOK_FUZZ_TARGETS ${name})
  set_property(GLOBAL PROPERTY MESHLOOK_FUZZ_CORPUS_${name} ${corpus})
endfunction()

# Writes <build>/fuzz-targets.txt once every folder has added its targets: one line
# per target, "<name><TAB><executable><TAB><seed corpus folder>".
function(_meshlook_write_fuzz_target_list)
  get_property(targets GLOBAL PROPERTY MESHLOOK_FUZZ_TARGETS)
  set(content "")
  foreach(name IN LISTS targets)
    get_property(corpus GLOBAL PROPERTY MESHLOOK_FUZZ_CORPUS_${name})
    string(APPEND content "${name}\t$<TARGET_FILE:${name}>\t${corpus}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${content}")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _meshlook_write_fuzz_target_list)

# The include wall: a library's include root is the link to its folder, so a folder
# that lies inside another library's folder would be reachable by everything that
# links the outer one. That is allowed only where the outer library links the inner
# one itself (the main window and its form): then the nesting hands out nothing the
# outer library's users could not reach anyway.
function(_meshlook_check_nested_folders)
  get_property(entries GLOBAL PROPERTY MESHLOOK_LIBRARY_FOLDERS)
  foreach(outer IN LISTS entries)
    string(REPLACE "=" ";" outer_pair ${outer})
    list(GET outer_pair 0 outer_name)
    list(GET outer_pair 1 outer_folder)
    foreach(inner IN LISTS entries)
      string(REPLACE "=" ";" inner_pair ${inner})
      list(GET inner_pair 0 inner_name)
      list(GET inner_pair 1 inner_folder)
      string(FIND "${inner_folder}" "${outer_folder}/" at)
      if(at EQUAL 0)
        get_target_property(outer_links ${outer_name} LINK_LIBRARIES)
        if(NOT inner_name IN_LIST outer_links)
          message(FATAL_ERROR "${inner_name} (${inner_folder}) lies inside ${outer_name} (${outer_folder}): "
                              "everything that links ${outer_name} could include it. Give it a folder of its own.")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _meshlook_check_nested_folders)
