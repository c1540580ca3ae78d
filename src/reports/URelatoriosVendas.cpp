/*
 * Builds the SQL text and bound values for the bonus, sale, customer, product and per-day reports,
 * and lays out a few fixed-width text lines; no query is run here. Many statements come in two
 * halves: a Base function gives the SELECT and joins, and its Condicoes function adds conditions,
 * grouping and order using the aliases of that Base. The Base lines must come first, and the two
 * halves have to change together. Some Bases already end in a WHERE while others leave it to the
 * conditions, so halves of different reports cannot be mixed. Values go into Parametros under the
 * name that follows the colon in the text.
 */
#include "reports/URelatoriosVendas.h"

namespace {

// Gives the WHERE of both the bonus listing and its summary, so the two filter alike. The lines
// are returned while the values go into par, which therefore has to be the Parametros of the
// statement that receives the lines. It reads alias v alone, so it fits with or without the other
// joins.
QStringList URelatoriosVendas_CondBonificacao(std::optional<qint32> id, const QDateTime &inicio, const QDateTime &fim,
                                              QVariantMap &par)
{
    // The period is tested twice. The whole-day range leaves dtVenda bare, so an index on it stays
    // usable; the TIMESTAMP line then cuts to the exact moment, both ends included. From the 10th
    // at 08:00 to the 12th at 18:00, the range admits dates before the 13th, and the second test
    // drops a sale of the 12th at 19:00. A null hrVenda counts as midnight.
    QStringList l{
        QStringLiteral(" WHERE v.idPessoaRT > 0"),
        QStringLiteral("   AND v.status = 'F'"),
        QStringLiteral("   AND v.dtVenda >= DATE(:inicio) AND v.dtVenda < DATE(:fim) + INTERVAL 1 DAY"),
        QStringLiteral("   AND TIMESTAMP(v.dtVenda, COALESCE(v.hrVenda, '00:00:00')) BETWEEN :inicio AND :fim"),
    };
    // The text uses both names twice but the map holds each once, so the values have to be bound
    // by name and not by position.
    par.insert(QStringLiteral("inicio"), inicio);
    par.insert(QStringLiteral("fim"), fim);
    // Without an id the sales of every beneficiary stay in. An id of 0 is still a filter, and
    // finds nothing because of the "> 0" above.
    if (id) {
        l << QStringLiteral("   AND v.idPessoaRT = :idPessoaRT");
        par.insert(QStringLiteral("idPessoaRT"), *id);
    }
    return l;
}

// Pads on the left so that amounts line up at their last digit: 12,50 in a width of 8 gets three
// leading spaces. Text wider than the column is kept whole and pushes the rest of the line to the
// right.
QString URelatoriosVendas_Valor(Currency v, int largura)
{
    return v.toFixed(2, QLatin1Char(',')).rightJustified(largura, QLatin1Char(' '));
}

} // namespace

// Stops after the joins, so SqlBonificacaoCondicoes has to follow with its WHERE. Both joins are
// inner: a sale whose seller or plan has no row is not listed.
QStringList SqlBonificacaoBase()
{
    return {
        QStringLiteral("SELECT v.idVenda, v.idPessoaRT, v.nomeRT, vd.razaoSocial AS vendedor, v.vTotal,"),
        QStringLiteral("       pl.nome AS plano, v.status, v.razaoSocial AS cliente, v.vRT, v.dtVenda"),
        QStringLiteral("  FROM vendas v"),
        QStringLiteral("  JOIN pessoas vd ON vd.idPessoa = v.idVendedor"),
        QStringLiteral("  JOIN plano_vendas pl ON pl.idPlanoVenda = v.idPlanoVenda"),
    };
}

TSqlRelatorio SqlBonificacaoCondicoes(std::optional<qint32> id, const QDateTime &inicio, const QDateTime &fim)
{
    TSqlRelatorio r;
    r.SQL = URelatoriosVendas_CondBonificacao(id, inicio, fim, r.Parametros);
    // The beneficiary comes first in the order so that the sales of one beneficiary stand together
    // and a report can break on the id.
    r.SQL << QStringLiteral(" ORDER BY v.idPessoaRT, v.idVenda");
    return r;
}

