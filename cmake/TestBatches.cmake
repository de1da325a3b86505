# Test programs whose cases run in batches: a few processes per program instead of one per case.
#
# In the sanitizer build a process of its own costs more than most cases do: the instrumented program's start, the
# registration of its globals and the leak check at its end take about half a second of processor each time, and the
# suite has some two thousand cases. A batch runs a share of a program's cases in one process (GoogleTest's shards)
# and still checks every one of them, leaks included, at the end of its process. The long cases of the build
# (tests/long-tests.txt) keep a test of their own under their case's name, so that they start first and ctest's
# figures for them hold.
option(RAVX_TEST_BATCHES "Run each test program's short cases in a few processes instead of one per case" OFF)
set(RAVX_TEST_BATCH_CASES 16 CACHE STRING "Cases of a test program that share one process of a batched run")
set(RAVX_TEST_SKIP "" CACHE STRING
  "GoogleTest patterns (a CMake list) of cases that a batched run leaves out, where the other build runs them")

# The long cases of this build: the first column of figures counts for the first build, the second for the
# sanitizer build; 0 there means the case does not run long (or at all) in it.
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/long-tests.txt ravx_long_lines REGEX "^[A-Za-z]")
set(RAVX_LONG_CASES "")
foreach(line IN LISTS ravx_long_lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields count)
  if(count LESS 3)
    continue()
  endif()
  list(GET fields 0 name)
  if(RAVX_SANITIZE)
    list(GET fields 2 seconds)
  else()
    list(GET fields 1 seconds)
  endif()
  if(name MATCHES "^[A-Za-z0-9_]+\\.[A-Za-z0-9_]+$" AND seconds GREATER 0)
    list(APPEND RAVX_LONG_CASES ${name})
  endif()
endforeach()
unset(ravx_long_lines)

# ravx_test_batches(<program> <workdir> <label> <timeout> <lock or ""> RUNNER <runner...> SOURCES <source...>)
# Registers the program's cases as batches, plus one test for each long case its sources define.
function(ravx_test_batches program workdir label timeout lock)
  cmake_parse_arguments(A "" "" "RUNNER;SOURCES" ${ARGN})
  # The sources' text: their case definitions count the cases and find the long ones.
  set(code "")
  foreach(source IN LISTS A_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(EXISTS ${path} AND NOT IS_DIRECTORY ${path})
      file(READ ${path} text)
      string(APPEND code "\n${text}")
    endif()
  endforeach()
  # The long cases and the named cases left out that the sources define.
  set(separate "")
  set(defined_skips 0)
  set(named ${RAVX_LONG_CASES} ${RAVX_TEST_SKIP})
  list(REMOVE_DUPLICATES named)
  foreach(name IN LISTS named)
    if(NOT name MATCHES "^([A-Za-z0-9_]+)\\.([A-Za-z0-9_]+)$")
      continue()
    endif()
    if(code MATCHES "TEST(_F|_P)?\\([ \t\r\n]*${CMAKE_MATCH_1}[ \t\r\n]*,[ \t\r\n]*${CMAKE_MATCH_2}[ \t\r\n]*\\)")
      if(name IN_LIST RAVX_TEST_SKIP)
        math(EXPR defined_skips "${defined_skips} + 1")
      else()
        list(APPEND separate ${name})
      endif()
    endif()
  endforeach()
  string(REGEX MATCHALL "\n[ \t]*(TYPED_)?TEST(_F|_P)?\\(" definitions "${code}")
  list(LENGTH definitions cases)
  list(LENGTH separate separate_count)
  math(EXPR batches
    "(${cases} - ${separate_count} - ${defined_skips} + ${RAVX_TEST_BATCH_CASES} - 1) / ${RAVX_TEST_BATCH_CASES}")

  set(properties LABELS ${label} WORKING_DIRECTORY ${workdir})
  if(lock)
    list(APPEND properties RESOURCE_LOCK ${lock})
  endif()
  foreach(name IN LISTS separate)
    add_test(NAME ${name} COMMAND ${A_RUNNER} $<TARGET_FILE:${program}> --gtest_filter=${name})
    set_tests_properties(${name} PROPERTIES ${properties} TIMEOUT ${timeout})
  endforeach()
  if(batches LESS 1)
    return()
  endif()

  # GoogleTest reads "-" as "every case but these".
  set(left_out ${separate} ${RAVX_TEST_SKIP})
  list(JOIN left_out ":" left_out)
  set(filter)
  if(left_out)
    set(filter "--gtest_filter=-${left_out}")
  endif()
  # A batch runs its cases one after another: it may take the suite's longest limit.
  set(batch_timeout ${timeout})
  if(batch_timeout LESS 900)
    set(batch_timeout 900)
  endif()
  math(EXPR last "${batches} - 1")
  foreach(index RANGE ${last})
    set(name ${program}.batch${index})
    # The runner ends with env and its settings: the shard's two go after them.
    add_test(NAME ${name}
      COMMAND ${A_RUNNER} GTEST_TOTAL_SHARDS=${batches} GTEST_SHARD_INDEX=${index} $<TARGET_FILE:${program}> ${filter})
    set_tests_properties(${name} PROPERTIES ${properties} TIMEOUT ${batch_timeout})
  endforeach()
endfunction()
