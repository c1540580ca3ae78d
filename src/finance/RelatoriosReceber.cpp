/*
 * Builds the SELECT statements of three receivables reports as text lines plus a map of named
 * values, without running anything. Each builder writes a WHERE clause that is present in every
 * case, so the optional filters only append lines that begin with AND, and ORDER BY is added last.
 * A filter that is off adds neither its line nor its value, which keeps the names in SQL and the
 * keys in Params in step. TTotaisHonorarios splits amounts in two by idItem, a column the fee
 * statement returns with each line.
 */
#include "finance/RelatoriosReceber.h"

#include "finance/ListaContas.h"

TSQLRelatorioReceber SQLDescriminacaoHonorarios(bool porCompetencia, const QDate &inicio, const QDate &fim)
{
    TSQLRelatorioReceber r;
    r.SQL << QStringLiteral("SELECT p.razaoSocial, c.dtVencimento, c.dtBaixa, d.*")
          << QStringLiteral("FROM descriminacao d")
          << QStringLiteral("JOIN contas c ON c.idConta = d.idConta LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa")
          << QStringLiteral("WHERE c.historico LIKE :dhMarca");
    // Both modes keep only accounts whose history carries this marker; the competence condition
    // below narrows the same text further.
    r.Params.insert(QStringLiteral("dhMarca"), PadraoLikeContem(QStringLiteral("COMPETENCIA: ")));
    if (porCompetencia) {
        r.SQL << QStringLiteral("  AND c.historico LIKE :dhCompetencia");
        // Only the month and year of `inicio` count and `fim` is not read: 15/03/2024 looks for
        // "COMPETENCIA: 03/2024".
        r.Params.insert(QStringLiteral("dhCompetencia"),
                        PadraoLikeContem(QStringLiteral("COMPETENCIA: ") + inicio.toString(QStringLiteral("MM/yyyy"))));
    } else {
        r.SQL << QStringLiteral("  AND c.dtVencimento BETWEEN :dhInicio AND :dhFim");
        r.Params.insert(QStringLiteral("dhInicio"), inicio);
        r.Params.insert(QStringLiteral("dhFim"), fim);
    }
    // idConta keeps the lines of one account together when a customer has several accounts due on
    // the same day.
    r.SQL << QStringLiteral("ORDER BY p.razaoSocial, c.dtVencimento, c.idConta, d.idItem");
    return r;
}

void TTotaisHonorarios::Somar(int idItem, Currency vTotal)
{
    if (idItem == 0 || idItem == 1) {
        Honorarios += vTotal;
    } else {
        Vendas += vTotal;
    }
}

