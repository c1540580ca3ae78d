#include "fiscal/RegrasTotaisNota.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/uCalculo.h"
#include "database/UDM1.h"
#include "finance/UFinanceiro.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace RegrasTotaisNota {

namespace {

void RegrasTotaisNota_Editar(TDataSet &m)
{
    if (m.State() == TDataSetState::dsBrowse) {
        m.Edit();
    }
}

Currency RegrasTotaisNota_Cent(const Currency &v)
{
    return TCalculo::Arredondamento(v, -2);
}

// The listed accounts of the note: its own kind, without the remainders partial payments leave.
QStringList RegrasTotaisNota_Listadas(bool travar)
{
    QStringList sql{QStringLiteral("SELECT idConta, parcela, dtVencimento, valor, dtBaixa FROM contas"),
                    QStringLiteral("WHERE tpOrigem = 'MOV' AND idOrigem = :idOrigem AND tipo = :tipo"),
                    QStringLiteral("  AND COALESCE(historico, '') NOT LIKE '%RST:%'"),
                    QStringLiteral("ORDER BY parcela, idConta")};
    if (travar) {
        sql << QStringLiteral("FOR UPDATE");
    }
    return sql;
}

} // namespace

TTotais LerTotais(TConexao &conexao, qint64 idMovimentacao, bool semCancelados)
{
    TDataSet q(&conexao);
    q.SetSQL(QStringList{
        QStringLiteral("SELECT COALESCE(SUM(qtde), 0) AS total_qtde, COALESCE(SUM(subTotal), 0) AS total_produtos,"),
        QStringLiteral(
            "  COALESCE(SUM(valDesconto), 0) AS total_desconto, COALESCE(SUM(valAcrecimo), 0) AS total_Acrescimo,"),
        QStringLiteral("  COALESCE(SUM(valOutrasDespesas), 0) AS total_OutrasDespesas, COALESCE(SUM(valFrete), 0) AS "
                       "total_frete,"),
        QStringLiteral("  COALESCE(SUM(valSeguro), 0) AS total_seguro, COALESCE(SUM(vPIS), 0) AS total_pis,"),
        QStringLiteral("  COALESCE(SUM(vCOFINS), 0) AS total_cofins, COALESCE(SUM(vIPI), 0) AS total_ipi,"),
        QStringLiteral("  COALESCE(SUM(vII), 0) AS total_ii, COALESCE(SUM(bcICMS), 0) AS total_base_icms,"),
        QStringLiteral("  COALESCE(SUM(IF(cstICMS <> '101', vICMS, 0)), 0) AS total_icms,"),
        QStringLiteral(
            "  COALESCE(SUM(bcICMSST), 0) AS total_base_icms_sub, COALESCE(SUM(vICMSST), 0) AS total_valor_icms_sub,"),
        QStringLiteral("  COALESCE(SUM(qtde * pesoBruto), 0) AS pesoBrutoTotal, COALESCE(SUM(qtde * pesoLiquido), 0) "
                       "AS pesoLiquidoTotal,"),
        QStringLiteral("  COALESCE(SUM(vFCP), 0) AS total_fcp, COALESCE(SUM(vFCPST), 0) AS total_fcpst,"),
        QStringLiteral("  COALESCE(SUM(vFCPSTRet), 0) AS total_fcpstret"),
        QStringLiteral("FROM itens WHERE idMovimentacao = :idMovimentacao") +
            (semCancelados ? QStringLiteral(" AND COALESCE(cancelado, 'N') <> 'S'") : QString()),
    });
    q.SetParam(QStringLiteral("idMovimentacao"), idMovimentacao);
    q.Open();
    const auto v = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c))->AsCurrency(); };
    TTotais t;
    t.Qtde = v("total_qtde");
    t.Produtos = v("total_produtos");
    t.Desconto = v("total_desconto");
    t.Acrescimo = v("total_Acrescimo");
    t.OutrasDespesas = v("total_OutrasDespesas");
    t.Frete = v("total_frete");
    t.Seguro = v("total_seguro");
    t.Pis = v("total_pis");
    t.Cofins = v("total_cofins");
    t.Ipi = v("total_ipi");
    t.Ii = v("total_ii");
    t.BaseIcms = v("total_base_icms");
    t.Icms = v("total_icms");
    t.BaseIcmsSt = v("total_base_icms_sub");
    t.IcmsSt = v("total_valor_icms_sub");
    t.PesoBruto = v("pesoBrutoTotal");
    t.PesoLiquido = v("pesoLiquidoTotal");
    t.Fcp = v("total_fcp");
    t.FcpSt = v("total_fcpst");
    t.FcpStRet = v("total_fcpstret");
    return t;
}

