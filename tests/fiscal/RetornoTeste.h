// The fixture of the return-note tests: the fiscal and tax-rule tables on a schema of the test
// program, the company (with an alphanumeric CNPJ) registered as a person, a remittance nature
// and return natures with their CFOPs and rules, an NF-e numbering and exits to return.
#pragma once

#include "NumeracaoTeste.h"
#include "ScriptedPresenter.h"
#include "core/Exception.h"
#include "database/UDefGrupoEmpresa.h"
#include "fiscal/UGerarMovimentacaoRetorno.h"
#include "fiscal/uBloMovimentacao.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

class GerarRetornoFixture : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_nret"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefImpostos(db);
        });
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        for (const char *t :
             {"notas_referenciadas", "itens", "movimentacao", "impostos", "aidfs", "cfops", "nat_op", "pessoas"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        // An alphanumeric CNPJ reaches the statements only bound.
        Empresa.CNPJ = QStringLiteral("12.ABC.345/01DE-35");
        Empresa.Ambiente = 2;
        IdOperadorLogado = QStringLiteral("9");
        presenter = &ScriptedPresenter::Install();
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo, cpfCnpj, tpCliente) VALUES (1, "
                            "'A PROPRIA LOJA', 'J', '12.ABC.345/01DE-35', 'S')"));
        Exec(QStringLiteral("INSERT IGNORE INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (1, 'GERAL', "
                            "'P')"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un) VALUES (1, 1, 'GAIOLA', 'UN') "
                            "ON DUPLICATE KEY UPDATE nome = nome"));
        Exec(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (1, 'REMESSA CONSERTO', 'S'), "
                            "(2, 'RETORNO CONSERTO', 'E'), (3, 'SEM CFOP', 'E'), (4, 'RETORNO SEM REGRA', 'E')"));
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5915', 1, 'REMESSA', "
                            "0), ('1916', 2, 'RETORNO', 0), ('2916', 2, 'RETORNO FORA', 0), ('1949', 4, "
                            "'OUTRA ENTRADA', 0)"));
        Exec(QStringLiteral("INSERT INTO impostos (codCfop, operacao, cstICMS, cstPIS, cstCOFINS, cstIPI) VALUES "
                            "('1916', 'E', '41', '49', '49', '53'), ('2916', 'E', '40', '70', '70', '52')"));
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES "
                            "(1, 'NFe', '1', 'NFE', 20)"));
    }
    void TearDown() override
    {
        Empresa = TEmpresa();
        IdOperadorLogado.clear();
        SetMessagePresenter(nullptr);
        FiscalTeste::Fixture::TearDown();
    }
    qint64 Remessa(qint64 id, const char *uf, int numNF)
    {
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, "
                            "dtEmissao, numNF, idPessoa, nomePessoa, uf, idNatOp, docProprio, finNFe, totalLiquido, "
                            "infCpl) VALUES (%1, 'E', 'NFe', 'S', '2026-03-02', '2026-03-02', %2, 1, 'A PROPRIA LOJA', "
                            "'%3', 1, 'S', 1, 30, 'TEXTO DA REMESSA')")
                 .arg(id)
                 .arg(numNF)
                 .arg(QLatin1String(uf)));
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, tipo, qtde, valUn, subTotal, "
                            "codCfop, cstICMS, cstPIS, cstCOFINS, cstIPI, cancelado) VALUES (%1, 1, 1, 'P', 3, 10, "
                            "30, '5915', '102', '07', '07', '-1', 'N')")
                 .arg(id));
        return id;
    }
    // The return of the remittance written and kept; its id, or the builder's message.
    QString Retornar(qint64 id, int natureza, qint64 *novo = nullptr)
    {
        uBloMovimentacao::TMovimentacaoBlo blo(conexao.get());
        TMovimentacao *remessa = blo.Select(id);
        TGerarMovimentacaoRetorno g(conexao.get());
        g.IdNaturezaOperacao = natureza;
        g.Relogio = [] { return QDateTime(QDate(2026, 3, 20), QTime(10, 15, 30)); };
        g.SetRemessa(remessa);
        const TReturnBoolean r = g.Gerar();
        if (r.HasError) {
            return r.Mensage.isEmpty() ? QStringLiteral("<shown> ") + presenter->lastText() : r.Mensage;
        }
        blo.SetRegistro(g.Retorno());
        blo.SetTipo(tnNFe);
        blo.SetModo(mmEntrada);
        blo.SetFinalidade(TFinNFe::Normal);
        const TReturnBoolean gr = blo.Gravar();
        if (gr.HasError) {
            return gr.Mensage;
        }
        if (novo) {
            *novo = g.Retorno()->IdMovimentacao;
        }
        return {};
    }
    ScriptedPresenter *presenter = nullptr;
    QString Linha(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        if (!q.next()) {
            return QStringLiteral("<none>");
        }
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i) {
            c << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        }
        return c.join(QLatin1Char('|'));
    }
};
