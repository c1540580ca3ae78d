#include "registries/UAjusteProdutos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uCalculo.h"
#include "finance/UFinanceiro.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The columns of produtos that the bulk updates may set.
const QStringList &UAjusteProdutos_Colunas()
{
    static const QStringList colunas = {QStringLiteral("ncm"),
                                        QStringLiteral("cest"),
                                        QStringLiteral("valCompra"),
                                        QStringLiteral("valVenda"),
                                        QStringLiteral("IAT"),
                                        QStringLiteral("tpManufatura"),
                                        QStringLiteral("EstoqueMin"),
                                        QStringLiteral("un"),
                                        QStringLiteral("origemEnt"),
                                        QStringLiteral("cstICMSEnt"),
                                        QStringLiteral("pRedICMSEnt"),
                                        QStringLiteral("pICMSEnt"),
                                        QStringLiteral("pRedICMSSTEnt"),
                                        QStringLiteral("pAgrICMSSTEnt"),
                                        QStringLiteral("pICMSSTEnt"),
                                        QStringLiteral("cstPISEnt"),
                                        QStringLiteral("pPISEnt"),
                                        QStringLiteral("cstCOFINSEnt"),
                                        QStringLiteral("pCOFINSEnt"),
                                        QStringLiteral("natComtribuicaoEstPIS"),
                                        QStringLiteral("natComtribuicaoEstCOFINS"),
                                        QStringLiteral("cstIPIEnt"),
                                        QStringLiteral("pIPIEnt"),
                                        QStringLiteral("origem"),
                                        QStringLiteral("cstICMS"),
                                        QStringLiteral("pRedICMS"),
                                        QStringLiteral("pICMS"),
                                        QStringLiteral("pRedICMSST"),
                                        QStringLiteral("pAgrICMSST"),
                                        QStringLiteral("pICMSST"),
                                        QStringLiteral("cstPIS"),
                                        QStringLiteral("pPIS"),
                                        QStringLiteral("idNatReceitaPIS"),
                                        QStringLiteral("natReceitaPIS"),
                                        QStringLiteral("cstCOFINS"),
                                        QStringLiteral("pCOFINS"),
                                        QStringLiteral("idNatReceitaCOFINS"),
                                        QStringLiteral("natReceitaCOFINS"),
                                        QStringLiteral("natCreditoEstPIS"),
                                        QStringLiteral("natCreditoEstCOFINS"),
                                        QStringLiteral("cstIPI"),
                                        QStringLiteral("pIPI"),
                                        QStringLiteral("pSN"),
                                        QStringLiteral("exIPI"),
                                        QStringLiteral("codCfop")};
    return colunas;
}

QString UAjusteProdutos_Coluna(const QString &metodo, const QString &coluna)
{
    if (!UAjusteProdutos_Colunas().contains(coluna)) {
        throw Exception(metodo + QStringLiteral(": a coluna ") + coluna + QStringLiteral(" não pode ser ajustada."));
    }
    return QLatin1Char('`') + coluna + QLatin1Char('`');
}

QVariant UAjusteProdutos_Vinculo(const QVariant &v)
{
    // Decimals as their exact text, so that nothing passes through a double.
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        return v.value<Currency>().toSql();
    }
    return v;
}

// SET list and bound values of the columns, then dtAtualizacao.
QString UAjusteProdutos_Set(const QString &metodo, const QList<TAjusteCampo> &campos, QVariantList &valores)
{
    if (campos.isEmpty()) {
        throw Exception(metodo + QStringLiteral(": nenhuma coluna a ajustar."));
    }
    QStringList sets;
    for (const TAjusteCampo &c : campos) {
        const QString coluna = UAjusteProdutos_Coluna(metodo, c.Coluna);
        switch (c.Tipo) {
        case TTipoAjuste::Valor:
            sets << coluna + QStringLiteral(" = ?");
            break;
        case TTipoAjuste::Percentual:
            sets << coluna + QStringLiteral(" = ") + coluna + QStringLiteral(" + ") + coluna + QStringLiteral(" * ?");
            break;
        case TTipoAjuste::ComOrigem:
            sets << coluna + QStringLiteral(" = CONCAT(COALESCE(NULLIF(") + UAjusteProdutos_Coluna(metodo, c.Origem) +
                        QStringLiteral(", ''), '0'), ?)");
            break;
        }
        valores << UAjusteProdutos_Vinculo(c.Valor);
    }
    sets << QStringLiteral("`dtAtualizacao` = ?");
    return sets.join(QStringLiteral(", "));
}

