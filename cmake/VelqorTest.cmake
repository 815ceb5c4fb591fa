# velqor_add_test(<name> LABEL <area> SOURCES <files...> LIBS <targets...>)
# Every test binary is registered case by case with ctest and labelled with its area,
# so one area runs alone with `ctest -L <area>`.
function(velqor_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VELQOR_BIN_DIR="${VELQOR_BIN_DIR}"
    VELQOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "TZ=Asia/Shanghai"
    DISCOVERY_TIMEOUT 60)
endfunction()
