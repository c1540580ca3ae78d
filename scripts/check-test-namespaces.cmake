# The test files of a folder are built into one program, several files to a batch: each file keeps
# its code in a namespace of its own, named after it (tests/finance/UTransferencia_test.cpp:
# Teste_UTransferencia), so that no two files' helpers, fixtures or tests clash or silently stand
# for one another. This check refuses a test file without that namespace, or with a test, a
# fixture or a helper before it opens or after it closes.
#
#   cmake -DROOT=<checkout> -P scripts/check-test-namespaces.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
    message(FATAL_ERROR "check-test-namespaces: ROOT is required")
endif()
get_filename_component(ROOT ${ROOT} ABSOLUTE)

file(GLOB_RECURSE _files ${ROOT}/tests/*_test.cpp)
set(_problems)
set(_count 0)
foreach(_f IN LISTS _files)
    math(EXPR _count "${_count} + 1")
    file(RELATIVE_PATH _rel ${ROOT} ${_f})
    get_filename_component(_unit ${_f} NAME)
    string(REGEX REPLACE "_test\\.cpp$" "" _unit ${_unit})
    string(REPLACE "." "_" _unit ${_unit})
    set(_ns "Teste_${_unit}")
    file(READ ${_f} _text)
    string(FIND "${_text}" "\nnamespace ${_ns} {\n" _open)
    string(FIND "${_text}" "\n} // namespace ${_ns}\n" _close REVERSE)
    if(_open EQUAL -1 OR _close EQUAL -1)
        list(APPEND _problems "${_rel}: its code is not inside 'namespace ${_ns} {' ... '} // namespace ${_ns}'")
        continue()
    endif()
    string(SUBSTRING "${_text}" 0 ${_open} _before)
    string(LENGTH "\n} // namespace ${_ns}\n" _closelen)
    math(EXPR _after_at "${_close} + ${_closelen}")
    string(SUBSTRING "${_text}" ${_after_at} -1 _after)
    # Outside the namespace only comments, the includes (the moc's at the end) and blank lines.
    foreach(_part _before _after)
        string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" _t "${${_part}}")
        string(REGEX REPLACE "//[^\n]*" "" _t "${_t}")
        string(REGEX REPLACE "#[^\n]*" "" _t "${_t}")
        string(REGEX REPLACE "[ \t\r\n]" "" _t "${_t}")
        if(NOT _t STREQUAL "")
            string(SUBSTRING "${_t}" 0 60 _t)
            list(APPEND _problems "${_rel}: code outside namespace ${_ns}: ${_t}")
        endif()
    endforeach()
endforeach()

if(_count EQUAL 0)
    list(APPEND _problems "no test file found under ${ROOT}/tests")
endif()
if(_problems)
    foreach(_p IN LISTS _problems)
        message("${_p}")
    endforeach()
    list(LENGTH _problems _n)
    message(FATAL_ERROR "check-test-namespaces: ${_n} test file(s) refused")
endif()
message(STATUS "check-test-namespaces: ${_count} test files, each in its own namespace")