int UAjusteProdutos_Executar(TConexao &conexao, const QString &metodo, const QString &sql, const QVariantList &valores)
{
    TUnidadeTrabalho unidade(conexao);
    QSqlQuery q(conexao.Db());
    if (!q.prepare(sql)) {
        throw Exception(metodo + QStringLiteral(": ") + q.lastError().text());
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    // One statement: when it fails the server has changed none of its rows.
    if (!q.exec()) {
        throw Exception(metodo + QStringLiteral(": ") + q.lastError().text());
    }
    const int n = q.numRowsAffected();
    unidade.Confirmar();
    return n;
}

Currency UAjusteProdutos_Moeda(TDataSet &d, const char *campo)
{
    const TField *f = d.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? Currency() : f->AsCurrency();
}

} // namespace

bool PosicaoNcmValida(const QString &posicao)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4,8}$"));
    return re.match(posicao).hasMatch();
}

int AjustarPorPosicaoNcm(TConexao &conexao, const QString &posicao, const QList<TAjusteCampo> &campos,
                         const QDate &hoje)
{
    const QString metodo = QStringLiteral("AjustarPorPosicaoNcm");
    if (!PosicaoNcmValida(posicao)) {
        throw Exception(metodo + QStringLiteral(": posição do NCM inválida."));
    }
    QVariantList valores;
    const QString set = UAjusteProdutos_Set(metodo, campos, valores);
    valores << hoje << posicao + QLatin1Char('%');
    return UAjusteProdutos_Executar(
        conexao, metodo, QStringLiteral("UPDATE produtos SET ") + set + QStringLiteral(" WHERE ncm LIKE ?"), valores);
}

int AjustarPorGrupo(TConexao &conexao, int idGrupo, int idFornecedor, const QList<TAjusteCampo> &campos,
                    const QDate &hoje)
{
    const QString metodo = QStringLiteral("AjustarPorGrupo");
    QVariantList valores;
    QString sql = QStringLiteral("UPDATE produtos SET ") + UAjusteProdutos_Set(metodo, campos, valores) +
                  QStringLiteral(" WHERE idgrupoProduto = ?");
    valores << hoje << idGrupo;
    if (idFornecedor != 0) {
        sql += QStringLiteral(" AND idProduto IN (SELECT idProduto FROM fornecedor_produtos WHERE idPessoa = ?)");
        valores << idFornecedor;
    }
    return UAjusteProdutos_Executar(conexao, metodo, sql, valores);
}

TMediasGrupo MediasGrupo(TConexao &conexao, int idGrupo)
{
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT AVG(pDescontoComp), AVG(pImpCompra), AVG(pFrete), AVG(pSeguro), AVG(pOutrDesp),"
                             " AVG(pIPIEnt), AVG(pCusto), AVG(pLucro), AVG(pComissao), AVG(pImpVenda) FROM produtos") +
              (idGrupo != 0 ? QStringLiteral(" WHERE idgrupoProduto = ?") : QString()));
    if (idGrupo != 0) {
        q.addBindValue(idGrupo);
    }
    if (!q.exec()) {
        throw Exception(QStringLiteral("MediasGrupo: ") + q.lastError().text());
    }
    TMediasGrupo m;
    if (q.next()) {
        Currency *campos[] = {&m.PDescontoComp, &m.PImpCompra, &m.PFrete, &m.PSeguro,   &m.POutrDesp,
                              &m.PIPIEnt,       &m.PCusto,     &m.PLucro, &m.PComissao, &m.PImpVenda};
        for (int i = 0; i < 10; ++i) {
            *campos[i] = q.value(i).isNull() ? Currency() : Currency::fromSql(q.value(i).toString()).rounded(4);
        }
    }
    return m;
}

Currency AplicarPercentual(TAcaoPercentual acao, Currency atual, Currency valor)
{
    if (acao == TAcaoPercentual::Substituir) {
        return valor;
    }
    const Currency soma = (atual + valor).rounded(4);
    return soma < Currency() ? Currency() : soma;
}