TSQLRelatorioReceber SQLCobranca(const TFiltroCobranca &f)
{
    TSQLRelatorioReceber r;
    r.SQL << QStringLiteral(
                 "SELECT c.idConta, LPAD(c.idConta, 12, '0') AS Codigo, c.dtLancamento, c.dtVencimento, "
                 "c.valor - COALESCE(x.outros, 0) AS valor, COALESCE(x.outros, 0) AS Outros, "
                 "c.valor - COALESCE(c.valDesconto, 0) + (COALESCE(c.valMulta, 0) + COALESCE(c.valJuros, 0)) AS Receber, "
                 "CONCAT(c.parcela, '/', c.qtdeParcelas) AS Parcelas, c.historico, "
                 "CONCAT(LPAD(c.idPessoa, 8, '0'), ' ', COALESCE(p.razaoSocial, '')) AS Cliente, ci.cidade, "
                 "CONCAT(COALESCE(p.logradouro, ''), ',', COALESCE(p.numero, '')) AS Endereco, p.bairro, ci.uf, "
                 "p.cep, p.tel, p.cel, p.razaoSocial")
          << QStringLiteral("FROM contas c")
          << QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa LEFT JOIN cidades ci ON ci.codCidade = "
                            "p.codCidade LEFT JOIN (SELECT idConta, SUM(vTotal) AS outros FROM descriminacao WHERE "
                            "idItem <> 0 GROUP BY idConta) x ON x.idConta = c.idConta")
          << QStringLiteral("WHERE c.tipo = 'C' AND c.status = 'A'");
    // Overdue is judged by the database server's date; cbInicio and cbFim are then neither written
    // nor bound.
    if (f.SomenteVencidas) {
        r.SQL << QStringLiteral("  AND c.dtVencimento < CURDATE()");
    } else {
        r.SQL << QStringLiteral("  AND c.dtVencimento BETWEEN :cbInicio AND :cbFim");
        r.Params.insert(QStringLiteral("cbInicio"), f.Inicio);
        r.Params.insert(QStringLiteral("cbFim"), f.Fim);
    }
    // A condition on p also drops the accounts without a matching person, which the LEFT JOIN
    // alone would keep.
    if (!f.CodCidade.isEmpty()) {
        r.SQL << QStringLiteral("  AND p.codCidade = :cbCidade");
        r.Params.insert(QStringLiteral("cbCidade"), f.CodCidade);
    }
    if (f.IdPessoa > 0) {
        r.SQL << QStringLiteral("  AND c.idPessoa = :cbPessoa");
        r.Params.insert(QStringLiteral("cbPessoa"), f.IdPessoa);
    }
    if (f.IdRota > 0) {
        r.SQL << QStringLiteral("  AND p.idRota = :cbRota");
        r.Params.insert(QStringLiteral("cbRota"), f.IdRota);
    }
    if (!f.CodTipoPg.isEmpty()) {
        r.SQL << QStringLiteral("  AND c.codTipoPg = :cbTipoPg");
        r.Params.insert(QStringLiteral("cbTipoPg"), f.CodTipoPg);
    }
    r.SQL << QStringLiteral("ORDER BY p.razaoSocial, c.idConta");
    return r;
}

TSQLRelatorioReceber SQLParcelasEmAberto(const TFiltroParcelasEmAberto &f)
{
    // QDate has no year 0, so the default Ano gives an invalid date here and the caller has to set
    // the year.
    const QDate primeiro(f.Ano, f.Mes, 1);
    TSQLRelatorioReceber r;
    r.SQL << QStringLiteral("SELECT c.idPessoa, LPAD(c.idPessoa, 10, '0') AS Codigo, CONCAT(LPAD(c.idPessoa, 8, '0'), "
                            "' - ', COALESCE(p.razaoSocial, '')) AS Cliente, p.razaoSocial, c.dtVencimento, c.valor, "
                            "cx.descricao AS BancoBoleto, c.parcela")
          << QStringLiteral("FROM contas c")
          << QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa LEFT JOIN caixas cx ON cx.idCaixa = "
                            "c.idBancoBoleto")
          << QStringLiteral("WHERE c.tipo = 'C' AND c.status <> 'C' AND c.dtVencimento BETWEEN :paInicio AND :paFim")
          << QStringLiteral("  AND c.parcela = :paParcelas AND c.qtdeParcelas = :paParcelas");
    // Both ends are included. paParcelas stands twice in the statement with one entry in the map:
    // number and plan length must both equal it, as in 12 of 12.
    r.Params.insert(QStringLiteral("paInicio"), primeiro);
    // The last day follows the month and leap years: month 2 of 2024 ends on the 29th.
    r.Params.insert(QStringLiteral("paFim"), QDate(f.Ano, f.Mes, primeiro.daysInMonth()));
    r.Params.insert(QStringLiteral("paParcelas"), f.Parcelamento);
    if (f.IdPessoa > 0) {
        r.SQL << QStringLiteral("  AND c.idPessoa = :paPessoa");
        r.Params.insert(QStringLiteral("paPessoa"), f.IdPessoa);
    }
    if (!f.CodCidade.isEmpty()) {
        r.SQL << QStringLiteral("  AND p.codCidade = :paCidade");
        r.Params.insert(QStringLiteral("paCidade"), f.CodCidade);
    }
    r.SQL << QStringLiteral("ORDER BY p.razaoSocial");
    return r;
}

QStringList MesesParcelasEmAberto()
{
    // The list starts at index 0 while TFiltroParcelasEmAberto::Mes starts at 1, so a chosen index
    // needs 1 added.
    return {QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
            QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
            QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
            QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
}