TSqlRelatorio SqlBonificacaoResumo(std::optional<qint32> id, const QDateTime &inicio, const QDateTime &fim)
{
    TSqlRelatorio r;
    // The name is stored on the sale and may differ between sales of one beneficiary; MAX picks
    // one, so that grouping by id alone still gives a single row per beneficiary. COALESCE makes a
    // sum 0 instead of null when all its amounts are null.
    r.SQL << QStringLiteral("SELECT v.idPessoaRT, MAX(v.nomeRT) AS nomeRT, SUM(COALESCE(v.vTotal, 0)) AS vendas,")
          << QStringLiteral("       SUM(COALESCE(v.vRT, 0)) AS comissao") << QStringLiteral("  FROM vendas v");
    r.SQL << URelatoriosVendas_CondBonificacao(id, inicio, fim, r.Parametros);
    r.SQL << QStringLiteral(" GROUP BY v.idPessoaRT") << QStringLiteral(" ORDER BY v.idPessoaRT");
    return r;
}

QStringList LinhasResumoBonificacao(const QList<TResumoBeneficiario> &linhas)
{
    // The rule is as wide as the other lines. Heading: 12 + 43 + 6 + 12 + 8 = 81. Beneficiary
    // line: 5 + 1 + 45 + 2 + 8 + 5 + 14 + 1 = 81. Totals: 53 + 8 + 12 + 8 = 81. A change to one
    // width has to be carried into the other lines.
    const QString regua(81, QLatin1Char('='));
    QStringList r{
        QStringLiteral("BENEFICIARIO") + QString(43, QLatin1Char(' ')) + QStringLiteral("VENDAS") +
            QString(12, QLatin1Char(' ')) + QStringLiteral("COMISSAO"),
        regua,
    };
    Currency vendas;
    Currency comissao;
    for (const TResumoBeneficiario &l : linhas) {
        // Id 42 prints as 00042. Longer ids and names over 45 characters are not cut, so they
        // shift the amounts after them.
        r << QString::number(l.IdPessoaRT).rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') +
                 l.NomeRT.leftJustified(45, QLatin1Char(' ')) + QStringLiteral("  ") +
                 URelatoriosVendas_Valor(l.Vendas, 8) + QString(5, QLatin1Char(' ')) +
                 URelatoriosVendas_Valor(l.Comissao, 14) + QLatin1Char('$');
        // The totals add the amounts themselves, not their printed two-decimal text. With an empty
        // list the block still has its heading, both rules and a totals line.
        vendas += l.Vendas;
        comissao += l.Comissao;
    }
    r << regua;
    r << QString(53, QLatin1Char(' ')) + URelatoriosVendas_Valor(vendas, 8) + QString(12, QLatin1Char(' ')) +
             URelatoriosVendas_Valor(comissao, 8);
    return r;
}

// Compares the code exactly, upper case included. A code outside the three known ones, even an
// empty one, comes back unchanged, so the report shows what is stored.
QString StatusVendaTexto(const QString &status)
{
    if (status == QLatin1String("A")) {
        return QStringLiteral("ABERTO");
    }
    if (status == QLatin1String("F")) {
        return QStringLiteral("FINALIZADO");
    }
    if (status == QLatin1String("C")) {
        return QStringLiteral("CENCALADO");
    }
    return status;
}

// ---- Search dialogs ----

