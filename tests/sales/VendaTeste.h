// The sale tables built from the system's own definitions on a schema of the test program
// (persons, plans, products, sales with their items, movements), and a fixture whose work each
// test rolls back.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProcessos.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace VendaTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_venda");
}

// The sale tables, for the tests whose schema holds them and more.
inline void DefinirTabelas(TDB &db)
{
    DefConfiguracoes(db);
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
    DefItensVendasPet(db);
    DefPets(db);
    DefPetsProprietarios(db);
    DefSinaisVitais(db);
    DefReceituarioPet(db);
    DefLeitos(db);
    DefAmostras(db);
    DefRotas(db);
    DefMovimentacao(db);
    DefPontuacaoFidelidade(db);
    DefNcm(db);
    DefAidfs(db);
}

inline void CriarTabelas()
{
    CriarModeloTeste(Schema(), [](TDB &db) { DefinirTabelas(db); });
}

// What another workstation sees and writes (auto-commit).
inline QSqlDatabase Outra()
{
    return TestDb::SchemaConnection(QStringLiteral("venda_outra"), Schema());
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
    // Statements of a kind ("update", "delete", "insert") this session has run so far.
    qint64 Contador(const char *tipo)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_%1'").arg(QLatin1String(tipo))));
        return q.next() ? q.value(1).toLongLong() : -1;
    }
};

} // namespace VendaTeste
