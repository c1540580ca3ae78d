/*
 * Reads one row of plano_vendas by key into a record, and writes a record back as a new row. The
 * store holds one shared record: NewPlanoVenda puts a plan there, Gravar inserts it, and
 * SelectPlanoVenda refills it in place unless a separate record is asked for. Because that record
 * is shared, a clear or a refill shows through each pointer that callers took from Registro().
 */
#include "sales/uBloPlanoVendas.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UReservaChaves.h"
#include "fiscal/uSqlParametros.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <exception>

namespace P = uSqlParametros;

// Starts with an empty record, so Registro() can be used before the first select. The connection
// is a plain pointer the store does not own; it must outlive the store.
TplanoVendasBlo::TplanoVendasBlo(TConexao *conector)
    : fConector(conector), fRegistro(std::make_shared<TPlanoVendasDto>())
{
}

void TplanoVendasBlo::Clear()
{
    if (fRegistro) {
        fRegistro->Clear();
    }
}

std::shared_ptr<TPlanoVendasDto> TplanoVendasBlo::SelectPlanoVenda(int id, bool Novo)
{
    std::shared_ptr<TPlanoVendasDto> r;
    if (Novo) {
        r = std::make_shared<TPlanoVendasDto>();
    } else {
        if (!fRegistro) {
            fRegistro = std::make_shared<TPlanoVendasDto>();
        }
        // Cleared in place, not replaced: holders of the old pointer see the new plan, and a key
        // without a row does not leave the previous plan's values behind.
        fRegistro->Clear();
        r = fRegistro;
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, QStringLiteral("SELECT idPlanoVenda, nome, ativo, entradaMin, descontoMax, acrescimoMax, juros, "
                                  "comissao, intervalo, codTipoPgEnt, codTipoPgPar, baixarEntrada\n"
                                  "FROM plano_vendas\nWHERE idPlanoVenda = :idPlanoVenda"));
    q.bindValue(QStringLiteral(":idPlanoVenda"), id);
    P::Executar(q);
    if (q.next()) {
        // Fields are read by position, so a column added to the SELECT goes at its end or shifts
        // the numbers below.
        r->IdPlanoVenda = int(P::LerInteiro(q.value(0)));
        r->Nome = P::LerTexto(q.value(1));
        r->Ativo = P::LerTexto(q.value(2));
        r->EntradaMin = P::LerMoeda(q.value(3));
        r->DescontoMax = P::LerMoeda(q.value(4));
        r->AcrescimoMax = P::LerMoeda(q.value(5));
        r->Juros = P::LerMoeda(q.value(6));
        r->Comissao = P::LerMoeda(q.value(7));
        r->Intervalo = P::LerTexto(q.value(8));
        r->CodTipoPgEnt = P::LerTexto(q.value(9));
        r->CodTipoPgPar = P::LerTexto(q.value(10));
        r->BaixarEntrada = P::LerTexto(q.value(11));
    }
    return r;
}

void TplanoVendasBlo::Gravar()
{
    if (!fRegistro) {
        fRegistro = std::make_shared<TPlanoVendasDto>();
    }
    // Taken outside the try so that the catch can still reach the record and reset its key.
    TPlanoVendasDto &r = *fRegistro;
    try {
        QSqlQuery q = P::NovaConsulta(*fConector);
        P::Executar(q,
                    QStringLiteral("SELECT %1 AS id").arg(ExpressaoChave(*fConector, QStringLiteral("plano_vendas"))));
        bool ok = false;
        const qint64 id = q.next() ? q.value(0).toString().toLongLong(&ok) : 0;
        // A null or non-numeric answer leaves ok false. The error thrown here passes through the
        // catch below, so the caller gets it with the Gravar prefix.
        if (!ok || id <= 0) {
            throw EDatabaseError(QStringLiteral("getId não devolveu um código para plano_vendas."));
        }
        // The key the record had before is overwritten: each call inserts a row, even for a plan
        // that was loaded.
        r.IdPlanoVenda = int(id);
        P::Preparar(
            q, QStringLiteral("INSERT INTO plano_vendas\n"
                              "  (idPlanoVenda, nome, ativo, entradaMin, descontoMax, acrescimoMax, juros, comissao,\n"
                              "   intervalo, codTipoPgEnt, codTipoPgPar, baixarEntrada)\n"
                              "VALUES (:idPlanoVenda, :nome, :ativo, :entradaMin, :descontoMax, :acrescimoMax, "
                              ":juros, :comissao,\n"
                              "   :intervalo, :codTipoPgEnt, :codTipoPgPar, :baixarEntrada)"));
        q.bindValue(QStringLiteral(":idPlanoVenda"), r.IdPlanoVenda);
        q.bindValue(QStringLiteral(":nome"), P::Texto(r.Nome));
        q.bindValue(QStringLiteral(":ativo"), P::Texto(r.Ativo));
        q.bindValue(QStringLiteral(":entradaMin"), P::Moeda(r.EntradaMin));
        q.bindValue(QStringLiteral(":descontoMax"), P::Moeda(r.DescontoMax));
        q.bindValue(QStringLiteral(":acrescimoMax"), P::Moeda(r.AcrescimoMax));
        q.bindValue(QStringLiteral(":juros"), P::Moeda(r.Juros));
        q.bindValue(QStringLiteral(":comissao"), P::Moeda(r.Comissao));
        q.bindValue(QStringLiteral(":intervalo"), P::Texto(r.Intervalo));
        q.bindValue(QStringLiteral(":codTipoPgEnt"), P::Texto(r.CodTipoPgEnt));
        q.bindValue(QStringLiteral(":codTipoPgPar"), P::Texto(r.CodTipoPgPar));
        q.bindValue(QStringLiteral(":baixarEntrada"), P::Texto(r.BaixarEntrada));
        P::Executar(q);
    } catch (const std::exception &e) {
        r.IdPlanoVenda = 0;
        throw Exception(QStringLiteral("TplanoVendasBlo.Gravar: Erro ao Gravar plano de venda.\r") + P::Mensagem(e));
    }
}

void TplanoVendasBlo::NewPlanoVenda(std::shared_ptr<TPlanoVendasDto> planoVenda)
{
    // Without the second test, passing the current record back in would wipe the plan about to be
    // kept.
    if (fRegistro && fRegistro != planoVenda) {
        fRegistro->Clear();
    }
    fRegistro = planoVenda ? std::move(planoVenda) : std::make_shared<TPlanoVendasDto>();
}