QStringList SqlBuscaVendas()
{
    // The parentheses around the OR list matter: AND binds tighter, so without them a match on,
    // say, the city would bring in movements that are not emitted exits. The left join keeps a
    // movement whose person has no row, with a null name. The backticks are needed for aliases
    // with a space or a point, and the id orders movements of the same date.
    return {
        QStringLiteral("SELECT m.idMovimentacao AS ID, m.dtMovimentacao AS `D. Venda`, m.tpNota AS Tipo,"),
        QStringLiteral("       m.idPessoa AS `ID Cliente`, p.razaoSocial AS Nome, m.uf AS UF, m.cidade AS Cidade,"),
        QStringLiteral(
            "       m.bairro AS Bairro, m.logradouro AS Logradouro, m.numero AS Numero, m.cep AS CEP, m.cpfCnpj"),
        QStringLiteral("  FROM movimentacao m"),
        QStringLiteral("  LEFT JOIN pessoas p ON p.idPessoa = m.idPessoa"),
        QStringLiteral(" WHERE m.modoMov = 'S' AND m.stMov = 'E'"),
        QStringLiteral("   AND (m.idMovimentacao LIKE '%%' OR m.dtMovimentacao LIKE '%%' OR m.tpNota LIKE '%%'"),
        QStringLiteral(
            "     OR m.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR m.uf LIKE '%%' OR m.cidade LIKE '%%'"),
        QStringLiteral("     OR m.bairro LIKE '%%' OR m.logradouro LIKE '%%' OR m.numero LIKE '%%' OR m.cep LIKE '%%'"),
        QStringLiteral("     OR m.cpfCnpj LIKE '%%')"),
        QStringLiteral(" ORDER BY m.dtMovimentacao DESC, m.idMovimentacao DESC"),
    };
}

QStringList SqlBuscaClassificacoes()
{
    return {
        QStringLiteral("SELECT c.idClassificacao AS ID, c.descricao AS `Classificação`"),
        QStringLiteral("  FROM classificacao c"),
        QStringLiteral(" WHERE (c.idClassificacao LIKE '%%' OR c.descricao LIKE '%%')"),
        QStringLiteral(" ORDER BY c.idClassificacao"),
    };
}

QStringList SqlBuscaCidades()
{
    // The city code is shown but takes no part in the search, which compares the state and the
    // city name.
    return {
        QStringLiteral("SELECT c.uf AS UF, c.cidade AS Cidade, c.codCidade AS `Cod. Cidade`"),
        QStringLiteral("  FROM cidades c"),
        QStringLiteral(" WHERE (c.uf LIKE '%%' OR c.cidade LIKE '%%')"),
        QStringLiteral(" ORDER BY c.uf, c.cidade"),
    };
}

// The service restriction is a join and not a condition. With apenasServicos a product needs a
// group of type 'S'; without it the group is not looked at, and a product without a group is
// listed too.
QStringList SqlBuscaProdutos(bool apenasServicos)
{
    QStringList l{
        QStringLiteral("SELECT p.idProduto AS ID, p.nome AS Produto, p.referencia AS `Referência`"),
        QStringLiteral("  FROM produtos p"),
    };
    // Has to be added before the WHERE lines, since the list order is the order of the statement.
    if (apenasServicos) {
        l << QStringLiteral("  JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto AND g.tipo = 'S'");
    }
    // There is no ORDER BY, so callers cannot count on an order of the rows.
    l << QStringLiteral(" WHERE p.status = 'A'")
      << QStringLiteral("   AND (p.idProduto LIKE '%%' OR p.nome LIKE '%%' OR p.referencia LIKE '%%')");
    return l;
}

