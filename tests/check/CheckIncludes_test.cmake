# The include check against a small tree of its own: a clean tree passes, and each planted
# wrong include (or misplaced file) makes it fail with its reason.
#
#   cmake -DCHECKER=<scripts/check-includes.cmake> -DWORK=<scratch folder> -P CheckIncludes_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT CHECKER OR NOT WORK)
    message(FATAL_ERROR "CHECKER and WORK are required")
endif()

# Three folders of a small table: registries uses shell, shell uses core; sales uses registries.
set(_rules "${WORK}/rules.cmake")
set(_qt "${WORK}/qt")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${_qt}/QtWidgets ${_qt}/QtPrintSupport)
file(WRITE ${_qt}/QtWidgets/QWidget "")
file(WRITE ${_qt}/QtPrintSupport/QPrinter "")
file(WRITE ${_rules} "
set(KELMORA_FOLDERS core shell registries sales)
set(KELMORA_ALLOW_core core)
set(KELMORA_ALLOW_core_ui core_ui core)
set(KELMORA_ALLOW_shell shell core)
set(KELMORA_ALLOW_shell_ui shell_ui shell core core_ui)
set(KELMORA_ALLOW_registries registries shell core)
set(KELMORA_ALLOW_registries_ui registries_ui registries shell core core_ui shell_ui)
set(KELMORA_ALLOW_sales sales registries shell core)
set(KELMORA_ALLOW_sales_ui sales_ui sales registries shell core core_ui shell_ui)
set(KELMORA_WIDGET_MODULES Widgets PrintSupport)
set(KELMORA_WIDGET_HEADER_DIRS ${_qt}/QtWidgets ${_qt}/QtPrintSupport)
")

# A clean tree: engines on engines below them, screens on the widget bases and lower engines.
set(_clean
    "src/core/Texto.h|#include <QString>\n#include <QImage>\n"
    "src/core/Texto.cpp|#include \"core/Texto.h\"\n#include <QtCore/QList>\n#include \"Texto.moc\"\n"
    "src/core/ui/Edit.h|#include \"core/Texto.h\"\n#include <QWidget>\n#include <QtWidgets/QLabel>\n"
    "src/shell/Sessao.cpp|#include \"core/Texto.h\"\n"
    "src/shell/ui/Base.h|#include \"core/ui/Edit.h\"\n#include \"shell/Sessao.h\"\n"
    "src/registries/Dto.Marca.h|#include \"shell/Sessao.h\"\n#include <libxml/tree.h>\n"
    "src/registries/ui/UMarcas.cpp|#include \"shell/ui/Base.h\"\n#include <QPrinter>\n"
    "src/sales/Venda.cpp|#include \"registries/Dto.Marca.h\"\n"
    "src/app/UTelas.cpp|#include \"sales/ui/Tela.h\"\n#include \"registries/ui/UMarcas.h\"\n")

function(write_tree dir)
    file(REMOVE_RECURSE ${dir})
    foreach(_entry IN LISTS ARGN)
        string(FIND "${_entry}" "|" _bar)
        string(SUBSTRING "${_entry}" 0 ${_bar} _path)
        math(EXPR _from "${_bar} + 1")
        string(SUBSTRING "${_entry}" ${_from} -1 _text)
        string(REPLACE "\\n" "\n" _text "${_text}")
        file(WRITE ${dir}/${_path} "${_text}")
    endforeach()
endfunction()

function(run_checker dir rc_out text_out)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${dir} -DRULES=${_rules} -P ${CHECKER}
                    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    set(${rc_out} ${_rc} PARENT_SCOPE)
    set(${text_out} "${_out}${_err}" PARENT_SCOPE)
endfunction()

set(_failures)
write_tree(${WORK}/clean ${_clean})
run_checker(${WORK}/clean _rc _text)
if(NOT _rc EQUAL 0)
    list(APPEND _failures "the clean tree was refused:\n${_text}")
endif()

# Each case plants one file into the clean tree: the file, its text, the reason expected.
set(_cases
    "src/core/Janela.h|#include <QWidget>\n|#include <QWidget>: a Qt widget header in an engine file"
    "src/registries/Calculo.cpp|#include <QtWidgets/QLabel>\n|#include <QtWidgets/QLabel>: a Qt widget header in an engine file"
    "src/sales/Recibo.cpp|#include <QPrinter>\n|#include <QPrinter>: a Qt widget header in an engine file"
    "src/registries/Blo.Marca.cpp|#include \"core/ui/Edit.h\"\n|#include \"core/ui/Edit.h\": a widget header in an engine file"
    "src/registries/Blo.Produto.cpp|#include \"sales/Venda.h\"\n|registries does not use sales"
    "src/core/Config.cpp|#include \"shell/Sessao.h\"\n|core does not use shell"
    "src/shell/ui/Menu.cpp|#include \"registries/Dto.Marca.h\"\n|shell_ui does not use registries"
    "src/sales/ui/Tela.cpp|#include \"registries/ui/UMarcas.h\"\n|screens of another folder are reached through the table of screens"
    "src/registries/Pessoa.cpp|#include \"app/UTelas.h\"\n|src/app is the top, nothing includes it"
    "src/registries/products/Dto.Produto.h|#include <QString>\n|this file is in no library"
    "src/stock/Estoque.h|#include <QString>\n|src/stock/ is not a declared folder"
    "src/sales/Conexao.cpp|#include \"core/Texto.h\"\ndm->TimerReconect->stop()\n|uses TimerReconect-> without #include <QTimer>")
foreach(_case IN LISTS _cases)
    string(REPLACE "|" ";" _fields "${_case}")
    list(GET _fields 0 _path)
    list(GET _fields 1 _text)
    list(GET _fields 2 _reason)
    write_tree(${WORK}/case ${_clean} "${_path}|${_text}")
    run_checker(${WORK}/case _rc _out)
    if(_rc EQUAL 0)
        list(APPEND _failures "${_path} was let through")
    else()
        string(FIND "${_out}" "${_path}: " _at)
        string(FIND "${_out}" "${_reason}" _why)
        if(_at EQUAL -1 OR _why EQUAL -1)
            list(APPEND _failures "${_path}: expected \"${_reason}\", got:\n${_out}")
        endif()
        # Only the planted file is reported.
        string(REGEX MATCHALL "src/[^:\n]*: " _reported "${_out}")
        list(REMOVE_DUPLICATES _reported)
        list(LENGTH _reported _n)
        if(NOT _n EQUAL 1)
            list(APPEND _failures "${_path}: other files were reported too:\n${_out}")
        endif()
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
if(_failures)
    list(JOIN _failures "\n" _all)
    message(FATAL_ERROR "${_all}")
endif()
message(STATUS "check-includes: the clean tree passes and every planted include is refused")
