/*
 * Turns a typed discount or surcharge into the four figures stored on a sale item, and supplies
 * the lookups and labels needed around editing it. Bloqueado only reads those figures while
 * Aplicar overwrites all four, so the block has to be asked before applying. No state is kept
 * between calls. The one database read is in VendaAberta; SqlUltimasCompras only hands out text
 * for the caller to bind and run, and its last column feeds CorDaLinha.
 */
#include "sales/RegrasItemVenda.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/uCalculo.h"
#include "fiscal/uDtoItensVenda.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using uDtoItensVenda::TItemVendaDto;

namespace {

// GetListaMeses numbers the months by their position here, so the order is part of the result.
const char *const RegrasItemVenda_Meses[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                             "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

Currency RegrasItemVenda_Dois(Currency v)
{
    return TCalculo::Arredondamento(v, -2);
}

} // namespace

bool TRegrasItemVenda::Bloqueado(const TItemVendaDto &item, TLado lado, bool percentual)
{
    const Currency zero;
    // With PAcrescimo 5 and PDesconto 0 a percentage discount is blocked; once both sides are
    // above zero neither blocks the other.
    if (percentual) {
        return lado == Desconto ? item.PAcrescimo > zero && item.PDesconto == zero
                                : item.PDesconto > zero && item.PAcrescimo == zero;
    }
    return lado == Desconto ? item.VAcrescimo > zero && item.VDesconto == zero
                            : item.VDesconto > zero && item.VAcrescimo == zero;
}

void TRegrasItemVenda::Aplicar(TItemVendaDto &item, TLado lado, bool percentual, Currency valor)
{
    const Currency subTotal = item.GetSubTotal(true);
    const Currency cem(100);
    if (valor < Currency()) {
        valor = Currency();
    }
    if (percentual && valor > cem) {
        valor = cem;
    }
    // On a subtotal of 200 a typed 250 becomes 200. The cap holds for surcharges too, so one can
    // at most double the item.
    if (!percentual && valor > subTotal) {
        valor = subTotal;
    }
    TCalcAcrescimoDesconto calc;
    calc.SetPrincipal(subTotal);
    if (lado == Desconto) {
        percentual ? calc.SetPercentualDesconto(valor) : calc.SetValorDesconto(valor);
        // A typed amount reaches the calculator without a percentage, so the resulting percentage
        // is checked again here.
        if (calc.PercentualDesconto() > cem) {
            calc.SetPercentualDesconto(cem);
        }
    } else {
        percentual ? calc.SetPercentualAcrescimo(valor) : calc.SetValorAcrescimo(valor);
    }
    // Both sides are written back, so a figure left from an earlier entry on the other side
    // doesn't survive. Rounding comes last, after the caps.
    item.PAcrescimo = RegrasItemVenda_Dois(calc.PercentualAcrescimo());
    item.VAcrescimo = RegrasItemVenda_Dois(calc.ValorAcrescimo());
    item.PDesconto = RegrasItemVenda_Dois(calc.PercentualDesconto());
    item.VDesconto = RegrasItemVenda_Dois(calc.ValorDesconto());
}

Currency TRegrasItemVenda::QtdeArea(Currency qtdeM2, Currency altura, Currency largura)
{
    // 2 pieces of 1.255 by 0.333 make 0.83583, kept as 0.8358.
    return (qtdeM2 * altura * largura).rounded(4);
}

bool TRegrasItemVenda::VendaAberta(TConexao &conexao, qint64 idVenda)
{
    QSqlQuery q(conexao.Db());
    if (!q.prepare(QStringLiteral("SELECT status FROM vendas WHERE idVenda = ?"))) {
        throw Exception(q.lastError().text());
    }
    q.bindValue(0, idVenda);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    if (!q.next()) {
        return true;
    }
    // A null status reads as an empty text and so counts as closed.
    const QString status = q.value(0).toString().toUpper();
    return status == QLatin1String("A") || status == QLatin1String("R");
}

QStringList TRegrasItemVenda::SqlUltimasCompras()
{
    // The left join keeps purchases without a plan, and COALESCE stops one null from blanking a
    // whole CONCAT.
    return {
        QStringLiteral("SELECT v.dtVenda, i.qtde, i.valUn, i.vAcrescimo, i.vDesconto, i.vTotal,"),
        QStringLiteral("  IF(i.cancelado = 'N', 'Não', 'Sim') AS cancelado,"),
        QStringLiteral("  CASE UPPER(v.status) WHEN 'A' THEN 'Aberto' WHEN 'R' THEN 'Reservado'"),
        QStringLiteral("    WHEN 'C' THEN 'Cancelado' WHEN 'F' THEN 'Finalizado' ELSE '' END AS situacao,"),
        QStringLiteral("  IF(v.tipoFrete = 0, CONCAT('FOB ', COALESCE(v.frete, '')), 'CIF') AS frete,"),
        QStringLiteral("  CONCAT(COALESCE(pl.idPlanoVenda, ''), ' - ', COALESCE(pl.nome, '')) AS plano,"),
        QStringLiteral("  v.idVenda, v.status"),
        QStringLiteral("FROM itens_vendas i"),
        QStringLiteral("JOIN vendas v ON v.idVenda = i.idVenda"),
        QStringLiteral("LEFT JOIN plano_vendas pl ON pl.idPlanoVenda = v.idPlanoVenda"),
        QStringLiteral("WHERE v.idCliente = :idCliente AND i.idProduto = :idProduto AND v.idVenda <> :idVenda"),
        QStringLiteral("ORDER BY v.dtVenda DESC"),
        QStringLiteral("LIMIT 20"),
    };
}

TRegrasItemVenda::TCor TRegrasItemVenda::CorDaLinha(const QString &status)
{
    const QString s = status.toUpper();
    if (s == QLatin1String("R")) {
        return Azul;
    }
    if (s == QLatin1String("C")) {
        return Vermelho;
    }
    if (s == QLatin1String("F")) {
        return Verde;
    }
    return Normal;
}

std::unique_ptr<QStringList> TRegrasItemVenda::GetListaMeses()
{
    auto lista = std::make_unique<QStringList>();
    int n = 0;
    for (const char *mes : RegrasItemVenda_Meses) {
        // Gives "[1] JANEIRO" to "[12] DEZEMBRO"; fromUtf8 keeps the Ç of MARÇO.
        lista->append(QStringLiteral("[%1] ").arg(++n) + QString::fromUtf8(mes));
    }
    return lista;
}

std::unique_ptr<QStringList> GetListaMeses()
{
    return TRegrasItemVenda::GetListaMeses();
}