QStringList SqlBuscaVendedores()
{
    // A person must carry both flags, employee and seller. The left join keeps sellers without a
    // known city; their city columns are null and cannot match, but a match in another column of
    // the OR list is enough.
    return {
        QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS RazaoSocial, p.nomeFantasia AS NomeFantasia,"),
        QStringLiteral("       p.cpfCnpj AS `CPF/CNPJ`, c.cidade AS Cidade, c.uf AS UF, p.bairro AS Bairro,"),
        QStringLiteral("       p.logradouro AS Logradouro, p.numero AS Numero, p.complemento AS Complemento,"),
        QStringLiteral("       p.tel AS Telefone, p.cel AS Celular"),
        QStringLiteral("  FROM pessoas p"),
        QStringLiteral("  LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral(" WHERE p.tpFuncionario = 'S' AND p.tpVendedor = 'S'"),
        QStringLiteral("   AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%'"),
        QStringLiteral("     OR p.cpfCnpj LIKE '%%' OR c.cidade LIKE '%%' OR c.uf LIKE '%%' OR p.bairro LIKE '%%'"),
        QStringLiteral("     OR p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.complemento LIKE '%%'"),
        QStringLiteral("     OR p.tel LIKE '%%' OR p.cel LIKE '%%')"),
        QStringLiteral(" ORDER BY p.razaoSocial"),
    };
}

// ---- Sale details ----

QStringList SqlDetalhesDaVendaBase()
{
    // Already ends in a WHERE, so what follows must start with AND, as SqlDetalhesDaVendaCondicoes
    // does. The left joins keep the movement when its person or operator has no row.
    return {
        QStringLiteral("SELECT m.idMovimentacao, m.idVenda, m.dtMovimentacao, m.idPessoa, p.razaoSocial, m.cidade,"),
        QStringLiteral("       m.uf, m.bairro, m.logradouro, m.numero, m.cpfCnpj, m.telefone, o.login"),
        QStringLiteral("  FROM movimentacao m"),
        QStringLiteral("  LEFT JOIN pessoas p ON p.idPessoa = m.idPessoa"),
        QStringLiteral("  LEFT JOIN acesso_operadores o ON o.idOperador = m.idOperador"),
        QStringLiteral(" WHERE m.modoMov = 'S' AND m.stMov = 'E'"),
    };
}

TSqlRelatorio SqlDetalhesDaVendaCondicoes(qint64 idMovimentacao)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("   AND m.idMovimentacao = :idMovimentacao");
    r.Parametros.insert(QStringLiteral("idMovimentacao"), idMovimentacao);
    return r;
}

TSqlRelatorio SqlItensDaVenda(qint64 idMovimentacao)
{
    TSqlRelatorio r;
    // Cancelled items are returned as well, with their flag in the cancelado column, so a reader
    // that adds up subTotal has to look at it. An item whose product has no row keeps its line
    // with a null name.
    r.SQL << QStringLiteral("SELECT i.idItem, i.idProduto, pr.nome, i.qtde, i.valUn, i.subTotal, i.cancelado")
          << QStringLiteral("  FROM itens i") << QStringLiteral("  LEFT JOIN produtos pr ON pr.idProduto = i.idProduto")
          << QStringLiteral(" WHERE i.idMovimentacao = :idMovimentacao") << QStringLiteral(" ORDER BY i.idItem");
    r.Parametros.insert(QStringLiteral("idMovimentacao"), idMovimentacao);
    return r;
}

TSqlRelatorio SqlParcelasDaVenda(qint64 idMovimentacao)
{
    TSqlRelatorio r;
    // An account points to its source by the pair tpOrigem and idOrigem; the id alone could belong
    // to another kind of source. Sorting by the number of instalments first keeps series apart:
    // 01/02 and 02/02 come before 01/03.
    r.SQL << QStringLiteral(
                 "SELECT c.idConta, c.parcela, c.qtdeParcelas, c.valor, c.dtVencimento, c.dtBaixa, t.descricao")
          << QStringLiteral("  FROM contas c") << QStringLiteral("  LEFT JOIN tipo_pg t ON t.codTipoPg = c.codTipoPg")
          << QStringLiteral(" WHERE c.tpOrigem = 'MOV' AND c.idOrigem = :idMovimentacao")
          << QStringLiteral(" ORDER BY c.qtdeParcelas, c.parcela, c.idConta");
    r.Parametros.insert(QStringLiteral("idMovimentacao"), idMovimentacao);
    return r;
}

QString LinhaParcelaDetalhe(const TParcelaDetalhe &p)
{
    // The columns up to the due date take 12 + 1 + 5 + 4 + 8 + 4 + 10 = 44 characters. The payment
    // part adds 14 and the last gap 4, so the payment type starts at column 63 while no field
    // exceeds its width.
    const QString quatro(4, QLatin1Char(' '));
    QString l = QString::number(p.IdConta).rightJustified(12, QLatin1Char('0')) + QLatin1Char(' ') +
                QString::number(p.Parcela).rightJustified(2, QLatin1Char('0')) + QLatin1Char('/') +
                QString::number(p.QtdeParcelas).rightJustified(2, QLatin1Char('0')) + quatro +
                URelatoriosVendas_Valor(p.Valor, 8) + quatro + p.Vencimento.toString(QStringLiteral("dd/MM/yyyy"));
    // 30/12/1899 is day zero of the TDateTime count, so that date or an earlier one counts as
    // unpaid, just like a null date. The blank branch is 14 wide, the gap of 4 plus a date of 10,
    // which keeps the payment type in its column.
    if (p.Baixa.isValid() && p.Baixa > QDate(1899, 12, 30)) {
        l += quatro + p.Baixa.toString(QStringLiteral("dd/MM/yyyy"));
    } else {
        l += QString(14, QLatin1Char(' '));
    }
    return l + quatro + p.FormaPg;
}