Currency CentavosMeioParaPar(const Currency &v)
{
    return Currency::fromRaw(Currency::roundedQuotient(v.raw(), 100) * 100);
}

Currency TotalLiquido(const TTotais &t, bool somaIcmsSt)
{
    Currency total = CentavosMeioParaPar(t.Produtos - t.Desconto + t.Frete + t.Seguro + t.OutrasDespesas + t.Ii + t.Ipi);
    if (somaIcmsSt) {
        total = CentavosMeioParaPar(total + t.IcmsSt + t.FcpSt);
    }
    return total;
}

QString ConferirParcelas(TConexao &conexao, qint64 idMovimentacao, bool saida)
{
    TDataSet q(&conexao);
    q.SetSQL(QStringList{QStringLiteral("SELECT COUNT(*) AS qtde, COALESCE(SUM(valor), 0) AS soma FROM contas"),
                         QStringLiteral("WHERE tpOrigem = 'MOV' AND idOrigem = :idOrigem AND tipo = :tipo"),
                         QStringLiteral("  AND COALESCE(historico, '') NOT LIKE '%RST:%'")});
    q.SetParam(QStringLiteral("idOrigem"), idMovimentacao);
    q.SetParam(QStringLiteral("tipo"), saida ? QStringLiteral("C") : QStringLiteral("D"));
    q.Open();
    if (q.FieldByName(QStringLiteral("qtde"))->AsInteger() == 0) {
        return {};
    }
    const Currency soma = CentavosMeioParaPar(q.FieldByName(QStringLiteral("soma"))->AsCurrency());
    const Currency nota = TotalLiquido(LerTotais(conexao, idMovimentacao, true), true);
    if (soma == nota) {
        return {};
    }
    return QStringLiteral("As parcelas somam R$ %1 e a NF-e R$ %2; gere as parcelas novamente.")
        .arg(soma.toBrazilian(2), nota.toBrazilian(2));
}

TBaseParcelas BaseDasParcelas(TConexao &conexao, qint64 idMovimentacao, const QString &especie, bool somaIcmsSt,
                              const Currency &totalLiquido)
{
    const QString e = especie.trimmed().toUpper();
    if (somaIcmsSt || (e != QLatin1String("NFE") && e != QLatin1String("NFCE"))) {
        return {totalLiquido, QString()};
    }
    const Currency daNFe = TotalLiquido(LerTotais(conexao, idMovimentacao), true);
    if (daNFe == totalLiquido) {
        return {totalLiquido, QString()};
    }
    return {daNFe, QStringLiteral("Com \"Somar ICMS ST ao Total\" em \"NÃO\" o total da nota é R$ %1, mas a NF-e "
                                  "soma o ICMS ST ao seu total: ela será emitida com R$ %2, e as parcelas são geradas "
                                  "sobre R$ %2.")
                       .arg(totalLiquido.toBrazilian(2), daNFe.toBrazilian(2))};
}

