// Table access of the natures of operation (nat_op) over the shared connection: the nature
// linked to a CFOP, by description or by key, and storing one. The transfer flag of the table
// is neither read nor written here. Nothing here commits.
#pragma once

#include "fiscal/uDtoNatOp.h"

#include <QString>
#include <QVariant>
#include <memory>

class TConexao;

class TNatOpBlo
{
public:
    // Raises EParamError "Informe um conector" without a connection.
    explicit TNatOpBlo(TConexao *conector);
    TNatOpBlo(const TNatOpBlo &) = delete;
    TNatOpBlo &operator=(const TNatOpBlo &) = delete;

    // The record outlives this object for a caller that keeps it.
    std::shared_ptr<TNatOpDto> Registro() const { return fRegistro; }
    void Clear();

    // Inserts Registro under a new key from getId when IdNatOp <= 0, else updates its row.
    // Raises Exception "TNatOpBlo.Gravar: Erro ao Gravar NatOp." with the cause; a failed
    // insert leaves IdNatOp at 0, a failed update keeps the key.
    void Gravar();
    // On a row found: Registro cleared, refilled and returned; otherwise null and Registro as
    // it was. A CFOP registered without a nature gives Registro with IdNatOp 0.
    // EParamError on an empty code or description, or a negative key; no query runs then.
    std::shared_ptr<TNatOpDto> SelectByCFOP(const QString &value);
    std::shared_ptr<TNatOpDto> SelectByDescricao(const QString &descricao);
    std::shared_ptr<TNatOpDto> SelectById(int value);

private:
    std::shared_ptr<TNatOpDto> Selecionar(const QString &sql, const QString &parametro, const QVariant &valor);

    TConexao *fConector;
    std::shared_ptr<TNatOpDto> fRegistro;
};
