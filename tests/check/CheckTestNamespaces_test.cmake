# The test-namespace check against a small tree of its own: a file whose code sits in its own
# namespace passes; a file without it, one with a test after it closes and one with a helper
# before it opens are refused by name.
#
#   cmake -DCHECKER=<scripts/check-test-namespaces.cmake> -DWORK=<scratch folder> -P CheckTestNamespaces_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT CHECKER OR NOT WORK)
    message(FATAL_ERROR "CHECKER and WORK are required")
endif()

set(_bom "// A test.\n#include \"core/Currency.h\"\n\n#include <gtest/gtest.h>\n\nnamespace Teste_UBom {\n\nnamespace {\nint f() { return 1; }\n} // namespace\n\nTEST(UBom, Um)\n{\n    EXPECT_EQ(1, f());\n}\n\n} // namespace Teste_UBom\n\n#include \"UBom_test.moc\"\n")
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/tests/core/UBom_test.cpp "${_bom}")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECKER} RESULT_VARIABLE _rc OUTPUT_VARIABLE _o ERROR_VARIABLE _e)
set(_failures)
if(NOT _rc EQUAL 0)
    list(APPEND _failures "a clean tree was refused: ${_o}${_e}")
endif()

file(WRITE ${WORK}/tests/core/USem_test.cpp "#include <gtest/gtest.h>\nTEST(USem, Um) {}\n")
file(WRITE ${WORK}/tests/finance/ui/UDepois_test.cpp
     "#include <gtest/gtest.h>\nnamespace Teste_UDepois {\nTEST(UDepois, Um) {}\n} // namespace Teste_UDepois\nTEST(UDepois, Dois) {}\n")
file(WRITE ${WORK}/tests/stock/Blo.Antes_test.cpp
     "#include <gtest/gtest.h>\nstruct Fixture {};\nnamespace Teste_Blo_Antes {\nTEST(Antes, Um) {}\n} // namespace Teste_Blo_Antes\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECKER} RESULT_VARIABLE _rc OUTPUT_VARIABLE _o ERROR_VARIABLE _e)
if(_rc EQUAL 0)
    list(APPEND _failures "planted files passed")
endif()
foreach(_name tests/core/USem_test.cpp tests/finance/ui/UDepois_test.cpp tests/stock/Blo.Antes_test.cpp)
    string(FIND "${_o}${_e}" "${_name}:" _at)
    if(_at EQUAL -1)
        list(APPEND _failures "${_name} was not named")
    endif()
endforeach()
string(FIND "${_o}${_e}" "UBom_test.cpp" _at)
if(NOT _at EQUAL -1)
    list(APPEND _failures "the clean file was named too")
endif()
file(REMOVE_RECURSE ${WORK})
if(_failures)
    message(FATAL_ERROR "check-test-namespaces: ${_failures}")
endif()
message(STATUS "ok")
