// The product groups' records "GRP", with the group's kind in the accounting system taken from
// its SPED item type.
#pragma once

#include "accountingexport/UBaseFortes.h"

class TConexao;

// The accounting system's group kind of a SPED item type ("00" to "10", "99"); the kind of an
// empty type ("1") for any other value.
QString TipoGrupoFortes(const QString &subTipo);

class TGRP : public UBaseFortes::TEscritorFortes
{
public:
    explicit TGRP(TConexao &conexao) : m_conexao(conexao) {}
    void Gerar() override;

private:
    TConexao &m_conexao;
};
