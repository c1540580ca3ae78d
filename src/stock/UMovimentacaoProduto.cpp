#include "stock/UMovimentacaoProduto.h"

#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "stock/URelatoriosEstoque.h"

#include <QVariant>

namespace UMovimentacaoProduto_sql {

TSubtipoDetalhe SubtipoDe(const QString &tpNota)
{
    if (tpNota == QLatin1String("AJU")) {
        return stAjuste;
    }
    if (tpNota == QLatin1String("AVA")) {
        return stAvaria;
    }
    if (tpNota == QLatin1String("TRA")) {
        return sdTransferencia;
    }
    if (CodigosNota().contains(tpNota)) {
        return stNota;
    }
    return stAjuste; // production and any other type keep the line's first subtype
}

QString CodigoSubtipo(TSubtipoDetalhe s)
{
    switch (s) {
    case stAjuste:
        return QStringLiteral("AJU");
    case stAvaria:
        return QStringLiteral("AVA");
    case stNota:
        return QStringLiteral("NOT");
    case sdTransferencia:
        return QStringLiteral("TRA");
    case sdVenda:
        break;
    }
    return QStringLiteral("   ");
}

QString PessoaHistorico(const QVariant &id, const QVariant &nome)
{
    return (id.isNull() ? QString() : id.toString()).rightJustified(5, QLatin1Char(' ')) + QLatin1Char('-') +
           nome.toString();
}

void AbrirHistorico(TDataSet &q, const QStringList &sql, const QVariantMap &parametros)
{
    q.SetSQL(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it) {
        q.SetParam(it.key(), it.value());
    }
    q.Open();
}

QString DiaHistorico(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yy"));
}

} // namespace UMovimentacaoProduto_sql

using namespace UMovimentacaoProduto_sql;

TMestre *TListaMestre::Find(const QDate &dia) const
{
    for (int n = 0; n < Count(); ++n) {
        if (GetObject(n)->DtMovimentacao == dia) {
            return GetObject(n);
        }
    }
    return nullptr;
}

QStringList TTiposMovimentacao::Codigos() const
{
    QStringList c;
    if (Ajuste) {
        c << CodigosAjuste();
    }
    if (Avaria) {
        c << CodigosAvaria();
    }
    if (Nota) {
        c << CodigosNota();
    }
    if (Transferencia) {
        c << CodigosTransferencia();
    }
    return c;
}

TMovimentacaoProduto::TMovimentacaoProduto(TConexao &conexao) : m_conexao(conexao)
{
    CalProdPro = CfgText(conexao, Cfg::Estoque_CALCULAR_PRODUCAO_PROPRIA);
}

bool TMovimentacaoProduto::Controlado() const
{
    return CalProdPro != QLatin1String("N") || Manufatura == QLatin1String("T");
}

void TMovimentacaoProduto::CarregarDados()
{
    lstDatas.Clear();
    for (QDate d = Inicio; d.isValid() && Fim.isValid() && d <= Fim; d = d.addDays(1)) {
        auto m = std::make_unique<TMestre>();
        m->DtMovimentacao = d;
        lstDatas.Add(std::move(m));
    }
    if (lstDatas.Count() == 0) {
        return;
    }
    CarregarMovimentacoes();
    CarregarVendas();
}

void TMovimentacaoProduto::Adicionar(const QDate &dia, std::unique_ptr<TDetalhe> detalhe)
{
    TMestre *m = lstDatas.Find(dia);
    if (!m) {
        return;
    }
    switch (detalhe->Tipo) {
    case tdEntrada:
        m->Entradas += detalhe->Qtde;
        break;
    case tdSaida:
        m->Saidas += detalhe->Qtde;
        break;
    case tdVenda:
        m->Vendas += detalhe->Qtde;
        break;
    }
    m->Detalhes.Add(std::move(detalhe));
}

