/*
 * Saves one commission record to the comissoes table. SetComissao hands over the record, and
 * Gravar inserts it when its IdComissao is zero or negative, otherwise updates the row with that
 * key. A new key is written into the caller's own object, so a second Gravar on it becomes an
 * update. Failures leave Gravar as exceptions; the result it returns reports success.
 */
#include "sales/uBloComissao.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UReservaChaves.h"
#include "fiscal/uSqlParametros.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <exception>

namespace P = uSqlParametros;

void TComissaoBlo::SetComissao(TComissaoDto *comissao)
{
    // A null argument is ignored, so the record set earlier stays current.
    if (comissao) {
        fRegistro = comissao;
    }
}

void TComissaoBlo::Clear()
{
    if (fRegistro) {
        fRegistro->Clear();
    }
}

TReturnBoolean TComissaoBlo::Gravar()
{
    TReturnBoolean r;
    r.Clear();
    // Checked before the try, so this exception reaches the caller without the prefix added below.
    if (!fRegistro || !fConector) {
        throw EPropertyError(QStringLiteral("Informe a comissão."));
    }
    TComissaoDto &c = *fRegistro;
    const bool novo = c.IdComissao <= 0;
    try {
        QSqlQuery q = P::NovaConsulta(*fConector);
        if (novo) {
            P::Executar(q,
                        QStringLiteral("SELECT %1 AS id").arg(ExpressaoChave(*fConector, QStringLiteral("comissoes"))));
            bool ok = false;
            // ok stays false when no row comes back or the value is not a number, so both cases
            // end in the error below, as does a key of 0.
            const qint64 id = q.next() ? q.value(QStringLiteral("id")).toString().toLongLong(&ok) : 0;
            if (!ok || id <= 0) {
                throw EDatabaseError(QStringLiteral("getId não devolveu um código para comissoes."));
            }
            c.IdComissao = id;
        }
        // With a zero closing date the column is left out of the statement, so an update keeps the
        // date already stored. The bind below must follow the same condition.
        const bool comFechamento = !Datas::IsZeroDate(c.DtFechamento);
        QString sql = novo ? QStringLiteral("INSERT INTO comissoes\nSET\n") : QStringLiteral("UPDATE comissoes\nSET\n");
        sql += QStringLiteral("  idComissao = :idComissao,\n  idVendedor = :idVendedor,\n  idConta = :idConta,\n"
                              "  dtBase = :dtBase,\n");
        if (comFechamento) {
            sql += QStringLiteral("  dtFechamento = :dtFechamento,\n");
        }
        sql += QStringLiteral("  tipo = :tipo,\n  status = :status,\n  vValor = :vValor,\n  historico = :historico");
        if (!novo) {
            sql += QStringLiteral("\nWHERE idComissao  = :idComissaoChave");
        }
        P::Preparar(q, sql);
        q.bindValue(QStringLiteral(":idComissao"), P::Inteiro(c.IdComissao));
        // This placeholder exists only in the UPDATE's WHERE clause.
        if (!novo) {
            q.bindValue(QStringLiteral(":idComissaoChave"), P::Inteiro(c.IdComissao));
        }
        q.bindValue(QStringLiteral(":idVendedor"), P::Inteiro(c.IdVendedor));
        q.bindValue(QStringLiteral(":idConta"), P::Inteiro(c.IdConta));
        q.bindValue(QStringLiteral(":dtBase"), P::Data(c.DtBase));
        if (comFechamento) {
            q.bindValue(QStringLiteral(":dtFechamento"), P::Data(c.DtFechamento));
        }
        q.bindValue(QStringLiteral(":tipo"), P::Texto(c.Tipo));
        q.bindValue(QStringLiteral(":status"), P::Texto(c.Status));
        q.bindValue(QStringLiteral(":vValor"), P::Moeda(c.Valor));
        q.bindValue(QStringLiteral(":historico"), P::Texto(c.Historico));
        P::Executar(q);
    } catch (const std::exception &e) {
        // Only a key this call took is given back: an existing row keeps its own.
        if (novo) {
            c.IdComissao = 0;
        }
        throw Exception(QStringLiteral("TComissaoBlo.Gravar: Erro ao Gravar Comissão.\r") + P::Mensagem(e));
    }
    r.HasError = false;
    r.Value = true;
    return r;
}
