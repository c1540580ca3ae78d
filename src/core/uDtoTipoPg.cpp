/*
 * Loads the payment types from tipo_pg into an owning list and looks them up by code. Carregar
 * queries the table each time, while CarregarConferido keeps a copy per thread under a stamp and
 * queries again only when the stamp differs. Both append, so a list that is already filled keeps
 * its old entries.
 */
#include "core/uDtoTipoPg.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UReservaChaves.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <memory>
#include <vector>

void TTipoPg::Clear()
{
    fCodTipoPg.clear();
    fDescricao.clear();
    fIdFinanceira = 0;
    fParcelado = false;
    fTaxa = Currency();
    fTipoNFCe = 0;
}

TTipoPg *TListaTipoPg::Find(const QString &aCodTipoPg) const
{
    for (TTipoPg *tipo : *this) {
        if (tipo->CodTipoPg() == aCodTipoPg) {
            return tipo;
        }
    }
    return nullptr;
}

void TListaTipoPg::Carregar(TConexao &aConexao)
{
    QSqlQuery q(aConexao.Db());
    q.setForwardOnly(true);
    // High precision makes the driver deliver decimals as text, so taxa reaches Currency::fromSql
    // without passing through a double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("SELECT codTipoPg, descricao, idPessoa, parcelado, taxa FROM tipo_pg "
                               "ORDER BY codTipoPg"))) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    while (q.next()) {
        auto tipo = std::make_unique<TTipoPg>();
        tipo->SetCodTipoPg(q.value(0).toString());
        tipo->SetDescricao(q.value(1).toString());
        tipo->SetIdFinanceira(q.value(2).isNull() ? 0 : q.value(2).toInt());
        tipo->SetParcelado(q.value(3).toString() == QLatin1String("S"));
        tipo->SetTaxa(q.value(4).isNull() ? Currency() : Currency::fromSql(q.value(4).toString()));
        Add(tipo.release());
    }
}

void TListaTipoPg::CarregarConferido(TConexao &aConexao)
{
    struct TGuardados
    {
        QByteArray Marca;
        std::vector<TTipoPg> Linhas;
    };
    static thread_local TGuardados guardados;
    const QByteArray marca = TReservaChaves::MarcaTiposPg(aConexao);
    // Without a stamp the kept copy cannot be verified, so it is neither used nor replaced.
    if (marca.isEmpty()) {
        Carregar(aConexao);
        return;
    }
    if (guardados.Marca != marca) {
        // Reading into a separate list first means a failed query leaves the kept rows and their
        // stamp as they were.
        TListaTipoPg lidos;
        lidos.Carregar(aConexao);
        // The stamp is emptied first and set last. If copying stops halfway, the empty stamp
        // matches no later one and the next call reads again.
        guardados.Marca.clear();
        guardados.Linhas.clear();
        for (const TTipoPg *t : lidos) {
            guardados.Linhas.push_back(*t);
        }
        guardados.Marca = marca;
    }
    for (const TTipoPg &t : guardados.Linhas) {
        // The receiving list owns its entries, so each gets a fresh copy and edits there never
        // reach the kept rows.
        Add(new TTipoPg(t));
    }
}
