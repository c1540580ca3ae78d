// The product tables built from the system's own definitions on a schema of the test program,
// and a fixture with a connection of the program's kind on it whose work each test rolls back.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "database/UDB.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace ProdutosTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_prod");
}

// Once per program: getId, the default category and group, products with their pet-shop columns,
// their extra barcodes and stock rows (and the trigger that adds them), optional add-ons and
// prices by size.
inline void CriarTabelas()
{
    CriarModeloTeste(Schema(), [](TDB &db) {
        DefConfiguracoes(db);
        DefCategorias(db);
        DefGrupoProduto(db);
        DefMarcas(db);
        DefProdutos(db);
        DefProdutosPet(db);
        DefProdutosBarras(db);
        DefProdutosEstoque(db);
        DefProdutosOpcionais(db);
        DefProdutosTamanho(db);
    });
}

class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override { CriarTabelas(); }
    // The first column of the first row as text, decimals as the server writes them; "" for none.
    QString Texto(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }
};

} // namespace ProdutosTeste
