# velqor_add_test(<name> LABEL <area> SOURCES <files...> LIBS <targets...> [ENV <NAME=VALUE>])
# Every test binary is registered case by case with ctest and labelled with its area,
# so one area runs alone with `ctest -L <area>`. ENV sets one more variable for its cases
# (for example QT_QPA_PLATFORM=offscreen for window tests); one only, because the test
# discovery flattens lists and a second entry would split the property.
#
# The test programs are many and large (debug information, sanitizers): where lld is there they are
# linked with it, several times faster than the default linker, which counts on a small machine.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VELQOR_TEST_LINK_WITH_LLD)

function(velqor_add_test name)
  cmake_parse_arguments(T "" "LABEL;ENV" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VELQOR_TEST_PROGRAMS ${name})
  if(VELQOR_TEST_LINK_WITH_LLD)
    target_link_options(${name} PRIVATE -fuse-ld=lld)
  endif()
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
