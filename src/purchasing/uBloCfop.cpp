/*
 * Carries one row of cfops between the table and the record held here. SelectByCFOP builds a
 * record marked as read, and Gravar takes that mark to choose between UPDATE and INSERT, so the
 * mark has to agree with whether the row exists. The stock flag is turned round both ways: true in
 * memory is 0 in the column.
 */
#include "purchasing/uBloCfop.h"

#include "core/Exception.h"
#include "fiscal/uSqlParametros.h"

#include <QSqlQuery>
#include <QVariant>
#include <exception>

namespace P = uSqlParametros;

TCfopBlo::TCfopBlo(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
}

void TCfopBlo::Clear()
{
    if (m_dto) {
        m_dto->Clear();
    }
}

TCfopDto *TCfopBlo::SelectByCFOP(const QString &codigo)
{
    if (codigo.isEmpty()) {
        throw EParamError(QStringLiteral("Informe um CFOP."));
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, QStringLiteral("SELECT codCfop, idNatOp, descricao, estoque FROM cfops WHERE codCfop = :codCfop"));
    q.bindValue(QStringLiteral(":codCfop"), codigo);
    P::Executar(q);
    if (!q.next()) {
        return nullptr;
    }
    // Filled aside and moved in last, so a failure while the columns are read leaves the record
    // held as it was. The move destroys the former record, and pointers taken earlier from dto()
    // or from this method end with it.
    auto r = std::make_unique<TCfopDto>(true);
    r->fCodCfop = P::LerTexto(q.value(0));
    r->fIdNatOp = int(P::LerInteiro(q.value(1)));
    r->fDescricao = P::LerTexto(q.value(2));
    r->fEstoque = P::LerInteiro(q.value(3)) == 0;
    m_dto = std::move(r);
    return m_dto.get();
}

void TCfopBlo::Gravar()
{
    if (!m_dto) {
        throw EParamError(QStringLiteral("TCfopBlo.Gravar: nenhum CFOP para gravar."));
    }
    const TCfopDto &c = *m_dto;
    try {
        QSqlQuery q = P::NovaConsulta(*fConector);
        P::Preparar(q, c.fPesquisado
                           ? QStringLiteral("UPDATE cfops SET codCfop = :codCfop, idNatOp = :idNatOp, descricao = "
                                            ":descricao, estoque = :estoque WHERE codCfop  = :chave")
                           : QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES (:codCfop, "
                                            ":idNatOp, :descricao, :estoque)"));
        q.bindValue(QStringLiteral(":codCfop"), c.fCodCfop);
        // A code without a nature holds NULL, which the foreign key accepts.
        q.bindValue(QStringLiteral(":idNatOp"), P::ChaveOuNulo(c.fIdNatOp));
        q.bindValue(QStringLiteral(":descricao"), P::Texto(c.fDescricao));
        q.bindValue(QStringLiteral(":estoque"), c.fEstoque ? 0 : 1);
        // The :chave placeholder stands only in the UPDATE text, so it is bound for that statement
        // alone.
        if (c.fPesquisado) {
            q.bindValue(QStringLiteral(":chave"), c.fCodCfop);
        }
        P::Executar(q);
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TCfopBlo.Gravar: Erro ao Gravar Cfop."), P::Mensagem(e));
    }
}