// ---- Customers by classification ----

QStringList SqlClienteClassificacaoBase()
{
    // The table pessoas is read twice, as the customer and, under ct, as the person idContador
    // points to. CONCAT gives null if one part is null, so cidade is null without a city row. The
    // address parts fall back to empty text instead, and the separators stay: no street, number 12
    // and district Centro give ", 12, Centro".
    return {
        QStringLiteral("SELECT p.idPessoa, p.razaoSocial, cl.descricao AS classificacao, ct.razaoSocial AS contador,"),
        QStringLiteral("       p.tel, p.cel, p.dtNascimento, CONCAT(ci.cidade, ' - ', ci.uf) AS cidade,"),
        QStringLiteral("       CONCAT(COALESCE(p.logradouro, ''), ', ', COALESCE(p.numero, ''), ', ',"),
        QStringLiteral("              COALESCE(p.bairro, '')) AS endereco"),
        QStringLiteral("  FROM pessoas p"),
        QStringLiteral("  LEFT JOIN classificacao cl ON cl.idClassificacao = p.idClassificacao"),
        QStringLiteral("  LEFT JOIN pessoas ct ON ct.idPessoa = p.idContador"),
        QStringLiteral("  LEFT JOIN cidades ci ON ci.codCidade = p.codCidade"),
        QStringLiteral(" WHERE p.tpCliente = 'S'"),
    };
}

// Continues the WHERE of SqlClienteClassificacaoBase, so each condition starts with AND, and an
// empty filter leaves just the ORDER BY.
TSqlRelatorio SqlClienteClassificacaoCondicoes(const TFiltroClientes &f)
{
    TSqlRelatorio r;
    if (f.IdClassificacao) {
        r.SQL << QStringLiteral("   AND p.idClassificacao = :idClassificacao");
        r.Parametros.insert(QStringLiteral("idClassificacao"), *f.IdClassificacao);
    }
    if (f.IdContador) {
        r.SQL << QStringLiteral("   AND p.idContador = :idContador");
        r.Parametros.insert(QStringLiteral("idContador"), *f.IdContador);
    }
    if (!f.CodCidade.isEmpty()) {
        r.SQL << QStringLiteral("   AND p.codCidade = :codCidade");
        r.Parametros.insert(QStringLiteral("codCidade"), f.CodCidade);
    }
    // Compares the month whatever the year; a customer without a birth date drops out, as MONTH of
    // null is null.
    if (f.MesAniversario) {
        r.SQL << QStringLiteral("   AND MONTH(p.dtNascimento) = :mes");
        r.Parametros.insert(QStringLiteral("mes"), *f.MesAniversario);
    }
    // Drops null classifications along with 0, since a comparison with null is not true.
    if (f.ApenasComClassificacao) {
        r.SQL << QStringLiteral("   AND p.idClassificacao <> 0");
    }
    if (f.ApenasMensalistas) {
        r.SQL << QStringLiteral("   AND p.mensalista = 'S'");
    }
    // Under a month filter the rows share their month, so the day alone gives calendar order: a
    // birthday on the 20th comes before one on the 21st whatever the years.
    r.SQL << (f.MesAniversario ? QStringLiteral(" ORDER BY DAY(p.dtNascimento)")
                               : QStringLiteral(" ORDER BY p.idClassificacao DESC, p.razaoSocial"));
    return r;
}

// ---- Sales by product ----

