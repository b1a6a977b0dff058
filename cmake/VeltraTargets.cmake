# Helpers that give every Veltra target the same settings.

# Warnings for Veltra's own code; third-party headers come in as SYSTEM includes.
function(veltra_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wconversion
                                           -Wno-sign-conversion)
  if(VELTRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Precompiled headers: the heavy, stable third-party headers that most translation units read
# (nlohmann/json, fmt, the large standard headers; GoogleTest for tests) are compiled once per build
# by two anchor targets, veltra_pch and veltra_test_pch, and every library and test target reuses
# one of them (REUSE_FROM). A reused header is only valid with the flags it was made with: the
# anchors get the same warnings, language level, build type, sanitizers (global options) and the
# definitions that fmt and GoogleTest carry, and GCC's -Winvalid-pch, which CMake adds to every user
# of a precompiled header, turns a mismatch into a warning (an error under VELTRA_WERROR) instead of
# a silent slow build. Project headers never go in: a change to one would rebuild everything.
#
# Measured with g++ 12 at -O2 -g: parsing the library set costs 1.5 s of CPU per translation unit
# and the test set 2.3 s, loading their precompiled forms (130 and 180 MB) 0.5 s and 0.75 s. The
# load cost hardly depends on how much is in the header (the JSON library and fmt alone: 0.47 s), so
# a heavy header costs little in the units that do not use it: GoogleTest's mocks, which few tests
# read, are in for that reason.
#
# Every header is force-included (-include), so a file that forgets one of these #includes still
# compiles; configure with -DVELTRA_PRECOMPILED_HEADERS=OFF to check that each file includes what it
# uses. -fpch-preprocess keeps the header's name in preprocessed output, which ccache needs to hash
# the precompiled header (with sloppiness pch_defines,time_macros, set where ccache is chosen).
option(VELTRA_PRECOMPILED_HEADERS "Precompile the heavy third-party headers for libraries and tests" ON)
set(VELTRA_PCH_HEADERS
    <nlohmann/json.hpp> <fmt/core.h> <fmt/format.h>
    <algorithm> <array> <chrono> <cstdint> <expected> <filesystem> <fstream> <functional> <map>
    <memory> <mutex> <optional> <span> <sstream> <string> <string_view> <system_error> <utility>
    <variant> <vector>)
set(VELTRA_TEST_PCH_HEADERS ${VELTRA_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# veltra_add_precompiled_header_anchors(): creates the two anchor targets; called once, after the
# dependencies are found and the global compile options are set.
function(veltra_add_precompiled_header_anchors)
  if(NOT VELTRA_PRECOMPILED_HEADERS)
    return()
  endif()
  set(anchor ${CMAKE_BINARY_DIR}/precompiled_header_anchor.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Generated: the translation unit that carries the shared precompiled header.\n")
  add_library(veltra_pch OBJECT ${anchor})
  target_link_libraries(veltra_pch PRIVATE fmt::fmt nlohmann_json::nlohmann_json)
  veltra_target_defaults(veltra_pch)
  target_compile_options(veltra_pch PRIVATE -fpch-preprocess)
  target_precompile_headers(veltra_pch PRIVATE ${VELTRA_PCH_HEADERS})

  add_library(veltra_test_pch OBJECT ${anchor})
  target_link_libraries(veltra_test_pch PRIVATE fmt::fmt nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
  veltra_target_defaults(veltra_test_pch)
  target_compile_options(veltra_test_pch PRIVATE -fpch-preprocess)
  target_precompile_headers(veltra_test_pch PRIVATE ${VELTRA_TEST_PCH_HEADERS})
endfunction()

# veltra_use_precompiled_header(<target> [TEST]): <target> reuses the shared precompiled header (the
# test one with TEST). Its flags must match the anchor's: veltra_target_defaults, fmt, and GoogleTest
# for TEST.
function(veltra_use_precompiled_header target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  if(NOT VELTRA_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARG_TEST)
    target_precompile_headers(${target} REUSE_FROM veltra_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM veltra_pch)
  endif()
  target_compile_options(${target} PRIVATE -fpch-preprocess)
endfunction()

# veltra_library(<lib> [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...]): the library libs/<lib> as target
# veltra_<lib> (alias veltra::<lib>), built from its modules' sources src/<module>/*.cpp with public
# headers in include/veltra/<lib>/<module>/ (sources include their module's private headers as
# "<module>/<file>.hpp"), and its tests tests/<module>/*.cpp as veltra_<lib>_tests.
function(veltra_library lib)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*/*.cpp)
  set(target veltra_${lib})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  veltra_target_defaults(${target})
  veltra_use_precompiled_header(${target})
  add_library(veltra::${lib} ALIAS ${target})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*/*.cpp)
  if(tests)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} veltra::test_support ${ARG_TEST_DEPS}
                                                  GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    veltra_target_defaults(${target}_tests)
    veltra_use_precompiled_header(${target}_tests TEST)
    include(GoogleTest)
    gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "VELTRA_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# veltra_embed_files(<target> FILES <file>...): compiles the files into <target> as `std::string_view`
# constants in veltra::embedded, named after their paths from the repository root (letters, digits and
# _: libs/base/src/i18n/locales/en.json -> libs_base_src_i18n_locales_en_json), and declares them in the generated header
# "veltra/embedded/<target>.hpp", which the target and its users can include.
function(veltra_embed_files target)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(include_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded/include)
  set(declarations "")
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(abs ${file} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    string(MAKE_C_IDENTIFIER ${rel} symbol)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${abs} -DOUTPUT=${out} -DSYMBOL=${symbol}
              -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
      DEPENDS ${abs} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
      COMMENT "Embedding ${rel}")
    target_sources(${target} PRIVATE ${out})
    string(APPEND declarations "// ${rel}\nextern const std::string_view ${symbol};\n")
  endforeach()
  file(CONFIGURE OUTPUT ${include_dir}/veltra/embedded/${target}.hpp CONTENT
       "// Generated by veltra_embed_files; do not edit.\n#pragma once\n#include <string_view>\n\nnamespace veltra::embedded {\n${declarations}}  // namespace veltra::embedded\n")
  target_include_directories(${target} PUBLIC ${include_dir})
endfunction()
