# The transaction check: the program shares one connection with autocommit off, and every unit of
# work (a save, a write-off, a close) ends through the unit-of-work type (core/UUnidadeTrabalho.h),
# which commits only when no other screen has work pending and undoes only its own work. So no
# code under ROOT/src calls Commit, Rollback, commit() or rollback() of a connection (ours or
# Qt's), sets or ends a savepoint itself, or sends COMMIT, ROLLBACK or SAVEPOINT as SQL text,
# except the few files listed below with the reason. A QSaveFile's commit() (a file written
# whole) is no transaction and passes.
#
#   cmake -DROOT=<checkout> -P scripts/check-transactions.cmake
#
# Each refused line is reported as "file: line : reason"; the exit code is non-zero when any is.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
    message(FATAL_ERROR "check-transactions: ROOT is required")
endif()
get_filename_component(ROOT ${ROOT} ABSOLUTE)

# The files that end the transaction themselves, each with its reason.
set(_permitidos
    "src/core/UConexao.h|the connection class itself"
    "src/core/UConexao.cpp|the connection class itself (its destructor ends the session's transaction)"
    "src/core/UUnidadeTrabalho.h|the unit-of-work type"
    "src/core/UUnidadeTrabalho.cpp|the unit-of-work type"
    "src/database/UAtualizacao.cpp|the migration: each schema step is committed before the next, before any screen opens"
    "src/database/USGDB.cpp|the migration's database layer (its Commit is the migration's)"
    "src/database/UBackupRestore.cpp|the restore: the program's own transaction must end before the tables are replaced"
    "src/database/UDefZUVO.cpp|the first run's default rows, written by the schema creation before any screen opens"
    "src/database/UBaseSistema.cpp|the reference schema's loader, on a connection of its own, one transaction per table"
    "src/database/UDM1.cpp|the data module's start: the new database's version row, before any screen opens"
    "src/app/UInicio.cpp|the program's start: the main window could not be made, no screen holds work yet")
set(_livres)
foreach(_p IN LISTS _permitidos)
    string(FIND "${_p}" "|" _bar)
    string(SUBSTRING "${_p}" 0 ${_bar} _arquivo)
    list(APPEND _livres ${_arquivo})
endforeach()

set(_chamada "(\\.|->)[ \t]*(Commit|Rollback|commit|rollback|Savepoint|RollbackToSavepoint|ReleaseSavepoint)[ \t]*\\(")
set(_sql "\"[ \t]*(COMMIT|ROLLBACK|SAVEPOINT|RELEASE[ \t]+SAVEPOINT|START[ \t]+TRANSACTION)([^A-Za-z_]|$)")

set(_problems)
file(GLOB_RECURSE _files RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
list(SORT _files)
foreach(_file IN LISTS _files)
    if(_file IN_LIST _livres)
        continue()
    endif()
    file(STRINGS ${ROOT}/${_file} _lines REGEX "${_chamada}|${_sql}")
    if(NOT _lines)
        continue()
    endif()
    set(_savefiles)
    file(STRINGS ${ROOT}/${_file} _declaracoes REGEX "QSaveFile[ \t]+[A-Za-z_][A-Za-z0-9_]*")
    foreach(_d IN LISTS _declaracoes)
        string(REGEX MATCHALL "QSaveFile[ \t]+[A-Za-z_][A-Za-z0-9_]*" _nomes "${_d}")
        foreach(_n IN LISTS _nomes)
            string(REGEX REPLACE "QSaveFile[ \t]+" "" _n "${_n}")
            list(APPEND _savefiles ${_n})
        endforeach()
    endforeach()
    foreach(_line IN LISTS _lines)
        string(STRIP "${_line}" _texto)
        if(_texto MATCHES "^//")
            continue()
        endif()
        # What comes after a line comment is no call.
        string(REGEX REPLACE "//.*$" "" _codigo "${_texto}")
        if(_codigo MATCHES "${_sql}")
            list(APPEND _problems "${_file}: ${_texto} : the transaction ended by SQL text; use a unit of work")
            continue()
        endif()
        string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \t]*${_chamada}" _usos "${_codigo}")
        if(NOT _usos AND _codigo MATCHES "${_chamada}")
            set(_usos "?")
        endif()
        foreach(_uso IN LISTS _usos)
            if(_uso MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\.[ \t]*commit[ \t]*\\(")
                if(CMAKE_MATCH_1 IN_LIST _savefiles)
                    continue()
                endif()
            endif()
            list(APPEND _problems
                 "${_file}: ${_texto} : the shared connection is committed or rolled back outside the unit-of-work type (core/UUnidadeTrabalho.h)")
            break()
        endforeach()
    endforeach()
endforeach()

if(_problems)
    list(LENGTH _problems _n)
    string(REPLACE ";" "\n" _report "${_problems}")
    message("${_report}")
    message(FATAL_ERROR "check-transactions: ${_n} direct end(s) of the shared transaction")
endif()
list(LENGTH _files _count)
message(STATUS "check-transactions: ${_count} files, every transaction ends through a unit of work")