QStringList SqlProdutosVendaBase()
{
    // The sums and MAX columns count on the GROUP BY by product and sale from
    // SqlProdutosVendaCondicoes. MAX merely carries values that are the same throughout a sale.
    // The movement join is inner, so sales without an emitted movement are absent. With two such
    // movements, a quantity of 3 would add up to 6 in a plain join; the grouped subquery keeps it
    // at 3, with the largest numNF.
    return {
        QStringLiteral("SELECT v.idVenda, IF(MAX(m.chave) <> '', 'Sim', 'Não') AS faturada, MAX(m.numNF) AS numNF,"),
        QStringLiteral("       iv.idProduto, CONCAT(iv.idProduto, ' - ', MAX(iv.nome)) AS produto,"),
        QStringLiteral("       SUM(iv.qtde) AS qtde, SUM(iv.vTotal) AS vTotal, MAX(v.dtVenda) AS dtVenda,"),
        QStringLiteral("       CONCAT(MAX(v.idCliente), ' - ', MAX(v.razaoSocial)) AS cliente,"),
        QStringLiteral("       MAX(cl.idClassificacao) AS idClassificacao,"),
        QStringLiteral("       CONCAT(MAX(cl.idClassificacao), ' - ', MAX(cl.descricao)) AS classificacao"),
        QStringLiteral("  FROM itens_vendas iv"),
        QStringLiteral("  JOIN vendas v ON v.idVenda = iv.idVenda"),
        // One line per sale with an emitted movement, so that its items are not counted twice.
        QStringLiteral("  JOIN (SELECT idVenda, MAX(numNF) AS numNF, MAX(COALESCE(chaveNFe, '')) AS chave"),
        QStringLiteral("          FROM movimentacao WHERE stMov = 'E' AND idVenda IS NOT NULL GROUP BY idVenda) m"),
        QStringLiteral("    ON m.idVenda = v.idVenda"),
        QStringLiteral("  LEFT JOIN pessoas pc ON pc.idPessoa = v.idCliente"),
        QStringLiteral("  LEFT JOIN classificacao cl ON cl.idClassificacao = pc.idClassificacao"),
        QStringLiteral(" WHERE v.status = 'F' AND COALESCE(iv.cancelado, 'N') <> 'S'"),
    };
}

TSqlRelatorio SqlProdutosVendaCondicoes(const TFiltroProdutosVenda &f)
{
    TSqlRelatorio r;
    if (f.IdProduto) {
        r.SQL << QStringLiteral("   AND iv.idProduto = :idProduto");
        r.Parametros.insert(QStringLiteral("idProduto"), *f.IdProduto);
    }
    if (f.IdClassificacao) {
        r.SQL << QStringLiteral("   AND pc.idClassificacao = :idClassificacao");
        r.Parametros.insert(QStringLiteral("idClassificacao"), *f.IdClassificacao);
    }
    r.SQL << QStringLiteral("   AND v.dtVenda >= DATE(:inicio) AND v.dtVenda < DATE(:fim) + INTERVAL 1 DAY")
          << QStringLiteral("   AND TIMESTAMP(v.dtVenda, COALESCE(v.hrVenda, '00:00:00')) BETWEEN :inicio AND :fim");
    r.Parametros.insert(QStringLiteral("inicio"), f.Inicio);
    r.Parametros.insert(QStringLiteral("fim"), f.Fim);
    // Two lines of one product in the same sale, with quantities 2 and 3, become one row with 5.
    r.SQL << QStringLiteral(" GROUP BY iv.idProduto, v.idVenda");
    // The two flags change the order of the rows and not the GROUP BY. With both set, the order is
    // classification, product, date, sale. idClassificacao and dtVenda have no table prefix
    // because they name the SELECT's aliases.
    QStringList ordem;
    if (f.AgruparClassificacao) {
        ordem << QStringLiteral("idClassificacao");
    }
    if (f.AgruparProduto) {
        ordem << QStringLiteral("iv.idProduto");
    }
    ordem << QStringLiteral("dtVenda") << QStringLiteral("v.idVenda");
    r.SQL << QStringLiteral(" ORDER BY ") + ordem.join(QStringLiteral(", "));
    return r;
}

// ---- Per day ----