int RecalcularPrecosGrupo(TDataSet &produtos, int idGrupo, int idFornecedor, const TRecalculoPrecos &o,
                          const QDate &hoje, const std::function<void(int, int)> &progresso)
{
    TConexao *conexao = produtos.Connection();
    if (!conexao) {
        throw Exception(QStringLiteral("RecalcularPrecosGrupo: a consulta de produtos não tem conexão."));
    }
    const QStringList sqlAntes = produtos.SQL();
    const bool abertaAntes = produtos.Active();
    const auto restaurar = [&] {
        produtos.SetSQL(sqlAntes);
        if (abertaAntes) {
            produtos.Open();
        }
    };
    TUnidadeTrabalho unidade(*conexao);
    int total = 0;
    try {
        QString condicao = QStringLiteral("p.idgrupoProduto = :idGrupoAjuste");
        if (idFornecedor != 0) {
            condicao += QStringLiteral(" AND p.idProduto IN (SELECT fp.idProduto FROM fornecedor_produtos fp"
                                       " WHERE fp.idPessoa = :idFornecedorAjuste)");
        }
        produtos.Close();
        // Every product of the group: a list's page limit (a line after the query's eight) goes.
        if (produtos.SQL().size() > 8) {
            produtos.SetSQL(produtos.SQL().mid(0, 8));
        }
        if (!AddSQLCondition(produtos, condicao, false)) {
            throw Exception(QStringLiteral("RecalcularPrecosGrupo: o filtro do grupo não pôde ser aplicado."));
        }
        produtos.SetParam(QStringLiteral("idGrupoAjuste"), idGrupo);
        if (idFornecedor != 0) {
            produtos.SetParam(QStringLiteral("idFornecedorAjuste"), idFornecedor);
        }
        produtos.Open();
        produtos.First();
        total = produtos.RecordCount();
        const auto aplicar = [&](const char *campo, const TPercentualMarcado &p) {
            if (p.Marcado) {
                produtos.FieldByName(QString::fromLatin1(campo))
                    ->SetAsCurrency(AplicarPercentual(o.Acao, UAjusteProdutos_Moeda(produtos, campo), p.Valor));
            }
        };
        for (int feitos = 0; feitos < total; ++feitos) {
            produtos.SetRecNo(feitos + 1);
            produtos.Edit();
            const auto m = [&](const char *campo) { return UAjusteProdutos_Moeda(produtos, campo); };
            if (o.ObterImpCompra) {
                produtos.FieldByName(QStringLiteral("pImpCompra"))
                    ->SetAsCurrency(m("pICMSEnt") + m("pCOFINSEnt") + m("pPISEnt"));
            } else {
                aplicar("pImpCompra", o.ImpCompra);
            }
            if (o.ObterImpVenda) {
                produtos.FieldByName(QStringLiteral("pImpVenda"))
                    ->SetAsCurrency(m("pSN") + m("pICMS") + m("pCOFINS") + m("pPIS") + m("pIPI"));
            } else {
                aplicar("pImpVenda", o.ImpVenda);
            }
            aplicar("pDescontoComp", o.DescCompra);
            aplicar("pFrete", o.Frete);
            aplicar("pSeguro", o.Seguro);
            aplicar("pOutrDesp", o.OutrasDesp);
            aplicar("pIPIEnt", o.IPI);
            aplicar("pCusto", o.Custo);
            aplicar("pLucro", o.Lucro);
            aplicar("pComissao", o.Comissao);

            TCalculaPrecoVenda c;
            c.SetPrecoCompra(m("valCompra"));
            c.SetDescontoPer(m("pDescontoComp"));
            c.SetImpCompraPer(m("pImpCompra"));
            c.SetFretePer(m("pFrete"));
            c.SetSeguroPer(m("pSeguro"));
            c.SetOutrasDespPer(m("pOutrDesp"));
            c.SetIPIPer(m("pIPIEnt"));
            c.SetImpVendaPer(m("pImpVenda"));
            c.SetCustoPer(m("pCusto"));
            c.SetLucroPer(m("pLucro"));
            c.SetComissaoPer(m("pComissao"));
            c.CalculoEspecial();
            if (!c.Calculado()) {
                // A price cannot hold sale taxes and commission of 100 % or more.
                throw Exception(
                    QStringLiteral("O produto ") + produtos.FieldByName(QStringLiteral("idProduto"))->AsString() +
                    QStringLiteral(": a soma dos percentuais de impostos de venda e comissão deve ser menor "
                                   "que 100%."));
            }
            produtos.FieldByName(QStringLiteral("valAquisicao"))
                ->SetAsCurrency(TCalculo::Arredondamento(c.ValorAquisicao(), 2));
            produtos.FieldByName(QStringLiteral("custo"))->SetAsCurrency(c.CustoVal());
            produtos.FieldByName(QStringLiteral("valVenda"))->SetAsCurrency(c.PrecoVenda());
            TField *cadastro = produtos.FieldByName(QStringLiteral("dtCadastro"));
            if (cadastro->IsNull() || !cadastro->AsDate().isValid()) {
                cadastro->SetValue(hoje);
            }
            produtos.FieldByName(QStringLiteral("dtAtualizacao"))->SetValue(hoje);
            produtos.Post();
            if (progresso) {
                progresso(feitos + 1, total);
            }
        }
        unidade.Confirmar();
    } catch (...) {
        try {
            unidade.Desfazer();
        } catch (const Exception &) {
            // The transaction went with a lost link: nothing of the walk is left.
        }
        try {
            if (produtos.State() == TDataSetState::dsEdit || produtos.State() == TDataSetState::dsInsert) {
                produtos.Cancel();
            }
            restaurar();
        } catch (const Exception &) {
            // The first error is the one to report.
        }
        throw;
    }
    restaurar();
    return total;
}
