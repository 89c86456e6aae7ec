# sonelka_library(name [QT] DEPS ...): one library a folder, built from the
# folder's own sources so that adding a file needs no edit here.
function(sonelka_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    # A folder with headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# sonelka_tests(folder DEPS ...): every tests/<folder>/*_test.cpp goes into
# one GoogleTest executable, sonelka_<folder>_tests.
function(sonelka_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe sonelka_${folder}_tests)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  # A folder that needs its own main (an application object, say) puts it in main.cpp.
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/main.cpp)
    target_link_libraries(${exe} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # The code under test is built as the build type says; the tests
  # themselves gain nothing from the optimiser but take twice as long to
  # compile with it.
  target_compile_options(${exe} PRIVATE -O0)
  # Test files share most of what they instantiate (GoogleTest, Qt, our
  # fixtures): compiled in batches of eight, each batch compiles it once,
  # which halves the tests' build.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # GCC takes a fixture in the anonymous namespace of a file that is one of
  # a batch for a header's ODR trap.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
  endif()
  if(folder STREQUAL "app")
    set_target_properties(${exe} PROPERTIES AUTOMOC ON)
    # Only the window's tests have batches enough to repay a precompiled header.
    target_precompile_headers(${exe} PRIVATE <QtWidgets> <QtTest> <gtest/gtest.h> <gmock/gmock.h>)
    # Labels for a quick run of the fast ones (ctest -L "unit|window"):
    # suites that start the real program end in "RunTest", the soaks are
    # SoakTest and RandomActionsTest, the rest is the window on its own.
    set(e2e "*RunTest.*")
    set(soak "SoakTest.*:RandomActionsTest.*")
    sonelka_discover(${exe} e2e "${e2e}" 20)
    sonelka_discover(${exe} soak "${soak}" 40)
    sonelka_discover(${exe} window "-${e2e}:${soak}" 0)
  else()
    sonelka_discover(${exe} unit "*" 0)
  endif()
endfunction()

# cost: about the longest a test of the group takes, in seconds. ctest starts
# the dearest first, so that in a fresh build folder (no timings yet) no long
# one is left running alone at the end.
function(sonelka_discover exe label filter cost)
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
    PROPERTIES LABELS ${label} COST ${cost}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()
