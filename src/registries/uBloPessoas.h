// The writer of imported persons: finds a stored person by CPF or CNPJ and writes a person
// record back as a whole row (55 columns, one statement with parameters). It never commits:
// the import's transaction decides. The record is shared, so that it outlives the writer with
// whoever took it.
#pragma once

#include "registries/uDtoPessoa.h"

#include <QString>
#include <memory>

class TConexao;

class TPessoasBlo
{
public:
    explicit TPessoasBlo(TConexao *aConector);
    TPessoasBlo(const TPessoasBlo &) = delete;
    TPessoasBlo &operator=(const TPessoasBlo &) = delete;

    const std::shared_ptr<TPessoaDto> &dto() const { return fDto; }

    // Empties the record.
    void Clear();
    // The record filled from the first stored person with that document (bound as a
    // parameter), or none, the record then left as it was. An empty document raises
    // EParamError "Informe o CPF/CNPJ da pessoa"; a database error reaches the caller.
    std::shared_ptr<TPessoaDto> SelectByCpfCnpj(const QString &cpfCnpj);
    // Inserts the record when its Idpessoa is below 1 (the key from getId becomes its Idpessoa),
    // otherwise rewrites the row of that key. An empty Codcidade is not written. On any failure
    // the record is emptied and core's Exception is raised with
    // "TPessoasBlo.Gravar: Erro ao Gravar Pessoas.\r" and the database's message.
    void Gravar();

private:
    TConexao *fConector;
    std::shared_ptr<TPessoaDto> fDto;
};
