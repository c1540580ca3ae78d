// The tables the export's record writers read, built from the system's own definitions on a
// schema of the test program, and a fixture whose rows each test rolls back.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoServicos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoTransporte.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace FortesTeste {

// A record line written from its field table: the type, `campos` fields after it, each empty
// unless given by its number.
inline QString Registro(const char *tipo, int campos, std::initializer_list<std::pair<int, const char *>> valores)
{
    QStringList f(campos + 1);
    f[0] = QString::fromLatin1(tipo);
    for (const auto &[n, v] : valores) {
        f[n] = QString::fromUtf8(v);
    }
    return f.join(QLatin1Char('|'));
}

// The lines of one record type, in their order.
inline QStringList DoTipo(const QStringList &linhas, const char *tipo)
{
    QStringList r;
    for (const QString &l : linhas) {
        if (l.startsWith(QLatin1String(tipo) + QLatin1Char('|'))) {
            r << l;
        }
    }
    return r;
}

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_fortes");
}

inline void DefinirTabelas(TDB &db)
{
    DefConfiguracoes(db);
    DefCidades(db);
    DefPessoas(db);
    DefCategorias(db);
    DefGrupoProduto(db);
    DefMarcas(db);
    DefProdutos(db);
    DefProdutosEstoque(db);
    DefNatOp(db);
    DefCfops(db);
    DefAidfs(db);
    DefMovimentacao(db);
    DefItens(db);
    DefItensComposicao(db);
    DefTipoPg(db);
    DefContasCaixa(db);
    DefContas(db);
    DefServicos(db);
    DefServicosItens(db);
    DefConhecimentoTransporte(db);
}

class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override { CriarModeloTeste(Schema(), DefinirTabelas); }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (conexao) {
            // The definitions' own rows are left out of the comparisons.
            Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
            for (const char *t :
                 {"itens_composicao", "itens", "movimentacao", "servicos_itens", "servicos", "conhecimento_transporte",
                  "contas", "cfops", "nat_op", "aidfs", "produtos", "grupo_produtos", "pessoas", "configuracoes"}) {
                Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            }
            Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
        }
    }
    // Each line a statement.
    void ExecTodos(const QStringList &sqls)
    {
        for (const QString &s : sqls) {
            Exec(s);
        }
    }
};

} // namespace FortesTeste
