# Helpers shared by every subsystem library, test program, benchmark and fuzz target.

# Compile options of our own code (third-party code never sees them).
add_library(ql_options INTERFACE)
target_compile_options(ql_options INTERFACE
  -Wall -Wextra
  # The battle simulation must give the same result on every compiler and optimisation level:
  # no fused multiply-add contraction and no fast-math anywhere in the program.
  -ffp-contract=off -fno-fast-math)
target_compile_features(ql_options INTERFACE cxx_std_20)
find_package(Threads REQUIRED)
target_link_libraries(ql_options INTERFACE Threads::Threads)

# Link with lld where it is installed: the test and fuzz programs are many and large, and GNU ld spends
# most of their link time reading the static libraries' symbol tables.
option(QL_LLD "Link with lld when it is installed" ON)
find_program(QL_LLD_PROGRAM ld.lld)
if(QL_LLD AND QL_LLD_PROGRAM)
  target_link_options(ql_options INTERFACE -fuse-ld=lld)
endif()

# Debug information of the checked variants: line tables are what a sanitizer report and a backtrace
# need; full information (-DQL_FULL_DEBUG_INFO=ON, for stepping through in a debugger) makes every
# object several times larger and its compile and link slower.
option(QL_FULL_DEBUG_INFO "Full debug information in the sanitizer and ThreadSanitizer variants" OFF)
if(QL_FULL_DEBUG_INFO OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_ql_debug_info -g)
else()
  set(_ql_debug_info -gline-tables-only)
endif()

