// Table access of one fiscal operation code at a time (cfops) on a connection given at creation:
// reading a code and writing the record held. Nothing here commits.
#pragma once

#include "purchasing/uDtoCfop.h"

#include <QString>
#include <memory>

class TConexao;

class TCfopBlo
{
public:
    // Raises EParamError "Informe um conector" without a connection.
    explicit TCfopBlo(TConexao *conector);
    TCfopBlo(const TCfopBlo &) = delete;
    TCfopBlo &operator=(const TCfopBlo &) = delete;

    // The record held (none after creation), owned here.
    TCfopDto *dto() const { return m_dto.get(); }
    // Takes a record to write (a new code is created with pesquisado false).
    void SetDto(std::unique_ptr<TCfopDto> registro) { m_dto = std::move(registro); }
    void Clear();

    // EParamError "Informe um CFOP." on an empty code, without a query. A row found replaces
    // the record held and is returned; without one, nullptr and the record held stays.
    TCfopDto *SelectByCFOP(const QString &codigo);
    // Updates the row of a record read, inserts any other. A failure raises
    // "TCfopBlo.Gravar: Erro ao Gravar Cfop." with the database's message on the next line.
    void Gravar();

private:
    TConexao *fConector;
    std::unique_ptr<TCfopDto> m_dto;
};
