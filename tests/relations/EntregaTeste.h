// The deliveries' schema on the private server (sales with their items, deliveries, persons and
// routes) and a sale 500 with three items, the third cancelled, from which each test starts.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProcessos.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

// The tables of the deliveries, of their sales and of the routes, on `schema`.
inline void CriarModeloEntregas(const QString &schema)
{
    CriarModeloTeste(schema, [](TDB &db) {
        DefConfiguracoes(db);
        DefAcessoOperadores(db);
        DefCidades(db);
        DefPessoas(db);
        DefPessoasKelmora(db);
        DefTipoPg(db);
        DefPlanoVendas(db);
        DefCategorias(db);
        DefGrupoProduto(db);
        DefMarcas(db);
        DefProdutos(db);
        DefProdutosPet(db);
        DefProdutosBarras(db);
        DefProdutosEstoque(db);
        DefVendas(db);
        DefItensVendas(db);
        DefEntrega(db);
        DefEntregaItens(db);
        DefRotas(db);
    });
}

class EntregaFixture : public SchemaFixture
{
protected:
    virtual QString sufixo() const = 0;
    QString schema() const override { return TestDb::Connection().database.toLower() + sufixo(); }
    void prepare() override
    {
        CriarModeloEntregas(schema());
    }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS entrega_falha"));
        Exec(QStringLiteral("DELETE FROM entrega_itens"));
        Exec(QStringLiteral("DELETE FROM entrega"));
        Exec(QStringLiteral("DELETE FROM itens_vendas"));
        Exec(QStringLiteral("DELETE FROM vendas"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome) VALUES (1, 'RACAO'), (2, 'AREIA'), (3, 'COLEIRA') "
                            "ON DUPLICATE KEY UPDATE nome = VALUES(nome)"));
        Exec(QStringLiteral("INSERT INTO vendas (idVenda, status) VALUES (500, 'F')"));
        Exec(QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, un, qtde, valUn, pDesconto, "
                            "pAcrescimo, vSubTotal, vTotal, cancelado) VALUES "
                            "(500, 1, 1, 'RACAO', 'KG', 5, 10, 10, 0, 50, 45, 'N'), "
                            "(500, 2, 2, 'AREIA', 'UN', 3, 4, 0, 5, 12, 12.6, 'N'), "
                            "(500, 3, 3, 'COLEIRA', 'UN', 1, 20, 0, 0, 20, 20, 'S')"));
        conexao->Commit();
    }
    QStringList Linhas(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList r;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) {
                c << q.value(i).toString();
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    QStringList Itens(int idEntrega)
    {
        return Linhas(QStringLiteral("SELECT idItem, idProduto, nome, un, qtde, qtdeDevolvida FROM entrega_itens "
                                     "WHERE idEntrega = %1 ORDER BY idItem")
                          .arg(idEntrega));
    }
    // A delivery written directly: rows (idItem, qtde, qtdeDevolvida).
    void Entrega(int idEntrega, const char *situacao, const QString &linhas, int idVenda = 500)
    {
        Exec(QStringLiteral("INSERT INTO entrega (idEntrega, idVenda, situacao) VALUES (%1, %2, '%3')")
                 .arg(idEntrega)
                 .arg(idVenda)
                 .arg(QLatin1String(situacao)));
        QString l = linhas;
        l.replace(QStringLiteral("("), QStringLiteral("(%1, 1, 'X', ").arg(idEntrega));
        Exec(QStringLiteral("INSERT INTO entrega_itens (idEntrega, idProduto, nome, idItem, qtde, qtdeDevolvida) VALUES ") +
             l);
    }
};