if(QL_SANITIZE)
  set(_ql_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(ql_options INTERFACE ${_ql_san} ${_ql_debug_info} -O1)
  target_link_options(ql_options INTERFACE ${_ql_san})
  # Checked standard containers: an out-of-range operator[], back() of an empty string and the
  # like abort here instead of reading past the end unnoticed.
  target_compile_definitions(ql_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()
if(QL_TSAN)
  target_compile_options(ql_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer ${_ql_debug_info} -O1)
  target_link_options(ql_options INTERFACE -fsanitize=thread)
endif()
if(QL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QL_FUZZ needs clang")
  endif()
  # Libraries get coverage instrumentation; only fuzz targets link the fuzzer's main.
  target_compile_options(ql_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Build speed: unity batches and one shared precompiled header (docs/architecture.md, "Build time").
# Each target compiles its C++ sources in batches of QL_UNITY_BATCH files (one translation unit per batch),
# so the standard headers are parsed once per batch instead of once per file. Names with internal linkage
# (anonymous namespaces, `static` functions, namespace-scope constants) therefore share a translation unit
# with the neighbouring files of the same library: they must not clash. QL_UNITY_BATCH=0 puts each library
# in one translation unit, which shows every possible clash at once.
option(QL_UNITY "Compile each library, test program and benchmark in unity batches" ON)
set(QL_UNITY_BATCH 16 CACHE STRING "Source files per unity batch (0: the whole target in one batch)")
# Test programs are batched the same way (QL_UNITY_TESTS): most of a test file's compile is the headers it
# shares with its neighbours. The same rule holds for their file-local helpers as for the libraries'.
option(QL_UNITY_TESTS "Unity batches for the test programs too" ON)
# Off by default: measured here, the shared header made cold builds slower, not faster (it is made first,
# alone, before anything else can start, and every file then loads 80-100 MB), and warm ccache builds four
# times slower (ccache hashes the header for every file). docs/architecture.md has the figures.
option(QL_PCH "Precompile the heavy standard headers once and reuse them in every target" OFF)

if(QL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch each .cpp file is an included file, so g++ takes a class defined in one (a nested State
  # with fields of file-local types, say) for a header class with internal-linkage members.
  target_compile_options(ql_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

if(QL_PCH)
  # The precompiled header is made once per build variant by ql_pch and reused (REUSE_FROM) by every
  # target, which therefore must see the same compile options: everything links ql_options, and
  # target-level definitions must not touch the standard library. ql_test_pch adds GoogleTest.
  file(WRITE ${CMAKE_BINARY_DIR}/ql_pch.cpp "// Carries the shared precompiled header.\n")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without a time stamp in the header file, ccache can hash it and serve the files that use it.
    target_compile_options(ql_options INTERFACE -Xclang -fno-pch-timestamp)
  endif()
  # A C file too: targets with C sources (core carries the LZMA SDK decoder) need a C header to reuse.
  file(WRITE ${CMAKE_BINARY_DIR}/ql_pch_c.c "/* Carries the shared precompiled header of C sources. */\n")
  add_library(ql_pch OBJECT ${CMAKE_BINARY_DIR}/ql_pch.cpp ${CMAKE_BINARY_DIR}/ql_pch_c.c)
  target_link_libraries(ql_pch PRIVATE ql_options)
  target_precompile_headers(ql_pch PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/StdHeaders.h>"
    "$<$<COMPILE_LANGUAGE:C>:${PROJECT_SOURCE_DIR}/cmake/pch/CHeaders.h>")
endif()

# ql_build_speed(<target> [TEST]): unity batches and the shared precompiled header for one target.
function(ql_build_speed target)
  cmake_parse_arguments(A "TEST" "" "" ${ARGN})
  if(QL_UNITY AND (NOT A_TEST OR QL_UNITY_TESTS))
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${QL_UNITY_BATCH})
    # A file that opens a namespace or names a type for its whole text (`using namespace x_texts;`,
    # `namespace texts = ...;`, `using Row = ...;` at the start of a line) would leak it into the files
    # batched after it: such a file is compiled on its own.
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      if(EXISTS ${source})
        file(STRINGS ${source} leaks REGEX "^(using namespace |namespace [A-Za-z_0-9]+ = |using [A-Za-z_0-9]+ = )")
        if(leaks)
          set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endif()
    endforeach()
  endif()
  if(QL_PCH)
    if(A_TEST)
      if(NOT TARGET ql_test_pch)
        file(WRITE ${CMAKE_BINARY_DIR}/ql_test_pch.cpp "// Carries the test programs' precompiled header.\n")
        add_library(ql_test_pch OBJECT ${CMAKE_BINARY_DIR}/ql_test_pch.cpp)
        target_link_libraries(ql_test_pch PRIVATE ql_options GTest::gtest)
        target_precompile_headers(ql_test_pch PRIVATE
          "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/TestHeaders.h>")
      endif()
      target_precompile_headers(${target} REUSE_FROM ql_test_pch)
    else()
      target_precompile_headers(${target} REUSE_FROM ql_pch)
    endif()
  endif()
endfunction()

# ql_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per folder under src/. Headers are included as "<folder>/<File>.h".
function(ql_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ql_options ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  ql_build_speed(${name})
endfunction()

set(QL_TEST_OPTIMIZATION -O1 CACHE STRING "Optimisation of the test programs' own code in the release variant")
# Sanitizer builds start each test process slowly (about 0.4 s of CPU before the first test, nine tenths of
# the smallest tests' time): ./test.sh runs their test programs in shards instead of a process per test.
# A failing shard's output names the failed tests; -DQL_TEST_SHARDS=OFF registers every test on its own.
option(QL_TEST_SHARDS "Register each test program as shards of about QL_TEST_SHARD_SIZE tests" OFF)
set(QL_TEST_SHARD_SIZE 25 CACHE STRING "Tests per shard when QL_TEST_SHARDS is on")

# The environment of every test process: where the sources are, and the sanitizers' options.
macro(ql_test_environment out)
  set(${out} "QL_SOURCE_DIR=${PROJECT_SOURCE_DIR};UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan/suppressions.txt")
endmacro()

# Registers <name>_tests as shards of about QL_TEST_SHARD_SIZE tests: GoogleTest's own sharding deals the
# program's tests out round-robin, so every test runs once, in one of the shards. The count comes from the
# test macros in the program's sources (a parameterised suite counts once; its shard only grows).
function(_ql_test_shards name)
  ql_test_environment(environment)
  get_target_property(_ql_sources ${name}_tests SOURCES)
  set(_ql_count 0)
  foreach(_ql_source IN LISTS _ql_sources)
    get_filename_component(_ql_path "${_ql_source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(_ql_path MATCHES "\\.cpp$" AND EXISTS "${_ql_path}")
      file(STRINGS "${_ql_path}" _ql_macros REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\(")
      list(LENGTH _ql_macros _ql_n)
      math(EXPR _ql_count "${_ql_count} + ${_ql_n}")
    endif()
  endforeach()
  math(EXPR _ql_shards "(${_ql_count} + ${QL_TEST_SHARD_SIZE} - 1) / ${QL_TEST_SHARD_SIZE}")
  if(_ql_shards LESS 1)
    set(_ql_shards 1)
  endif()
  foreach(_ql_shard RANGE 1 ${_ql_shards})
    math(EXPR _ql_index "${_ql_shard} - 1")
    set(_ql_name ${name}.shard${_ql_shard}of${_ql_shards})
    add_test(NAME ${_ql_name} COMMAND ${name}_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${_ql_name} PROPERTIES LABELS ${name} TIMEOUT 900
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${_ql_shards};GTEST_SHARD_INDEX=${_ql_index};${environment}")
  endforeach()
endfunction()

# Every test of a folder keeps what the programs store (the keychain, documents, caches) in a home of its
# own below the build folder, emptied before the tests of each ctest invocation (the fixture
# ql_test_homes, tests/CMakeLists.txt): a whole-program run never starts from what the person running the
# tests, another test at the same time or an earlier run saved. Links the programs open go to `true`, which
# opens nothing. (A test program makes a fresh home of its
# own besides, tests/support/TestMain.cpp.) Mesa's shader cache stays in the caller's home. Called once at
# the end of each folder that registers a test program, after the folder's own tests.
function(_ql_test_homes)
  if(DEFINED ENV{MESA_SHADER_CACHE_DIR})
    set(_ql_shader_cache "$ENV{MESA_SHADER_CACHE_DIR}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_ql_shader_cache "$ENV{XDG_CACHE_HOME}/mesa_shader_cache")
  else()
    set(_ql_shader_cache "$ENV{HOME}/.cache/mesa_shader_cache")
  endif()
  get_property(_ql_tests DIRECTORY PROPERTY TESTS)
  foreach(_ql_test IN LISTS _ql_tests)
    set(_ql_home ${CMAKE_BINARY_DIR}/test-homes/${_ql_test})
    set_property(TEST ${_ql_test} APPEND PROPERTY ENVIRONMENT
                 "HOME=${_ql_home}" "XDG_DATA_HOME=${_ql_home}/.local/share" "XDG_CONFIG_HOME=${_ql_home}/.config"
                 "XDG_CACHE_HOME=${_ql_home}/.cache" "XDG_STATE_HOME=${_ql_home}/.local/state"
                 "MESA_SHADER_CACHE_DIR=${_ql_shader_cache}" "QL_LINK_OPENER=true")
    set_property(TEST ${_ql_test} APPEND PROPERTY FIXTURES_REQUIRED ql_test_homes)
  endforeach()
endfunction()

# ql_test(<name> SOURCES ... [DEPS ...])
# One GoogleTest program per library: <name>_tests, every test registered in CTest with label <name>.
function(ql_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name}_tests ${A_SOURCES})
  target_link_libraries(${name}_tests PRIVATE ql_options ql_test_support ${A_DEPS} GTest::gtest ql_test_main)
  # The test code itself (not the libraries it tests) is compiled with light optimisation in the
  # optimised variants: it is most of the files, and -O3 only makes it slower to compile.
  target_compile_options(${name}_tests PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:${QL_TEST_OPTIMIZATION}>)
  ql_build_speed(${name}_tests TEST)
  ql_test_environment(_ql_test_env)
  get_property(_ql_homes_scheduled DIRECTORY PROPERTY QL_TEST_HOMES_SCHEDULED)
  if(NOT _ql_homes_scheduled)
    set_property(DIRECTORY PROPERTY QL_TEST_HOMES_SCHEDULED ON)
    cmake_language(DEFER CALL _ql_test_homes)
  endif()
  if(QL_TEST_SHARDS)
    # Counted once the folder's list file is done: some programs take more sources after ql_test.
    # (a deferred call reads its arguments when it runs: the name is written into it now)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _ql_test_shards [[${name}]])")
    return()
  endif()
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${name}."
    PROPERTIES
      LABELS ${name}
      TIMEOUT 120
      ENVIRONMENT "${_ql_test_env}")
endfunction()

# ql_client_test_processors(): called at the end of a test folder's list file. The tests named
# <lib>.client_* run whole programs (the client, often with the test peer) whose threads, the GL
# rasterizer's among them, keep more than one core busy: ctest counts each as two processors, so that
# -j N does not start N of them at once on N cores.
function(ql_client_test_processors)
  get_property(_ql_tests DIRECTORY PROPERTY TESTS)
  foreach(_ql_test IN LISTS _ql_tests)
    if(_ql_test MATCHES "^[a-z_]+\\.client_")
      set_tests_properties(${_ql_test} PROPERTIES PROCESSORS 2)
    endif()
  endforeach()
endfunction()

# ql_benchmark(<name> SOURCES ... [DEPS ...]): a Google Benchmark program, built but not run by CI.
function(ql_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ql_options ${A_DEPS} benchmark::benchmark)
  ql_build_speed(${name})
endfunction()

# ql_fuzz_target(<name> SOURCES ... [DEPS ...] [SECONDS n] [RSS_MB n] [MAX_LEN n])
# A libFuzzer program fuzz_<name> with its seed corpus in tests/fuzz/corpus/<name>/.
# It is registered as a CTest test (label "fuzz") that runs it for a few seconds, an input failing once
# the process holds more than RSS_MB megabytes (2048 by default); MAX_LEN bounds the inputs it makes
# (libFuzzer's own choice by default).
function(ql_fuzz_target name)
  cmake_parse_arguments(A "" "SECONDS;RSS_MB;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(NOT QL_FUZZ)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 5)
  endif()
  if(NOT A_RSS_MB)
    set(A_RSS_MB 2048)
  endif()
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 0)
  endif()
  add_executable(fuzz_${name} ${A_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ql_options ${A_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  ql_build_speed(fuzz_${name})
  add_test(NAME fuzz.${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/fuzz-run.sh $<TARGET_FILE:fuzz_${name}>
            ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name} ${A_SECONDS} ${A_RSS_MB} ${A_MAX_LEN})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300
                       ENVIRONMENT QL_SOURCE_DIR=${PROJECT_SOURCE_DIR})
endfunction()

# ql_glob(<var> <dir>...): the C++ sources of the given folders (not recursive). Libraries and test
# programs list their folder, not their files, so that adding a file needs no CMake edit.
function(ql_glob var)
  set(out)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND out ${found})
  endforeach()
  list(SORT out)
  set(${var} ${out} PARENT_SCOPE)
endfunction()
