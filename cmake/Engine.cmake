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

if(QL_SANITIZE)
  set(_ql_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(ql_options INTERFACE ${_ql_san} -g -O1)
  target_link_options(ql_options INTERFACE ${_ql_san})
  # Checked standard containers: an out-of-range operator[], back() of an empty string and the
  # like abort here instead of reading past the end unnoticed.
  target_compile_definitions(ql_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()
if(QL_TSAN)
  target_compile_options(ql_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -g -O1)
  target_link_options(ql_options INTERFACE -fsanitize=thread)
endif()
if(QL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QL_FUZZ needs clang")
  endif()
  # Libraries get coverage instrumentation; only fuzz targets link the fuzzer's main.
  target_compile_options(ql_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# ql_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per folder under src/. Headers are included as "<folder>/<File>.h".
function(ql_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ql_options ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# ql_test(<name> SOURCES ... [DEPS ...])
# One GoogleTest program per library: <name>_tests, every test registered in CTest with label <name>.
function(ql_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name}_tests ${A_SOURCES})
  target_link_libraries(${name}_tests PRIVATE ql_options ql_test_support ${A_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${name}."
    PROPERTIES
      LABELS ${name}
      TIMEOUT 120
      ENVIRONMENT "QL_SOURCE_DIR=${PROJECT_SOURCE_DIR};UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ASAN_OPTIONS=detect_leaks=1")
endfunction()

# ql_benchmark(<name> SOURCES ... [DEPS ...]): a Google Benchmark program, built but not run by CI.
function(ql_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ql_options ${A_DEPS} benchmark::benchmark)
endfunction()

# ql_fuzz_target(<name> SOURCES ... [DEPS ...] [SECONDS n])
# A libFuzzer program fuzz_<name> with its seed corpus in tests/fuzz/corpus/<name>/.
# It is registered as a CTest test (label "fuzz") that runs it for a few seconds.
function(ql_fuzz_target name)
  cmake_parse_arguments(A "" "SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT QL_FUZZ)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 5)
  endif()
  add_executable(fuzz_${name} ${A_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ql_options ${A_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME fuzz.${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/fuzz-run.sh $<TARGET_FILE:fuzz_${name}>
            ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name} ${A_SECONDS})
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
