// The tables of numbered fiscal movements built from the system's own definitions on a schema
// of the test program: settings (getId), products with their stock, authorisations, natures
// and CFOPs, and the movement tables with their stock triggers; a fixture whose work each test
// rolls back, with the server's date fixed for the session.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace NumeracaoTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_num");
}

inline void CriarTabelas(const QString &schema = Schema())
{
    CriarModeloTeste(schema, [](TDB &db) {
        DefConfiguracoes(db);
        DefCidades(db);
        DefPessoas(db);
        DefPessoasKelmora(db);
        DefCategorias(db);
        DefGrupoProduto(db);
        DefMarcas(db);
        DefProdutos(db);
        DefProdutosPet(db);
        DefProdutosBarras(db);
        DefProdutosEstoque(db);
        DefComposicao(db);
        DefAidfs(db);
        DefNatOp(db);
        DefCfops(db);
        DefGrupoMovimentacao(db);
    });
}

class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override { CriarTabelas(); }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (conexao) {
            Exec(QStringLiteral("SET TIMESTAMP = UNIX_TIMESTAMP('2026-03-10 12:00:00')"));
        }
    }
    // The first column of the first row as the server writes it; "<null>" for NULL, "<none>"
    // without a row.
    QString Texto(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        if (!q.next()) {
            return QStringLiteral("<none>");
        }
        return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
    }
};

} // namespace NumeracaoTeste
