# velqor_add_test(<name> LABEL <area> [SOURCES <files...>] [LIBS <targets...>] [ENV <NAME=VALUE>])
# velqor_test_sources(<name> SOURCES <files...> [LIBS <targets...>])
#
# One test program per area: every test binary is registered case by case with ctest and labelled
# with its area, so one area runs alone with `ctest -L <area>`. The folders of an area that has
# several add their files to its program with velqor_test_sources. ENV sets one more variable for
# its cases (for example QT_QPA_PLATFORM=offscreen for window tests); one only, because the test
# discovery flattens lists and a second entry would split the property.
#
# What a fresh build on a small machine spends its time on decides the rest:
# - Few programs: each one is a large link (debug information, sanitizers) and a run to list its
#   cases; lld links several times faster than the default linker where it is there.
# - The files of a program are compiled together in batches (a unity build), so the large headers
#   every test file includes (GoogleTest, Qt) are read and their templates made once a batch, not
#   once a file. A test file therefore names its file-local helpers so that they do not meet
#   another file's in the same batch. Configure with -DVELQOR_TEST_UNITY_BUILD=OFF to compile each
#   file on its own.
# - The programs are not position-independent: every case is a process of its own, and a
#   position-independent program of this size spends much of its start relocating itself.
# - No precompiled headers, here or in the window libraries: with unity batches a precompiled
#   header saves little parsing, and on a small machine loading a header image of several hundred
#   megabytes into every compile cost more than it saved (measured: the store tests' batches and
#   the workspace library each compiled about a quarter slower with one).
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VELQOR_TEST_LINK_WITH_LLD)
check_linker_flag(CXX "-no-pie" VELQOR_TEST_LINK_NO_PIE)
option(VELQOR_TEST_UNITY_BUILD "Compile the files of a test program together in batches" ON)

function(velqor_add_test name)
  cmake_parse_arguments(T "" "LABEL;ENV" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(VELQOR_TEST_LINK_WITH_LLD)
    target_link_options(${name} PRIVATE -fuse-ld=lld)
  endif()
  if(VELQOR_TEST_LINK_NO_PIE)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VELQOR_TEST_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VELQOR_BIN_DIR="${VELQOR_BIN_DIR}"
    VELQOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(extra_env)
  if(T_ENV)
    string(REGEX REPLACE "^([^=]+)=(.*)$" "\\1=set:\\2" modification "${T_ENV}")
    set(extra_env ENVIRONMENT_MODIFICATION "${modification}")
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "TZ=Asia/Shanghai" ${extra_env}
    DISCOVERY_TIMEOUT 60)
endfunction()

function(velqor_test_sources name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  target_sources(${name} PRIVATE ${T_SOURCES})
  if(T_LIBS)
    target_link_libraries(${name} PRIVATE ${T_LIBS})
  endif()
endfunction()
