/*
 * Reads and writes single nat_op rows through one shared record. Each lookup checks its argument
 * and hands a SELECT with one bound marker to Selecionar, which fills the record from the first
 * row; Gravar writes that same record, so a lookup, some edits and Gravar update the row that was
 * found. The select lists must keep the five column names, because Selecionar reads the values by
 * name.
 */
#include "fiscal/uBloNatOp.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "fiscal/uSqlParametros.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <exception>

namespace P = uSqlParametros;

TNatOpBlo::TNatOpBlo(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
    fRegistro = std::make_shared<TNatOpDto>();
}

void TNatOpBlo::Clear()
{
    fRegistro->Clear();
}

void TNatOpBlo::Gravar()
{
    TNatOpDto &n = *fRegistro;
    // Decided before a key is assigned: once IdNatOp holds the new key it is positive, and both
    // the statement choice and the catch still need to know that this was an insert.
    const bool inserir = n.IdNatOp <= 0;
    try {
        QSqlQuery q = P::NovaConsulta(*fConector);
        if (inserir) {
            n.IdNatOp = int(P::NovoId(*fConector, QStringLiteral("nat_op")));
        }
        // MySQL's INSERT ... SET takes the same assignments as UPDATE, so one list serves both. An
        // update finds its row through :chave and sets idNatOp to the value it already has.
        P::Preparar(q, QLatin1String(inserir ? "INSERT INTO nat_op\n" : "UPDATE nat_op\n") +
                           QStringLiteral("SET idNatOp = :idNatOp, descricao = :descricao, tipo = :tipo, obs = :obs,\n"
                                          "  alteraProduto = :alteraProduto") +
                           (inserir ? QString() : QStringLiteral("\nWHERE idNatOp = :chave")));
        q.bindValue(QStringLiteral(":idNatOp"), n.IdNatOp);
        q.bindValue(QStringLiteral(":descricao"), P::Texto(n.Descricao));
        q.bindValue(QStringLiteral(":tipo"), P::Texto(n.Tipo));
        q.bindValue(QStringLiteral(":obs"), P::Texto(n.Obs));
        q.bindValue(QStringLiteral(":alteraProduto"), P::Texto(n.AlteraProduto));
        if (!inserir) {
            q.bindValue(QStringLiteral(":chave"), n.IdNatOp);
        }
        P::Executar(q);
    } catch (const std::exception &e) {
        // Without this reset a second Gravar would see a positive key, choose UPDATE and look for
        // a row that was not inserted.
        if (inserir) {
            n.IdNatOp = 0;
        }
        Exception::raiseWithPrefix(QStringLiteral("TNatOpBlo.Gravar: Erro ao Gravar NatOp."), P::Mensagem(e));
    }
}

std::shared_ptr<TNatOpDto> TNatOpBlo::Selecionar(const QString &sql, const QString &parametro, const QVariant &valor)
{
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, sql);
    q.bindValue(parametro, valor);
    P::Executar(q);
    if (!q.next()) {
        return nullptr;
    }
    TNatOpDto &n = *fRegistro;
    n.Clear();
    n.IdNatOp = int(P::LerInteiro(q.value(QStringLiteral("idNatOp"))));
    n.Descricao = P::LerTexto(q.value(QStringLiteral("descricao")));
    n.Tipo = P::LerTexto(q.value(QStringLiteral("tipo")));
    n.Obs = P::LerTexto(q.value(QStringLiteral("obs")));
    n.AlteraProduto = P::LerTexto(q.value(QStringLiteral("alteraProduto")));
    // This is the shared record itself, so the next successful lookup overwrites what an earlier
    // caller still holds.
    return fRegistro;
}

std::shared_ptr<TNatOpDto> TNatOpBlo::SelectByCFOP(const QString &value)
{
    if (value.isEmpty()) {
        throw EParamError(QStringLiteral("Informe um CFOP."));
    }
    // Starting from cfops with a LEFT JOIN keeps a row for a CFOP that has no nature; an inner
    // join would make it look like an unknown CFOP.
    return Selecionar(QStringLiteral("SELECT n.idNatOp, n.descricao, n.tipo, n.obs, n.alteraProduto\n"
                                     "FROM cfops AS c\n  LEFT JOIN nat_op AS n ON n.idNatOp = c.idNatOp\n"
                                     "WHERE c.codCfop = :codCfop"),
                      QStringLiteral(":codCfop"), P::Texto(value));
}

std::shared_ptr<TNatOpDto> TNatOpBlo::SelectByDescricao(const QString &descricao)
{
    if (descricao.isEmpty()) {
        throw EParamError(QStringLiteral("A descrição da natureza de operação."));
    }
    return Selecionar(QStringLiteral("SELECT idNatOp, descricao, tipo, obs, alteraProduto\n"
                                     "FROM nat_op\nWHERE descricao = :descricao"),
                      QStringLiteral(":descricao"), P::Texto(descricao));
}

std::shared_ptr<TNatOpDto> TNatOpBlo::SelectById(int value)
{
    // Zero passes this test and is looked up like any other key.
    if (value < 0) {
        throw EParamError(QStringLiteral("A ID da natureza de operação deve ser maior ou igual a zero."));
    }
    return Selecionar(QStringLiteral("SELECT idNatOp, descricao, tipo, obs, alteraProduto\n"
                                     "FROM nat_op\nWHERE idNatOp = :idNatOp"),
                      QStringLiteral(":idNatOp"), value);
}