void TMovimentacaoProduto::CarregarMovimentacoes()
{
    if (!Controlado()) {
        return;
    }
    QVariantMap parametros{{QStringLiteral("pInicio"), Inicio.toString(QStringLiteral("yyyy-MM-dd"))},
                           {QStringLiteral("pFim"), Fim.toString(QStringLiteral("yyyy-MM-dd"))},
                           {QStringLiteral("pIdProduto"), IdProduto}};
    QString tipos;
    const QStringList codigos = Tipos.Codigos();
    if (!codigos.isEmpty()) {
        QStringList marcas;
        for (int n = 0; n < codigos.size(); ++n) {
            marcas << QStringLiteral(":pTipo%1").arg(n);
            parametros.insert(QStringLiteral("pTipo%1").arg(n), codigos.at(n));
        }
        tipos = QStringLiteral("  AND m.tpNota IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    const QString colunas = QStringLiteral(
        "SELECT m.modoMov, m.tpNota, m.dtMovimentacao, m.idMovimentacao, m.idPessoa, m.nomePessoa, i.qtde");
    const QString periodo =
        QStringLiteral("  AND m.dtMovimentacao BETWEEN :pInicio AND :pFim AND i.idProduto = :pIdProduto");
    const QStringList consultas[] = {
        {colunas, QStringLiteral("FROM movimentacao m JOIN itens i ON i.idMovimentacao = m.idMovimentacao"),
         QStringLiteral("WHERE ") + SqlItemContaEstoque(), periodo, tipos,
         QStringLiteral("ORDER BY m.dtMovimentacao, m.idMovimentacao, i.idItem")},
        // What the product gave as a component: no operation code or cancellation of its own.
        {colunas, QStringLiteral("FROM movimentacao m JOIN itens_composicao i ON i.idMovimentacao = m.idMovimentacao"),
         QStringLiteral("WHERE m.stMov = 'E'"), periodo, tipos,
         QStringLiteral("ORDER BY m.dtMovimentacao, m.idMovimentacao, i.idItemComposicao")},
    };
    for (int consulta = 0; consulta < 2; ++consulta) {
        TDataSet q(&m_conexao);
        AbrirHistorico(q, consultas[consulta], parametros);
        for (q.First(); !q.Eof(); q.Next()) {
            auto d = std::make_unique<TDetalhe>();
            // A component given up always leaves the stock, whatever the movement's direction:
            // counted as an entry it would carry the day's balance away from the stock figure.
            d->Tipo = consulta == 0 && q.FieldByName(QStringLiteral("modoMov"))->AsString() == QLatin1String("E")
                          ? tdEntrada
                          : tdSaida;
            d->Subtipo = SubtipoDe(q.FieldByName(QStringLiteral("tpNota"))->AsString());
            d->ID = q.FieldByName(QStringLiteral("idMovimentacao"))->AsString();
            d->Pessoa = PessoaHistorico(q.FieldByName(QStringLiteral("idPessoa"))->Value(),
                               q.FieldByName(QStringLiteral("nomePessoa"))->Value());
            d->Qtde = q.FieldByName(QStringLiteral("qtde"))->AsCurrency();
            Adicionar(q.FieldByName(QStringLiteral("dtMovimentacao"))->AsDateTime().date(), std::move(d));
        }
    }
}

void TMovimentacaoProduto::CarregarVendas()
{
    TDataSet q(&m_conexao);
    AbrirHistorico(q,
          {QStringLiteral("SELECT v.dtVenda, v.idVenda, v.idCliente, v.razaoSocial, i.qtde"),
           QStringLiteral("FROM vendas v JOIN itens_vendas i ON i.idVenda = v.idVenda"),
           QStringLiteral("WHERE v.`status` = 'F' AND i.cancelado = 'N'"),
           QStringLiteral("  AND v.dtVenda BETWEEN :pInicio AND :pFim AND i.idProduto = :pIdProduto"),
           QStringLiteral("ORDER BY v.dtVenda, v.idVenda, i.idItem")},
          {{QStringLiteral("pInicio"), Inicio.toString(QStringLiteral("yyyy-MM-dd"))},
           {QStringLiteral("pFim"), Fim.toString(QStringLiteral("yyyy-MM-dd"))},
           {QStringLiteral("pIdProduto"), IdProduto}});
    for (q.First(); !q.Eof(); q.Next()) {
        auto d = std::make_unique<TDetalhe>();
        d->Tipo = tdVenda;
        d->Subtipo = sdVenda;
        d->ID = q.FieldByName(QStringLiteral("idVenda"))->AsString();
        d->Pessoa = PessoaHistorico(q.FieldByName(QStringLiteral("idCliente"))->Value(),
                           q.FieldByName(QStringLiteral("razaoSocial"))->Value());
        d->Qtde = q.FieldByName(QStringLiteral("qtde"))->AsCurrency();
        Adicionar(q.FieldByName(QStringLiteral("dtVenda"))->AsDateTime().date(), std::move(d));
    }
}

Currency TMovimentacaoProduto::SaldoAnterior(const QDate &dia)
{
    if (!Controlado()) {
        return Currency(0);
    }
    TDataSet q(&m_conexao);
    AbrirHistorico(q,
          {QStringLiteral("SELECT COALESCE((SELECT SUM(IF(COALESCE(m.modoMov, '') = 'E', 1, -1) * i.qtde) FROM itens i "
                          "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE i.idProduto = :pIdProduto "
                          "AND %1 AND m.dtMovimentacao <= :pDia), 0)")
               .arg(SqlItemContaEstoque()),
           QStringLiteral("  - COALESCE((SELECT SUM(i.qtde) FROM itens_composicao i JOIN movimentacao m ON "
                          "m.idMovimentacao = i.idMovimentacao WHERE i.idProduto = :pIdProduto AND m.dtMovimentacao "
                          "<= :pDia), 0) AS estoque")},
          {{QStringLiteral("pIdProduto"), IdProduto}, {QStringLiteral("pDia"), dia.toString(QStringLiteral("yyyy-MM-dd"))}});
    return q.FieldByName(QStringLiteral("estoque"))->AsCurrency();
}

QString TMovimentacaoProduto::Numero(const Currency &valor)
{
    return valor.toBrazilian(2, true);
}

QList<TNoMovimentacao> TMovimentacaoProduto::MontarArvore()
{
    const auto pad = [](const QString &s, int n) { return s.rightJustified(n, QLatin1Char(' ')); };
    QList<TNoMovimentacao> arvore;
    const QDate vespera = Inicio.addDays(-1);
    Currency saldo = SaldoAnterior(vespera);
    arvore << TNoMovimentacao{QString(62, QLatin1Char(' ')) +
                                  QStringLiteral("ENTRADAS       SAIDAS       VENDAS      ESTOQUE"),
                              {}};
    arvore << TNoMovimentacao{QStringLiteral("SALDO NO DIA ") + DiaHistorico(vespera) + QString(75, QLatin1Char('.')) +
                                  pad(Numero(saldo), 13),
                              {}};
    for (int n = 0; n < lstDatas.Count(); ++n) {
        const TMestre *m = lstDatas.GetObject(n);
        saldo += m->Entradas - m->Saidas; // sales do not move the balance
        TNoMovimentacao dia{DiaHistorico(m->DtMovimentacao) + QString(49, QLatin1Char('.')) + QLatin1Char(' ') +
                                pad(Numero(m->Entradas), 12) + QLatin1Char(' ') + pad(Numero(m->Saidas), 12) +
                                QLatin1Char(' ') + pad(Numero(m->Vendas), 12) + QLatin1Char(' ') +
                                pad(Numero(saldo), 12),
                            {}};
        if (m->Detalhes.Count() > 0) {
            TNoMovimentacao grupos[] = {{QStringLiteral("ENTRADAS"), {}},
                                        {QStringLiteral("SAIDAS"), {}},
                                        {QStringLiteral("VENDAS"), {}}};
            for (int k = 0; k < m->Detalhes.Count(); ++k) {
                const TDetalhe *d = m->Detalhes.GetObject(k);
                QString linha = pad(d->ID, 5) + QLatin1Char(' ') + CodigoSubtipo(d->Subtipo) + QLatin1Char(' ') +
                                d->Pessoa.left(43).leftJustified(43, QLatin1Char(' '));
                switch (d->Tipo) {
                case tdEntrada:
                    linha += QLatin1Char(' ');
                    break;
                case tdSaida:
                    linha += QString(14, QLatin1Char(' '));
                    break;
                case tdVenda:
                    linha += QString(27, QLatin1Char(' '));
                    break;
                }
                grupos[d->Tipo].Filhos << TNoMovimentacao{linha + pad(Numero(d->Qtde), 12), {}};
            }
            for (const TNoMovimentacao &g : grupos) {
                dia.Filhos << g;
            }
        }
        arvore << dia;
    }
    return arvore;
}