namespace {

// Adds to an open WHERE, so it has to run after the fixed conditions and before the GROUP BY.
// colunaProduto becomes part of the SQL text itself, so it must be a fixed column name and not
// input. The seller is read from v, which both Bases left join: choosing a seller drops rows
// without a sale, which otherwise stay.
void URelatoriosVendas_CondVendedorProduto(const TFiltroPorDia &f, const QString &colunaProduto, TSqlRelatorio &r)
{
    if (f.IdVendedor) {
        r.SQL << QStringLiteral("   AND v.idVendedor = :idVendedor");
        r.Parametros.insert(QStringLiteral("idVendedor"), *f.IdVendedor);
    }
    if (f.IdProduto) {
        r.SQL << QStringLiteral("   AND ") + colunaProduto + QStringLiteral(" = :idProduto");
        r.Parametros.insert(QStringLiteral("idProduto"), *f.IdProduto);
    }
}

} // namespace

QStringList SqlVendasnoDiaProdutosBase()
{
    // Id 42 shows as 0000000000042 before the name. The subtotal is net: 100 less a discount of 10
    // plus an addition of 5 gives 95, nulls counting as 0. valUn is the highest unit price in the
    // group, so qtde times valUn need not equal subTotal.
    return {
        QStringLiteral("SELECT pr.idProduto, pr.nome, CONCAT(LPAD(pr.idProduto, 13, '0'), ' - ', pr.nome) AS produto,"),
        QStringLiteral("       SUM(i.qtde) AS qtde, MAX(i.valUn) AS valUn,"),
        QStringLiteral("       SUM(COALESCE(i.subTotal, 0) - COALESCE(i.valDesconto, 0) + COALESCE(i.valAcrecimo, 0))"),
        QStringLiteral("         AS subTotal, m.dtMovimentacao"),
        QStringLiteral("  FROM itens i"),
        QStringLiteral("  JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao"),
        QStringLiteral("  JOIN produtos pr ON pr.idProduto = i.idProduto"),
        QStringLiteral("  LEFT JOIN cfops cf ON cf.codCfop = i.codCfop"),
        QStringLiteral("  LEFT JOIN vendas v ON v.idVenda = m.idVenda"),
    };
}

TSqlRelatorio SqlVendasnoDiaProdutosCondicoes(const TFiltroPorDia &f)
{
    TSqlRelatorio r;
    // Opens the WHERE that its Base leaves out. COALESCE on tpNota is needed because null NOT IN
    // (...) is not true and would drop the row. The time falls back from hrEmissao to
    // hrMovimentacao, then to midnight. An item passes without a codCfop or with one whose estoque
    // is 0; a code with no row in cfops fails both tests.
    r.SQL << QStringLiteral(" WHERE m.stMov = 'E'") << QStringLiteral("   AND m.modoMov = 'S'")
          << QStringLiteral("   AND COALESCE(m.tpNota, '') NOT IN ('AJU', 'AVA', 'TRA')")
          << QStringLiteral("   AND TIMESTAMP(m.dtEmissao, COALESCE(m.hrEmissao, m.hrMovimentacao, '00:00:00'))")
          << QStringLiteral("       BETWEEN :inicio AND :fim")
          << QStringLiteral("   AND COALESCE(i.cancelado, 'N') <> 'S'")
          << QStringLiteral("   AND (cf.estoque = 0 OR COALESCE(i.codCfop, '') = '')");
    r.Parametros.insert(QStringLiteral("inicio"), f.Inicio);
    r.Parametros.insert(QStringLiteral("fim"), f.Fim);
    URelatoriosVendas_CondVendedorProduto(f, QStringLiteral("i.idProduto"), r);
    r.SQL << QStringLiteral(" GROUP BY pr.idProduto, m.dtMovimentacao")
          << QStringLiteral(" ORDER BY m.dtMovimentacao, pr.idProduto");
    return r;
}

