// The product, person, sale and service tables built from the system's own definitions on a
// schema of the test program, and a fixture whose work each test rolls back.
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
#include "database/UDefGrupoServicos.h"
#include "database/UDefGrupoSistema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace FiscalTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_fisc");
}

// The definitions of those tables, for schemas that add their own.
inline void DefinirTabelas(TDB &db)
{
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
    DefRotas(db);
    DefServicos(db);
    DefServicosItens(db);
}

inline void CriarTabelas()
{
    CriarModeloTeste(Schema(), DefinirTabelas);
}

class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override { CriarTabelas(); }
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

} // namespace FiscalTeste
