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

# One test executable per folder under tests/. ARGN after LIBS are link libraries;
# OFFSCREEN runs it with QT_QPA_PLATFORM=offscreen (never for GL tests).
function(quorterm_test name)
    cmake_parse_arguments(T "OFFSCREEN" "DIR" "LIBS" ${ARGN})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${T_DIR}/*.cpp" "${T_DIR}/*.h")
    add_executable(${name} ${_srcs})
    quorterm_warnings(${name})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # Qt values print as text in failure messages, in every test that sees Qt.
    target_compile_options(${name} PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h")
    target_compile_definitions(${name} PRIVATE
        QUORTERM_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        QUORTERM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        QUORTERM_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(_env "")
    if(T_OFFSCREEN)
        list(APPEND _env "QT_QPA_PLATFORM=offscreen")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 300)
endfunction()
