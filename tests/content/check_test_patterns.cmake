# Checks the expected-output patterns of the script tests (PASS_, FAIL_ and SKIP_REGULAR_EXPRESSION) for the
# two ways CMake quietly turns a pattern into something weaker than it reads:
#  - a semicolon: CMake splits a property value at every `;`, so the pattern becomes several patterns of which
#    any one matching is enough. A printed `;` is matched by `.`; an "either this or that" is written `(A|B)`.
#  - a single backslash before a character other than `\`, `"`, n, t or r: CMake drops it, so `\(` reaches the
#    regular expression as a group's `(` and `\?` as a quantifier. A literal character is written `\\(`.
#
#   cmake -DROOT=<folder> -P check_test_patterns.cmake   every CMakeLists.txt below the folder
#   cmake -DFILE=<file> -P check_test_patterns.cmake     one file
# Each pattern at fault is printed as file:line with its start; the script fails when there is any.
cmake_minimum_required(VERSION 3.20)

if(DEFINED FILE)
  set(pattern_files "${FILE}")
elseif(DEFINED ROOT)
  file(GLOB_RECURSE pattern_files "${ROOT}/CMakeLists.txt")
else()
  message(FATAL_ERROR "check_test_patterns: give -DROOT=<folder> or -DFILE=<file>")
endif()

# The file's semicolons become this character before any matching, so no result is split as a list.
string(ASCII 1 pattern_semicolon)
set(pattern_faults 0)
set(pattern_count 0)
foreach(pattern_file IN LISTS pattern_files)
  if(NOT EXISTS "${pattern_file}")
    message(FATAL_ERROR "check_test_patterns: no file ${pattern_file}")
  endif()
  file(READ "${pattern_file}" rest)
  string(REPLACE ";" "${pattern_semicolon}" rest "${rest}")
  set(line 1)
  while(TRUE)
    string(REGEX MATCH "(PASS|FAIL|SKIP)_REGULAR_EXPRESSION[ \t\r\n]+\"([^\"\\\\]|\\\\.)*\"" found "${rest}")
    if(found STREQUAL "")
      break()
    endif()
    math(EXPR pattern_count "${pattern_count} + 1")
    string(FIND "${rest}" "${found}" at)
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks break_count)
    math(EXPR line "${line} + ${break_count}")
    string(LENGTH "${found}" found_length)
    math(EXPR after "${at} + ${found_length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)

    set(fault "")
    if(found MATCHES "${pattern_semicolon}")
      set(fault "a semicolon splits it into alternatives")
    else()
      # Pairs of backslashes are one literal backslash each; what stays is a lone one before its character.
      string(REPLACE "\\\\" "" lone "${found}")
      if(lone MATCHES "\\\\[^\"ntr]")
        set(fault "a single backslash (CMake drops it) before '${CMAKE_MATCH_0}'")
      endif()
    endif()
    if(NOT fault STREQUAL "")
      math(EXPR pattern_faults "${pattern_faults} + 1")
      string(SUBSTRING "${found}" 0 100 start)
      string(REPLACE "${pattern_semicolon}" ";" start "${start}")
      message("${pattern_file}:${line}: ${fault}: ${start}")
    endif()
    string(REGEX MATCHALL "\n" breaks "${found}")
    list(LENGTH breaks break_count)
    math(EXPR line "${line} + ${break_count}")
  endwhile()
endforeach()

if(pattern_faults GREATER 0)
  message(FATAL_ERROR "${pattern_faults} of ${pattern_count} test pattern(s) at fault")
endif()
message("${pattern_count} test pattern(s), none split by a semicolon or losing a backslash")