void AtualizarTotais(TDataSet &movimentacao, const QString &tipoMovimento)
{
    TDataSet &m = movimentacao;
    RegrasTotaisNota_Editar(m);
    const TTotais t = LerTotais(*m.Connection(), m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64());
    const auto set = [&m](const char *c, const Currency &v) {
        m.FieldByName(QString::fromLatin1(c))->SetAsCurrency(RegrasTotaisNota_Cent(v));
    };
    set("totalBruto", t.Produtos);
    set("valDesconto", t.Desconto);
    set("valOutrasDespesas", t.OutrasDespesas);
    set("valFrete", t.Frete);
    set("valSeguro", t.Seguro);
    set("bcICMS", t.BaseIcms);
    set("valICMS", t.Icms);
    set("bcICMSST", t.BaseIcmsSt);
    set("valICMSST", t.IcmsSt);
    set("valPIS", t.Pis);
    set("valCOFINS", t.Cofins);
    set("valIPI", t.Ipi);
    set("valII", t.Ii);
    set("valFCP", t.Fcp);
    set("valFCPST", t.FcpSt);
    set("valFCPSTRet", t.FcpStRet);
    m.FieldByName(QStringLiteral("totalLiquido"))
        ->SetAsCurrency(TotalLiquido(t, m.FieldByName(QStringLiteral("somaICMSST"))->AsString() == QLatin1String("S")));
    AtualizarVolumes(m, tipoMovimento);
}

void AtualizarVolumes(TDataSet &movimentacao, const QString &tipoMovimento)
{
    TDataSet &m = movimentacao;
    RegrasTotaisNota_Editar(m);
    const TTotais t = LerTotais(*m.Connection(), m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64());
    if (t.PesoBruto <= Currency() && t.PesoLiquido <= Currency()) {
        return;
    }
    if (tipoMovimento != QLatin1String("S")) {
        return;
    }
    if (m.FieldByName(QStringLiteral("especieVolumes"))->AsString().isEmpty() &&
        m.FieldByName(QStringLiteral("marcaVolumes"))->AsString().isEmpty()) {
        return;
    }
    m.FieldByName(QStringLiteral("qtdeVolumes"))->SetAsCurrency(TCalculo::Arredondamento(t.Qtde, 0));
    m.FieldByName(QStringLiteral("pesoB"))->SetAsCurrency(t.PesoBruto);
    m.FieldByName(QStringLiteral("pesoL"))->SetAsCurrency(t.PesoLiquido);
}

QList<Currency> Dividir(const Currency &total, int partes)
{
    QList<Currency> l;
    if (partes <= 0) {
        return l;
    }
    const Currency parte = (total / Currency(partes)).truncated(2);
    Currency soma;
    for (int i = 0; i < partes - 1; ++i) {
        l << parte;
        soma += parte;
    }
    l << total - soma;
    return l;
}

QString ConferirValores(const TPedidoParcelas &p)
{
    if (p.TotalLiquido > Currency::fromSql(QStringLiteral("999999.99"))) {
        return QStringLiteral("Valor da Nota não pode Ultrapassar os R$999999,99");
    }
    if (p.QtdeParcelas + (p.Entrada ? 1 : 0) <= 0) {
        return QStringLiteral("Deve existir pelo menos a entrada ou uma parcela.");
    }
    return {};
}

int DiaVencimento(TConexao &conexao, qint32 idPessoa)
{
    TDataSet q(&conexao);
    q.SetSQL(QStringLiteral("SELECT diaVencimento FROM pessoas WHERE idPessoa = :idPessoa"));
    q.SetParam(QStringLiteral("idPessoa"), idPessoa);
    q.Open();
    return q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("diaVencimento"))->AsInteger();
}

