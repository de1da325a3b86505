# Build helpers shared by every folder.

# ravx_subsystem([NAME lib] [DEPS lib...] [EXCLUDE file...])
# One static library per subsystem or platform layer, named after its folder ("platform/win" -> platform_win)
# unless NAME is given (where the folder's name is taken by another target), built from the folder's own .cpp
# files. The project root is the include root: #include "kernel/Log.h".
function(ravx_subsystem)
  cmake_parse_arguments(A "" "NAME" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${rel})
  if(A_NAME)
    set(name ${A_NAME})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(ex IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY RAVX_LIBS ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# ravx_reaches(<out> <lib> <item>...): whether linking the items pulls in target <lib>, directly or through the
# libraries' own dependencies.
function(ravx_reaches out lib)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item STREQUAL lib)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(deps ${item} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# ravx_link_test_doubles(<target> <lib>...): the test doubles of the platform layers the program links (the
# recording graphics and sound devices, the scripted dialogs). They are built for test programs only and register
# themselves at start-up, so they are linked whole.
function(ravx_link_test_doubles target)
  foreach(layer d3d8 sound dialog)
    if(TARGET test_${layer}_doubles)
      ravx_reaches(found platform_${layer} ${ARGN})
      if(found)
        target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,test_${layer}_doubles>")
      endif()
    endif()
  endforeach()
endfunction()

# Tests search the local network only on the loopback range: without this file a search would broadcast to
# 255.255.255.255, the shipped default.
set(RAVX_TEST_LISTING ${CMAKE_BINARY_DIR}/testrun/Listing.txt)
file(WRITE ${RAVX_TEST_LISTING} "GameName=ravonix3\nSecretKey=tEst42\nMaster=\nBroadcast=127.255.255.255\n")
set(RAVX_TEST_ENV
  "SDL_VIDEODRIVER=offscreen"
  "ALSOFT_DRIVERS=null"
  "RAVX_REGISTRY=${CMAKE_BINARY_DIR}/testrun/registry.txt"
  "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/testrun/config"
  "RAVX_LISTING_SETTINGS=${RAVX_TEST_LISTING}")
# The sanitizer runs check for leaks: system libraries stay loaded to the end (tests/common/KeepSystemLibraries.c)
# and the leaks that are theirs are suppressed by library name.
if(RAVX_SANITIZE)
  set(RAVX_KEEP_LIBRARIES ${CMAKE_BINARY_DIR}/tests/libravx_keep_system_libraries.so)
  list(APPEND RAVX_TEST_ENV "LD_PRELOAD=${RAVX_KEEP_LIBRARIES}"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/common/lsan.supp:print_suppressions=0")
endif()

# Tests that start the game on its fixed ports hold the lock ravx_net_ports, so that they take turns; where the
# user may make network namespaces, each runs in one of its own instead, beside the others. One after another they
# were the longest path through the suite.
execute_process(COMMAND unshare -n sh -c "ip link set lo up" RESULT_VARIABLE RAVX_OWN_NETWORK OUTPUT_QUIET ERROR_QUIET)
set(RAVX_OWN_NETWORK_RUNNER)
if(RAVX_OWN_NETWORK EQUAL 0)
  set(RAVX_OWN_NETWORK_RUNNER ${CMAKE_SOURCE_DIR}/tests/common/own-network.sh)
endif()

# ravx_fixed_address(<target>): a test or fuzz program is linked at a fixed address. The suites start each of
# their thousands of cases as a process of its own, and a position-independent program has the loader relocate
# every pointer in its data first: in the sanitizer build (its globals and coverage tables) that is over a million
# relocations and an eighth to a fifth of a short case's processor time. The shipped programs stay position
# independent.
function(ravx_fixed_address target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# The test programs can share one precompiled header. In clang's instrumented build (-O0), the longest path of a run
# from a cold compiler cache, GoogleTest's header is most of a test file's compile, and a cold build compiles some
# four hundred of them: the header takes off over two fifths of their processor time. gcc's optimised build spends
# its time in code generation instead: there it saves a fifth at best, while its 90 MB header makes every ccache hit
# ten times as long, so it is off by default there.
# ccache caches compiles that use it only when told to ignore what it cannot see through a precompiled header (the
# macros of the source before it, time stamps), so those compiles run through ccache with that setting, in every
# build of the tree and not only in the scripts'.
set(RAVX_TEST_PCH_DEFAULT OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(RAVX_TEST_PCH_DEFAULT ON)
endif()
option(RAVX_TEST_PCH "Compile the test programs with a shared precompiled header" ${RAVX_TEST_PCH_DEFAULT})
set(RAVX_TEST_PCH_LAUNCHER)
if(CCACHE_PROGRAM)
  set(RAVX_TEST_PCH_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
endif()

# ravx_test_pch_host(): the target test_pch makes the tests' precompiled header. It is called in the folder whose
# compile options the test programs inherit (tests/CMakeLists.txt), and compiles as their own sources do: with what
# every one of them links (the macros of test_common's libraries), position independent for an executable. The
# compilers refuse a header made with other code generation options or macros it tests.
function(ravx_test_pch_host)
  if(NOT RAVX_TEST_PCH)
    return()
  endif()
  set(src ${CMAKE_CURRENT_BINARY_DIR}/TestPch.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// Only the precompiled header is wanted from this target.\n")
  add_library(test_pch OBJECT ${src})
  target_link_libraries(test_pch PRIVATE test_common GTest::gtest)
  set_target_properties(test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  if(CMAKE_POSITION_INDEPENDENT_CODE)
    target_compile_options(test_pch PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
  target_precompile_headers(test_pch PRIVATE <gtest/gtest.h>)
  # clang records the headers' file times in the header it makes and refuses it when they differ: a header that
  # ccache gives back, or that another checkout made, would never be used.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(test_pch PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  if(RAVX_TEST_PCH_LAUNCHER)
    set_target_properties(test_pch PROPERTIES CXX_COMPILER_LAUNCHER "${RAVX_TEST_PCH_LAUNCHER}")
  endif()
endfunction()

# ravx_test(NAME n LABEL unit|gl|net|e2e [LIBS ...] [SOURCES ...] [NO_MAIN] [RESOURCE_LOCK name] [TIMEOUT s])
# A GoogleTest program; without SOURCES it takes every .cpp of the calling folder. Each test case becomes one
# CTest test with the label, run in the headless environment. Tests that share a resource (a fixed port) name
# the same lock, so parallel runs take turns (ravx_net_ports: see above). TIMEOUT (300 s by default) must exceed
# the longest wait of the program's own, or a slow run is cut off without its report.
function(ravx_test)
  cmake_parse_arguments(A "NO_MAIN" "NAME;LABEL;RESOURCE_LOCK;TIMEOUT" "LIBS;SOURCES" ${ARGN})
  if(A_LABEL STREQUAL "gl" AND NOT RAVX_GL_TESTS)
    return()
  endif()
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} test_common GTest::gtest)
  ravx_fixed_address(${A_NAME})
  if(TARGET test_pch)
    target_precompile_headers(${A_NAME} REUSE_FROM test_pch)
    if(RAVX_TEST_PCH_LAUNCHER)
      set_target_properties(${A_NAME} PROPERTIES CXX_COMPILER_LAUNCHER "${RAVX_TEST_PCH_LAUNCHER}")
    endif()
  endif()
  ravx_link_test_doubles(${A_NAME} ${A_LIBS})
  if(NOT A_NO_MAIN)
    target_link_libraries(${A_NAME} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(workdir ${CMAKE_BINARY_DIR}/testrun/${A_NAME})
  file(MAKE_DIRECTORY ${workdir})
  # The headless environment goes in front of the command: a list-valued ENVIRONMENT property does not survive
  # test discovery in this CMake version.
  set(runner env ${RAVX_TEST_ENV})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(lock)
  set(lock_name "")
  if(A_RESOURCE_LOCK STREQUAL "ravx_net_ports" AND RAVX_OWN_NETWORK_RUNNER)
    list(PREPEND runner ${RAVX_OWN_NETWORK_RUNNER})
  elseif(A_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${A_RESOURCE_LOCK})
    set(lock_name ${A_RESOURCE_LOCK})
  endif()
  if(RAVX_TEST_BATCHES)
    ravx_test_batches(${A_NAME} ${workdir} ${A_LABEL} ${A_TIMEOUT} "${lock_name}" RUNNER ${runner}
      SOURCES ${A_SOURCES})
    return()
  endif()
  set_target_properties(${A_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${runner}")
  gtest_discover_tests(${A_NAME}
    WORKING_DIRECTORY ${workdir}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT} ${lock})
endfunction()

# ravx_fuzz(NAME n SOURCES ... LIBS ... [SECONDS s] [SEEDS file...] [CORPUS folder] [ARGS ...])
# A libFuzzer target, built only with RAVX_FUZZ; CTest runs it briefly from a generated seed corpus, into which the
# SEEDS files are copied, plus the checked-in CORPUS folder when there is one (read only: new finds go to the
# generated one). The run is seeded and counted, so the suite gives the same verdict every time; longer runs are
# done by hand.
function(ravx_fuzz)
  cmake_parse_arguments(A "" "NAME;SECONDS;CORPUS" "LIBS;SOURCES;SEEDS;ARGS" ${ARGN})
  if(NOT RAVX_FUZZ)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS ${RAVX_FUZZ_SECONDS})
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  ravx_link_test_doubles(${A_NAME} ${A_LIBS})
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  ravx_fixed_address(${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/${A_NAME}.corpus)
  file(MAKE_DIRECTORY ${corpus})
  if(A_SEEDS)
    file(COPY ${A_SEEDS} DESTINATION ${corpus})
  endif()
  set(seeds)
  if(A_CORPUS)
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${A_CORPUS})
  endif()
  add_test(NAME ${A_NAME}
    COMMAND ${A_NAME} -seed=1 -runs=20000 -max_total_time=${A_SECONDS} -rss_limit_mb=2048 -timeout=20 ${A_ARGS}
            ${corpus} ${seeds}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_tests_properties(${A_NAME} PROPERTIES LABELS fuzz ENVIRONMENT "${RAVX_TEST_ENV}" TIMEOUT 300)
endfunction()

# ravx_bench(NAME n SOURCES ... LIBS ...): a Google Benchmark program, never run by the tests.
function(ravx_bench)
  cmake_parse_arguments(A "" "NAME" "LIBS;SOURCES" ${ARGN})
  if(NOT RAVX_BENCH OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} benchmark::benchmark_main)
  ravx_link_test_doubles(${A_NAME} ${A_LIBS})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TestBatches.cmake)
