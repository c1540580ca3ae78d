// The commission writer against the test server: a new row under a key from getId, its update
// with the closing date, every value bound (a history that looks like SQL is stored as typed), a
// row the server refuses, and the list searched by person.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "database/UDB.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"
#include "sales/uBloComissao.h"
#include "sales/uDtoComissao.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_uBloComissao {

namespace {

Currency M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

QString Erro(TComissaoBlo &blo)
{
    try {
        blo.Gravar();
    } catch (const EPropertyError &e) {
        return QStringLiteral("EPropertyError: ") + e.message();
    } catch (const Exception &e) {
        return QStringLiteral("Exception: ") + e.message();
    }
    return QString();
}

class ComissaoBloTest : public SchemaFixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_comissao"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            DefConfiguracoes(db); // the getId function
            DefComissoes(db);
        });
    }
    QStringList Linhas(const QString &sql) const { return TestDb::Linhas(conexao->Db(), sql); }
};

TEST_F(ComissaoBloTest, WritesItsValuesBound)
{
    TComissaoBlo blo(conexao.get());
    EXPECT_EQ(QStringLiteral("EPropertyError: Informe a comissão."), Erro(blo));
    TComissaoDto c;
    blo.SetComissao(&c);
    blo.SetComissao(nullptr);
    EXPECT_EQ(&c, blo.Registro());
    c.IdVendedor = 21;
    c.IdConta = 3;
    c.DtBase = QDate(2026, 3, 2);
    c.Historico = QStringLiteral("Venda 1'; DROP TABLE comissoes; --");
    c.Status = QStringLiteral("A");
    c.Tipo = QStringLiteral("C");
    c.Valor = M("12.345");
    TReturnBoolean r = blo.Gravar();
    ASSERT_FALSE(r.HasError);
    EXPECT_TRUE(r.Value);
    ASSERT_GT(c.IdComissao, 0);
    c.DtFechamento = QDate(2026, 4, 1);
    c.Status = QStringLiteral("G");
    ASSERT_FALSE(blo.Gravar().HasError);
    EXPECT_EQ(QStringList{QStringLiteral("21|3|2026-03-02|2026-04-01|C|G|12.345|Venda 1'; DROP TABLE comissoes; --")},
              Linhas(QStringLiteral("SELECT idVendedor, idConta, dtBase, dtFechamento, tipo, status, vValor, historico "
                                    "FROM comissoes WHERE idComissao = %1")
                         .arg(c.IdComissao)));

    // A refused row: the message names the writer, a key it took goes back to 0, an existing
    // row keeps its own.
    TComissaoDto ruim;
    ruim.Valor = M("-1");
    ruim.Tipo = QStringLiteral("C");
    blo.SetComissao(&ruim);
    const QString erro = Erro(blo);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Exception: TComissaoBlo.Gravar: Erro ao Gravar Comissão.\r")))
        << erro.toStdString();
    EXPECT_EQ(0, ruim.IdComissao);
    const qint64 chave = c.IdComissao;
    c.Valor = M("-1");
    blo.SetComissao(&c);
    EXPECT_FALSE(Erro(blo).isEmpty());
    EXPECT_EQ(chave, c.IdComissao);

    TListaComissaoDto lista;
    auto *a = new TComissaoDto;
    a->IdVendedor = 5;
    auto *b = new TComissaoDto;
    b->IdVendedor = 6;
    lista.Add(a);
    lista.Add(b);
    EXPECT_EQ(b, lista.Find(6));
    EXPECT_EQ(nullptr, lista.Find(7));
    auto *d = new TComissaoDto;
    d->IdVendedor = 7;
    lista.SetObject(0, d);
    EXPECT_EQ(d, lista.GetObject(0));
    EXPECT_EQ(nullptr, lista.Find(5));
}

} // namespace

} // namespace Teste_uBloComissao