QString ContaBaixada(TConexao &conexao, qint64 idMovimentacao, bool saida, bool travar)
{
    TDataSet q(&conexao);
    q.SetSQL(RegrasTotaisNota_Listadas(travar));
    q.SetParam(QStringLiteral("idOrigem"), idMovimentacao);
    q.SetParam(QStringLiteral("tipo"), saida ? QStringLiteral("C") : QStringLiteral("D"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        if (!q.FieldByName(QStringLiteral("dtBaixa"))->IsNull()) {
            return QStringLiteral("A parcela %1 (conta %2, vencimento %3, valor %4) já foi baixada em %5. Estorne a "
                                  "baixa antes de gerar um novo parcelamento.")
                .arg(q.FieldByName(QStringLiteral("parcela"))->AsString(),
                     q.FieldByName(QStringLiteral("idConta"))->AsString(),
                     q.FieldByName(QStringLiteral("dtVencimento"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")),
                     q.FieldByName(QStringLiteral("valor"))->AsCurrency().toBrazilian(2),
                     q.FieldByName(QStringLiteral("dtBaixa"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        }
    }
    return {};
}

QString GerarParcelas(TDM1 &dm, const TPedidoParcelas &p)
{
    TConexao &c = *dm.ZConnection;
    // The note's row first: a first run has no account rows to lock, and two workstations
    // rebuilding the same note would each find none and both write their set. Under this lock
    // the second one waits and then finds the first one's rows to replace.
    {
        QSqlQuery trava(c.Db());
        trava.prepare(QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE idMovimentacao = :id FOR UPDATE"));
        trava.bindValue(QStringLiteral(":id"), p.IdMovimentacao);
        if (!trava.exec()) {
            throw Exception(QStringLiteral("RegrasTotaisNota.GerarParcelas: ") + trava.lastError().text());
        }
    }
    const QString baixada = ContaBaixada(c, p.IdMovimentacao, p.Saida, true);
    if (!baixada.isEmpty()) {
        return baixada;
    }
    {
        // The rows just locked go; the statement names the same list.
        TDataSet q(&c);
        q.SetSQL(RegrasTotaisNota_Listadas(false));
        q.SetParam(QStringLiteral("idOrigem"), p.IdMovimentacao);
        q.SetParam(QStringLiteral("tipo"), p.Saida ? QStringLiteral("C") : QStringLiteral("D"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QSqlQuery d(c.Db());
            const QVariant id = q.FieldByName(QStringLiteral("idConta"))->Value();
            ExecNamedSQL(d, QStringLiteral("DELETE FROM contas WHERE contas.idConta = :OLD_idConta"),
                         [&id](const QString &) { return id; });
        }
    }
    const int partes = p.QtdeParcelas + (p.Entrada ? 1 : 0);
    const QList<Currency> valores = Dividir(p.TotalLiquido, partes);
    TLancamento l(&dm);
    l.SetOrigem(toMovimentacao);
    if (p.Saida) {
        l.SetTipo(tcCredito);
        l.SetDiaVencimento(p.DiaVencimento);
    } else {
        l.SetTipo(tcDebito);
    }
    l.SetIdOrigem(p.IdMovimentacao);
    l.SetIdPessoa(p.IdPessoa);
    l.SetIdOperador(p.IdOperador);
    l.SetIdCaixa(p.IdCaixa);
    l.SetCodContasCaixa(p.CodContasCaixa);
    l.SetCodTipoPg(p.CodTipoPg);
    l.SetQtdeParcelas(p.QtdeParcelas);
    l.SetHistorico(QStringLiteral("NFe: ") + p.NumNF);
    int i = 0;
    if (p.Entrada && valores.at(0) > Currency()) {
        l.SetValor(valores.at(0));
        l.SetParcela(0);
        l.Lancar(scAberto, false);
        i = 1;
    } else if (p.Entrada) {
        i = 1;
    }
    const QList<Currency> parcelas = valores.mid(i);
    Currency somaParcelas;
    for (const Currency &v : parcelas) {
        somaParcelas += v;
    }
    if (p.QtdeParcelas > 0 && somaParcelas > Currency()) {
        l.SetValor(parcelas.first());
        l.LancarParcelas(p.Hoje.isValid() ? p.Hoje : QDateTime::currentDateTime(),
                         QList<int>(p.QtdeParcelas, p.Intervalo), parcelas, true);
    }
    return {};
}

} // namespace RegrasTotaisNota
