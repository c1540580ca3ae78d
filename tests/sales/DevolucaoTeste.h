// The fixture of the returns of sold goods: the fiscal, sale, commission and credit tables on a
// schema of the test program, the company, a return nature with two CFOPs, an NF-e numbering,
// and an emitted NF-e sale of 5 units of 20.00 with a seller (commission 5.00) and a customer.
#pragma once

#include "../fiscal/NumeracaoTeste.h"
#include "core/Exception.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoVendas.h"
#include "sales/Devolucao.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

inline QString Devolucao_Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_devol");
}

class DevolucaoFixture : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return Devolucao_Schema(); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefTipoPg(db);
            DefPlanoVendas(db);
            DefVendas(db);
            DefComissoes(db);
            DefDiferenca(db);
            DefEstoque(db);
        });
    }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("devol_outra"), Devolucao_Schema()); }
    static void Segunda(const QString &sql) { TestDb::ExecOn(Outra(), sql); }
    static QStringList Linhas(const QString &sql)
    {
        QSqlQuery q(Outra());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList r;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) {
                c << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        for (const char *t : {"comissoes", "diferenca", "notas_referenciadas", "itens", "movimentacao", "vendas",
                              "aidfs", "cfops", "nat_op", "produtos", "pessoas"}) {
            Segunda(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Segunda(QStringLiteral("DROP TRIGGER IF EXISTS devol_recusa_credito"));
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.Ambiente = 2;
        Empresa.CRT = 3;
        Segunda(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo, cpfCnpj, tpCliente) VALUES "
                               "(5, 'MARIA CLIENTE', 'F', '52998224725', 'S'), (6, 'JOAO VENDEDOR', 'F', "
                               "'11144477735', 'N')"));
        Segunda(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, cstICMSEnt, pICMSEnt, "
                               "cstPISEnt, pPISEnt, cstCOFINSEnt, pCOFINSEnt, cstIPIEnt, pIPIEnt) VALUES (1, 1, "
                               "'RACAO GATOS 10KG', 'UN', '00', 18, '01', 1.65, '01', 7.6, '99', 0)"));
        Segunda(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (2, 'DEVOLUCAO DE VENDA', 'E'), "
                               "(3, 'SEM CFOP', 'E')"));
        Segunda(QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('2202', 2, "
                               "'DEVOLUCAO FORA', 1), ('1202', 2, 'DEVOLUCAO', 1)"));
        Segunda(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES "
                               "(1, 'NFe', '1', 'NFE', 10)"));
        Segunda(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, idVendedor, comissao) VALUES (7, 5, 6, 5)"));
        Segunda(QStringLiteral(
            "INSERT INTO movimentacao (idMovimentacao, idVenda, stMov, tpNota, modoMov, dtMovimentacao, dtEmissao, "
            "numNF, idPessoa, cpfCnpj, codcidade, uf, totalLiquido, chaveNFe, especie, serie, docProprio, finNFe) "
            "VALUES (100, 7, 'E', 'NFe', 'S', '2026-03-10', '2026-03-10', 42, 5, '52998224725', '3550308', 'SP', "
            "100, '35260311222333000181550010000000421000000421', 'NFe', '1', 'S', 1)"));
        Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, tipo, qtde, valUn, subTotal, "
                               "cancelado) VALUES (100, 1, 1, 'P', 5, 20, 100, 'N')"));
    }
    void TearDown() override
    {
        if (conexao) {
            Segunda(QStringLiteral("DROP TRIGGER IF EXISTS devol_recusa_credito"));
        }
        Empresa = TEmpresa();
        FiscalTeste::Fixture::TearDown();
    }
    Devolucao::TParametros Parametros() const
    {
        Devolucao::TParametros p;
        p.IdNatOp = 2;
        p.IdEstoque = 1;
        p.Hoje = QDate(2026, 3, 20);
        p.Agora = QTime(15, 30);
        p.Crt = 3;
        return p;
    }
    // The return of `qtde` units of item 1, committed; the reason when it was refused.
    QString Devolver(const char *qtde, TConexao &c, Devolucao::TResultado *r = nullptr)
    {
        const std::optional<Devolucao::TVenda> venda = Devolucao::LerVenda(c, 100);
        EXPECT_TRUE(venda);
        QList<Devolucao::TItem> itens = Devolucao::LerItens(c, 100);
        if (itens.isEmpty()) {
            return QStringLiteral("sem itens");
        }
        itens[0].QtdeDevolvida = Currency::fromSql(QLatin1String(qtde));
        return Gerar(c, *venda, itens, r);
    }
    QString Gerar(TConexao &c, const Devolucao::TVenda &venda, const QList<Devolucao::TItem> &itens,
                  Devolucao::TResultado *r = nullptr)
    {
        try {
            TUnidadeTrabalho u(c);
            const Devolucao::TResultado g = Devolucao::Gerar(c, venda, itens, Parametros());
            u.Confirmar();
            if (r) {
                *r = g;
            }
            return {};
        } catch (const Exception &e) {
            return e.message();
        }
    }
    int Contagem(const char *tabela)
    {
        return Linhas(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).value(0).toInt();
    }
};