QStringList SqlServicosEmitidosNoDiaBase()
{
    // Gives the same column names as SqlVendasnoDiaProdutosBase except for the day, which is
    // dtEmissao here.
    return {
        QStringLiteral("SELECT pr.idProduto, pr.nome, CONCAT(LPAD(pr.idProduto, 13, '0'), ' - ', pr.nome) AS produto,"),
        QStringLiteral(
            "       SUM(si.qtde) AS qtde, MAX(si.valUn) AS valUn, SUM(si.vSubTotal) AS subTotal, s.dtEmissao"),
        QStringLiteral("  FROM servicos_itens si"),
        QStringLiteral("  JOIN servicos s ON s.idServico = si.idServico"),
        QStringLiteral("  JOIN produtos pr ON pr.idProduto = si.idProduto"),
        QStringLiteral("  LEFT JOIN vendas v ON v.idVenda = s.idVenda"),
    };
}

TSqlRelatorio SqlServicosEmitidosNoDiaCondicoes(const TFiltroPorDia &f)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral(" WHERE COALESCE(s.cancelado, 'N') <> 'S'")
          << QStringLiteral("   AND COALESCE(si.cancelado, 'N') <> 'S'")
          << QStringLiteral("   AND s.dtEmissao BETWEEN :inicio AND :fim");
    // The time of day is cut off: a start on the 10th at 14:00 is bound as the 10th, so services
    // of that morning count too.
    r.Parametros.insert(QStringLiteral("inicio"), f.Inicio.date());
    r.Parametros.insert(QStringLiteral("fim"), f.Fim.date());
    URelatoriosVendas_CondVendedorProduto(f, QStringLiteral("si.idProduto"), r);
    r.SQL << QStringLiteral(" GROUP BY pr.idProduto, s.dtEmissao")
          << QStringLiteral(" ORDER BY s.dtEmissao, pr.idProduto");
    return r;
}

// ---- Account details ----

QStringList SqlDetalhesdaContaBase()
{
    // Goes from the paid account c, through its 'CONTA: ' entries, to the folded account f, then
    // to that account's movement, sale and items, with one row per item. The prefix is seven
    // characters long, so the id starts at the eighth: 'CONTA: 1523V01' gives '1523V01', then
    // '1523', then 1523. As these joins are inner, an account without such an entry is not listed.
    return {
        QStringLiteral("SELECT c.idConta, c.idPessoa, p.razaoSocial, iv.idProduto, iv.nome AS produto,"),
        QStringLiteral("       c.dtVencimento, c.dtBaixa, iv.vTotal"),
        QStringLiteral("  FROM contas c"),
        QStringLiteral("  LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa"),
        QStringLiteral("  JOIN descriminacao d ON d.idConta = c.idConta AND d.nome LIKE 'CONTA: %'"),
        // The folded account's id: eight characters from the eighth, cut before a "V".
        QStringLiteral(
            "  JOIN contas f ON f.idConta = CAST(SUBSTRING_INDEX(SUBSTRING(d.nome, 8, 8), 'V', 1) AS UNSIGNED)"),
        QStringLiteral("  JOIN movimentacao m ON m.idMovimentacao = f.idOrigem"),
        QStringLiteral("  JOIN vendas v ON v.idVenda = m.idVenda"),
        QStringLiteral("  JOIN itens_vendas iv ON iv.idVenda = v.idVenda"),
    };
}

TSqlRelatorio SqlDetalhesdaContaCondicoes(const QDateTime &inicio, const QDateTime &fim)
{
    TSqlRelatorio r;
    // Sorts by product first, so the rows of one product stand together across accounts; idItem
    // orders repeated lines of a product in an account.
    r.SQL << QStringLiteral(" WHERE c.status = 'P'") << QStringLiteral("   AND c.dtBaixa BETWEEN :inicio AND :fim")
          << QStringLiteral(" ORDER BY iv.idProduto, c.idConta, iv.idItem");
    r.Parametros.insert(QStringLiteral("inicio"), inicio);
    r.Parametros.insert(QStringLiteral("fim"), fim);
    return r;
}

QString TextoInstanteSql(const QDateTime &momento)
{
    // Here MM is the month and mm the minutes, and hh without an AM/PM mark runs to 23. An invalid
    // instant leaves just the two quotes.
    return QLatin1Char('\'') + momento.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'');
}
