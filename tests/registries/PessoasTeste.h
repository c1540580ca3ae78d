// The person tables built from the system's own definitions on a schema of the test program
// (persons with their pet-shop roles, cities, countries, classifications, routes, price ranges,
// sale plans, credit entries, sectors, operators and their links), a few rows every test
// starts from, and a fixture with a connection on that schema whose work each test rolls back.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProcessos.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace PessoasTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_pes");
}

// A table of the schema, as another workstation names it.
inline QString T(const char *tabela)
{
    return QStringLiteral("`%1`.`%2`").arg(Schema(), QLatin1String(tabela));
}

// Once per program.
inline void CriarTabelas()
{
    CriarModeloTeste(Schema(), [](TDB &db) {
        DefConfiguracoes(db);
        DefAcessoOperadores(db);
        DefPaises(db);
        DefCidades(db);
        DefClassificacao(db);
        DefPessoas(db);
        DefPessoasKelmora(db);
        DefSetores(db);
        DefSetoresPorOperador(db);
        DefRotas(db);
        DefFaixaPreco(db);
        DefTipoPg(db);
        DefPlanoVendas(db);
        DefDiferenca(db);
    });
}

// The rows each test starts from, written on the helper's own (auto-commit) connection: the
// cities and countries the tests name, no person, and none of the settings the tests set.
inline void Reiniciar()
{
    for (const char *t : {"diferenca", "setores_por_operador", "setores", "acesso_operadores", "pessoas", "rotas",
                          "faixa_preco", "plano_vendas", "tipo_pg", "classificacao"}) {
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T(t));
    }
    TestDb::Exec(QStringLiteral("DELETE FROM ") + T("configuracoes") +
                 QStringLiteral(" WHERE grupo IN ('INFOGERAL', 'CEP', 'CARTAOFIDELIDADE')"));
    TestDb::Exec(QStringLiteral("DELETE FROM ") + T("cidades") + QStringLiteral(" WHERE codCidade <> '9999999'"));
    TestDb::Exec(QStringLiteral("DELETE FROM ") + T("paises"));
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("cidades") +
                 QStringLiteral(" (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'SAO PAULO'),"
                                " ('3304557', 'RJ', 'RIO DE JANEIRO'), ('4106902', 'PR', 'CURITIBA')"));
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("paises") +
                 QStringLiteral(" (codPais, pais) VALUES ('1058', 'Brasil'), ('0639', 'Argentina')"));
}

class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override
    {
        CriarTabelas();
        Reiniciar();
    }
    // The first column of the first row as text, decimals as the server writes them; "<null>"
    // for NULL and "<none>" without a row.
    QString Texto(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        if (!q.next()) {
            return QStringLiteral("<none>");
        }
        return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
    }
};

} // namespace PessoasTeste
