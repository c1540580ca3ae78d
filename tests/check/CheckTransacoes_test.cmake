# The transaction check against a small tree of its own: a clean tree passes (units of work, a
# QSaveFile's commit, the connection and the migration listed in the check), and each planted
# direct end of the shared transaction makes it fail, naming the file.
#
#   cmake -DCHECKER=<scripts/check-transactions.cmake> -DWORK=<scratch folder> -P CheckTransacoes_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT CHECKER OR NOT WORK)
    message(FATAL_ERROR "CHECKER and WORK are required")
endif()

set(_clean
    "src/core/UConexao.cpp|void TConexao::Commit()\n{\n    endTransaction(QStringLiteral(\"COMMIT\"))<SC>\n}\n"
    "src/database/UAtualizacao.cpp|    Conector->Commit()<SC>\n"
    "src/finance/UBaixaConta.cpp|    TUnidadeTrabalho unidade(conexao)<SC>\n    unidade.Confirmar()<SC>\n    unidade.Desfazer()<SC>\n"
    "src/fiscal/UArquivo.cpp|    QSaveFile f(nome)<SC>\n    if (!f.commit()) {\n        return<SC>\n    }\n"
    "src/sales/Fechamento.cpp|void TEmissao::commit()\n{\n}\n    commit()<SC>\n    rollback()<SC>\n"
    "src/shell/Comentario.cpp|// a write-off used to call conexao.Commit() here\n    x = 1<SC> // not conexao.Rollback() any more\n")

function(write_tree dir)
    file(REMOVE_RECURSE ${dir})
    foreach(_entry IN LISTS ARGN)
        string(FIND "${_entry}" "|" _bar)
        string(SUBSTRING "${_entry}" 0 ${_bar} _path)
        math(EXPR _from "${_bar} + 1")
        string(SUBSTRING "${_entry}" ${_from} -1 _text)
        string(REPLACE "\\n" "\n" _text "${_text}")
        string(REPLACE "<SC>" ";" _text "${_text}")
        file(WRITE ${dir}/${_path} "${_text}")
    endforeach()
endfunction()

function(run_checker dir rc_out text_out)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${dir} -P ${CHECKER}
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

# Each case plants one file into the clean tree: the file and its text (<SC> is a semicolon).
set(_cases
    "src/finance/ULancaContas.cpp|        conexao.Commit()<SC>\n"
    "src/petshop/ui/uFrmAgendamento.cpp|            fConector->Rollback()<SC>\n"
    "src/finance/ui/CombosFinanceiro.cpp|        DM1->ZConnection->Commit()<SC>\n"
    "src/sales/ui/UfrmVendaBalcao.cpp|        conexao().Rollback()<SC>\n"
    "src/stock/ui/Precos.cpp|    m_conexao.Savepoint(QStringLiteral(\"marca\"))<SC>\n"
    "src/shell/ui/Base.cpp|    q.exec(QStringLiteral(\"ROLLBACK TO SAVEPOINT kelmora_gravacao\"))<SC>\n"
    "src/registries/Copia.cpp|    QSqlDatabase db = conexao.Db()<SC>\n    db.commit()<SC>\n"
    "src/fiscal/UArquivo2.cpp|    QSaveFile f(nome)<SC>\n    QSqlDatabase banco<SC>\n    banco.rollback()<SC>\n")
foreach(_case IN LISTS _cases)
    string(FIND "${_case}" "|" _bar)
    string(SUBSTRING "${_case}" 0 ${_bar} _path)
    write_tree(${WORK}/planted ${_clean} "${_case}")
    run_checker(${WORK}/planted _rc _text)
    if(_rc EQUAL 0)
        list(APPEND _failures "${_path}: the planted direct end passed")
    elseif(NOT _text MATCHES "${_path}: ")
        list(APPEND _failures "${_path}: refused without naming the file:\n${_text}")
    endif()
endforeach()

if(_failures)
    string(REPLACE ";" "\n" _report "${_failures}")
    message(FATAL_ERROR "${_report}")
endif()
message(STATUS "check-transactions refuses every planted direct end")
