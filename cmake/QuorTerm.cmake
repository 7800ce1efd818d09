# Warnings are errors in our own code only; third-party headers come in as SYSTEM.
function(quorterm_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A library made of every source in its folder (and subfolders), so subsystems can add files
# without touching the build.
function(quorterm_library name dir)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    add_library(${name} STATIC ${_srcs})
    quorterm_warnings(${name})
endfunction()

# Cases of one test suite (fixture) share a process, up to this many; 1 gives every case its own.
set(QUORTERM_TEST_GROUP_SIZE 8 CACHE STRING "Most test cases CTest runs in one process")

# One test executable per folder under tests/. ARGN after LIBS are link libraries. Its main()
# (tests/support/TestMain.cpp) sets up what the tests need, alone as under CTest: OFFSCREEN puts Qt on the
# offscreen platform (never for GL tests); OWN_DISPLAY starts an Xvfb display for each process, for tests
# that use the X clipboard, the focus, real windows or OpenGL. ISOLATE is a regular expression
# of the suites whose cases each need a process of their own (cmake/GTestGroups.cmake); SERIAL one of
# the cases ("Suite.Case") that run with no other test beside them (real input on a software-GL view).
# The three flavours of the tests' main(), each built once.
function(_quorterm_test_main target)
    if(TARGET ${target})
        return()
    endif()
    add_library(${target} STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    quorterm_warnings(${target})
    target_link_libraries(${target} PRIVATE GTest::gtest)
    if(target STREQUAL "quorterm_test_main_offscreen")
        target_compile_definitions(${target} PRIVATE QUORTERM_TEST_OFFSCREEN)
    elseif(target STREQUAL "quorterm_test_main_display")
        target_compile_definitions(${target} PRIVATE QUORTERM_TEST_OWN_DISPLAY)
    endif()
endfunction()

function(quorterm_test name)
    cmake_parse_arguments(T "OFFSCREEN;OWN_DISPLAY" "DIR;ISOLATE;SERIAL" "LIBS" ${ARGN})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${T_DIR}/*.cpp" "${T_DIR}/*.h")
    add_executable(${name} ${_srcs})
    quorterm_warnings(${name})
    set(_main quorterm_test_main)
    if(T_OFFSCREEN)
        set(_main quorterm_test_main_offscreen)
    elseif(T_OWN_DISPLAY)
        set(_main quorterm_test_main_display)
    endif()
    _quorterm_test_main(${_main})
    target_link_libraries(${name} PRIVATE ${T_LIBS} ${_main} GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # Qt values print as text in failure messages, in every test that sees Qt.
    target_compile_options(${name} PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h")
    target_compile_definitions(${name} PRIVATE
        QUORTERM_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        QUORTERM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        QUORTERM_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # The cases are listed once the executable is built, and CTest reads that list: one test per group
    # of cases instead of one process per case (start-up is most of a small case's time).
    set(_ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake")
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:${name}>" -D "OUT=${_ctest_file}" -D "NAME=${name}"
                -D "GROUP_SIZE=${QUORTERM_TEST_GROUP_SIZE}" -D "ISOLATE=${T_ISOLATE}" -D "SERIAL=${T_SERIAL}" -D TIMEOUT=300
                -D "WORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
                -P ${PROJECT_SOURCE_DIR}/cmake/GTestGroups.cmake
        BYPRODUCTS ${_ctest_file}
        VERBATIM)
    set(_include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
    file(WRITE ${_include}
        "if(EXISTS [==[${_ctest_file}]==])\n"
        "  include([==[${_ctest_file}]==])\n"
        "else()\n"
        "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()
