# Build helpers shared by every layer.

# Narrow string literals of the program are Windows-1251, the program's code page.
set(RT_COMMON_FLAGS -Wall -Wextra -Wno-unused-parameter -fexec-charset=CP1251)
# GCC 12 at -O3 reports overlapping copies inside std::string's operator+ that cannot happen
# (its bug 105329); the warning would stop a Release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND RT_COMMON_FLAGS -Wno-restrict)
endif()
if(RT_WERROR)
  list(APPEND RT_COMMON_FLAGS -Werror)
endif()
# The program's own code is built at -O3 in the default build too: its sample loops (mixing,
# conversion, the FFT's window) and pixel loops are vectorised only there. The tests keep -O2,
# where GCC 12 does not report the false overflows that -O3's inlining of std::vector brings.
set(RT_LIBRARY_FLAGS $<$<CONFIG:RelWithDebInfo>:-O3>)
if(RT_SANITIZE)
  add_compile_options(-fsanitize=${RT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${RT_SANITIZE})
endif()

# rt_library(NAME SOURCES a.cpp ... DEPS lib ... [PKG pkg-config-module ...])
# One static library per platform piece or runtime family. Every target includes from the
# repository root: #include "platform/kernel32/kernel32.h".
function(rt_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PKG" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RT_COMMON_FLAGS} ${RT_LIBRARY_FLAGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  rt_link_pkg(${name} PUBLIC ${A_PKG})
endfunction()

# rt_link_pkg(target PUBLIC|PRIVATE module ...): link system libraries found by pkg-config.
function(rt_link_pkg target scope)
  if(NOT ARGN)
    return()
  endif()
  find_package(PkgConfig REQUIRED)
  foreach(mod IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "PKG_${mod}" var)
    if(NOT TARGET PkgConfig::${var})
      pkg_check_modules(${var} REQUIRED IMPORTED_TARGET GLOBAL ${mod})
    endif()
    target_link_libraries(${target} ${scope} PkgConfig::${var})
  endforeach()
endfunction()

# rt_test(NAME SOURCES a_test.cpp ... DEPS lib ... [LABELS l ...] [TIMEOUT s])
# A GoogleTest program registered with CTest as one test.
function(rt_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS;PKG" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RT_COMMON_FLAGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  rt_link_pkg(${name} PRIVATE ${A_PKG})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}"
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# rt_bench(NAME SOURCES a_bench.cpp ... DEPS lib ...): a Google Benchmark program (never a test).
function(rt_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RT_COMMON_FLAGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
