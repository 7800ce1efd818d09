# Run after a test executable is built (cmake -P): lists its cases and writes the CTest file that runs
# them, one process per group. A group is one test suite (fixture), or a part of it of at most
# GROUP_SIZE cases, so that a long suite still spreads over the cores; a suite whose name matches
# ISOLATE (a regular expression) runs one process per case; a group with a case whose "Suite.Case" matches
# SERIAL runs with no other test beside it. A failing group's output names its cases.
#
# In: EXE, OUT (the CTest file), NAME (the executable's target), GROUP_SIZE, ISOLATE, TIMEOUT (per case),
#     WORKDIR, SERIAL.
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${EXE}" --gtest_list_tests
    OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _rc TIMEOUT 60)
if(NOT _rc EQUAL 0)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_listing}\n${_errors}")
endif()

string(REPLACE "\r" "" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")

set(_suites "")
set(_suite "")
foreach(_line IN LISTS _lines)
    if(_line STREQUAL "")
        continue()
    endif()
    # "Suite." starts a suite; "  Case  # GetParam() = ..." is one of its cases.
    if(_line MATCHES "^  ([^ #]+)")
        set(_case "${CMAKE_MATCH_1}")
        if(_suite STREQUAL "" OR _case MATCHES "^DISABLED_" OR _suite MATCHES "^DISABLED_|/DISABLED_")
            continue()
        endif()
        string(MAKE_C_IDENTIFIER "${_suite}" _key)
        list(APPEND _cases_${_key} "${_case}")
    elseif(_line MATCHES "^([^ #]+)\\.")
        set(_suite "${CMAKE_MATCH_1}")
        list(APPEND _suites "${_suite}")
    endif()
endforeach()

set(_script "# Written by cmake/GTestGroups.cmake from ${NAME} --gtest_list_tests; do not edit.\n")
# _members: the group's cases as "Suite.Case", for SERIAL.
macro(_add_group _test_name _filter _count _members)
    math(EXPR _timeout "${TIMEOUT} * ${_count}")
    if(_timeout GREATER 1800)
        set(_timeout 1800)
    endif()
    string(APPEND _script
        "add_test([==[${_test_name}]==] [==[${EXE}]==] [==[--gtest_filter=${_filter}]==])\n"
        "set_tests_properties([==[${_test_name}]==] PROPERTIES TIMEOUT ${_timeout} "
        "WORKING_DIRECTORY [==[${WORKDIR}]==] LABELS [==[${NAME}]==])\n")
    if(NOT SERIAL STREQUAL "")
        foreach(_one ${_members})
            if("${_one}" MATCHES "${SERIAL}")
                string(APPEND _script "set_tests_properties([==[${_test_name}]==] PROPERTIES RUN_SERIAL TRUE)\n")
                break()
            endif()
        endforeach()
    endif()
endmacro()

foreach(_suite IN LISTS _suites)
    string(MAKE_C_IDENTIFIER "${_suite}" _key)
    set(_cases ${_cases_${_key}})
    list(LENGTH _cases _count)
    if(_count EQUAL 0)
        continue()
    endif()
    if(NOT ISOLATE STREQUAL "" AND _suite MATCHES "${ISOLATE}")
        foreach(_case IN LISTS _cases)
            _add_group("${_suite}.${_case}" "${_suite}.${_case}" 1 "${_suite}.${_case}")
        endforeach()
    elseif(_count LESS_EQUAL GROUP_SIZE)
        list(TRANSFORM _cases PREPEND "${_suite}." OUTPUT_VARIABLE _all)
        _add_group("${_suite}" "${_suite}.*" ${_count} "${_all}")
    else()
        # Parts of about equal size: Suite[1/3], Suite[2/3], ...
        math(EXPR _parts "(${_count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
        math(EXPR _last "${_parts} - 1")
        foreach(_part RANGE ${_last})
            math(EXPR _from "${_part} * ${_count} / ${_parts}")
            math(EXPR _to "(${_part} + 1) * ${_count} / ${_parts} - 1")
            set(_filter "")
            set(_n 0)
            foreach(_i RANGE ${_from} ${_to})
                list(GET _cases ${_i} _case)
                list(APPEND _filter "${_suite}.${_case}")
                math(EXPR _n "${_n} + 1")
            endforeach()
            set(_all ${_filter})
            list(JOIN _filter ":" _filter)
            math(EXPR _number "${_part} + 1")
            _add_group("${_suite}[${_number}/${_parts}]" "${_filter}" ${_n} "${_all}")
        endforeach()
    endif()
endforeach()

file(WRITE "${OUT}.tmp" "${_script}")
file(RENAME "${OUT}.tmp" "${OUT}")
