# Shared helpers for the project's CMake files.

# dovrane_add_subdirs(): add every direct subfolder that has a CMakeLists.txt.
function(dovrane_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# dovrane_headers(target folder): the library's headers, included as "folder/name.h", are all its
# users see of the source tree through it: each library exports a folder of its own, made in the
# build tree with only a link to the library's folder in it, rather than the tree's root. So a
# library that includes a header of a layer above it, which it does not link, fails to build.
function(dovrane_headers target folder)
  set(view ${PROJECT_BINARY_DIR}/include/${target})
  if(NOT EXISTS ${view}/${folder})
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${view})
endfunction()

# dovrane_gtest(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...])
# A GoogleTest program registered with CTest as one test per case.
# Every test program links GoogleTest, so a build with tests cannot do without it.
# A cross build compiles GoogleTest from Debian's sources with the cross compiler, and registers
# each test program as one test: every program start under Wine costs a second or more.
if(DOVRANE_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endif()
function(dovrane_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600)
  else()
    # A test that skips itself (GTEST_SKIP, with its reason in the output) shows as skipped.
    gtest_discover_tests(${T_NAME}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endfunction()

# dovrane_test_version(target): the project's VERSION as the tests of the built program expect it,
# so that a release changes one line: DOVRANE_VERSION ("2.0.1.5") and the two words of the fixed
# file information (major.minor and patch.tweak).
function(dovrane_test_version target)
  math(EXPR ms "(${PROJECT_VERSION_MAJOR} << 16) | ${PROJECT_VERSION_MINOR}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR ls "(${PROJECT_VERSION_PATCH} << 16) | ${PROJECT_VERSION_TWEAK}" OUTPUT_FORMAT HEXADECIMAL)
  target_compile_definitions(${target} PRIVATE DOVRANE_VERSION="${PROJECT_VERSION}"
    DOVRANE_VERSION_MS=${ms} DOVRANE_VERSION_LS=${ls})
endfunction()
